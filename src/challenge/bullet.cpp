/*
 * Carries one shot from booking to impact and back to its pool. Setup takes the damage off the
 * target's fakeHealth and clears waitSetup, Update steers towards the target each frame, Hit deals
 * the real damage and ReturnToPool hands the object back. waitSetup ends the flight and returning_
 * blocks a second return; both are cleared only by Setup, so each reuse has to go through it.
 */
#include "challenge/bullet.h"

#include <algorithm>

#include "challenge/challenge_pools.h"
#include "challenge/challenge_save.h"
#include "challenge/enemy.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/soldier_challenge.h"
#include "core/timer.h"
#include "platform/effects.h"
#include "platform/random.h"
#include "platform/time.h"

namespace cf {

void Bullet::Setup(Enemy* target, float dmg, Soldier_challenge* shooter, bool isCrit, int aimSide, bool calculateFake) {
  crit = isCrit;
  enemy = target;
  soldier = shooter;
  damage = dmg;
  posTar = aimSide;
  waitSetup = false;
  returning_ = false;
  if (TrailRenderer* t = particleSys.get()) {
    t->Clear();
    t->emitting = true;
    t->gameObject()->SetActive(true);
  }
  // A bullet without a target goes back to the pool on its next Update.
  if (!target) {
    canDamege = false;
    return;
  }
  enemyLife = target->life;
  IngameManager_challenge* m = IngameManager_challenge::ins();
  if (!m || m->isLoseGame) {
    canDamege = false;
    return;
  }
  canDamege = true;
  // Booking runs ahead of the real damage: at fakeHealth 10, two shots of 6 leave 4 and then -2,
  // so the second takes the enemy out of its lane before either has landed.
  target->fakeHealth -= dmg;
  target->ReactToBookedShot();
  if (target->fakeHealth <= 0 && calculateFake) m->RemoveFromLane(target);
}

void Bullet::Update() {
  if (waitSetup) return;
  Enemy* e = enemy.get();
  if (!e) {
    ReturnToPool();
    return;
  }
  // The aim point is 2 above the target's origin and 1.5 sideways per unit of posTar, recomputed
  // each frame because the target moves.
  const Vec3 aim = e->transform()->position() + Vec3::Up() * 2.0f + Vec3::Right() * (float(posTar) * 1.5f);
  const float step = ChallengeSave().speedGame *
                     (IngameManager_challenge::ins() ? IngameManager_challenge::ins()->bulletSpeed : 30.0f) *
                     Time::deltaTime();
  Transform* t = transform();
  const Vec3 p = t->position();
  // LookAt needs a direction, so it is skipped when the bullet already sits on the aim point.
  if ((aim - p).SqrLength() > 1e-8f) t->LookAt(aim);
  const Vec3 np = MoveTowards(p, aim, step);
  t->SetPosition(np);
  if ((aim - np).SqrLength() < 0.01f) Hit();
}

void Bullet::Hit() {
  waitSetup = true;
  Enemy* e = enemy.get();
  // A shot fired at a former life of a pooled enemy does not hit the next one.
  if (e && e->life == enemyLife) {
    float d = damage;
    // The one-hit upgrade: now and then a shot fells a normal enemy outright, never a boss.
    ModeGameManager* m = ModeGameManager::ins();
    // Raising the damage to the enemy's health fells it: a shot of 5 at health 80 becomes 80,
    // while a stronger shot keeps its own damage.
    if (canDamege && m && m->canOneHit && e->bossId == BossId::none && Random::value() < m->rateKillOneHit_base)
      d = std::max(d, e->health);
    e->GetHit(d, canDamege, false);
  }
  ReturnToPool();
}

void Bullet::ReturnToPool() {
  waitSetup = true;
  if (returning_) return;
  returning_ = true;
  Bullet_ObjectPooling* pool = Bullet_ObjectPooling::ins();
  TrailRenderer* trail = particleSys.get();
  if (!trail) {
    if (pool) pool->EnQueueObj(poolKey, this);
    return;
  }
  trail->emitting = false;
  trail->Clear();
  trail->gameObject()->SetActive(false);
  Ref<Bullet> self(this);
  Timer::Schedule(this, 1.0f, [self] {
    if (!self) return;
    if (TrailRenderer* tr = self->particleSys.get()) tr->gameObject()->SetActive(true);
    if (Bullet_ObjectPooling* p = Bullet_ObjectPooling::ins()) p->EnQueueObj(self->poolKey, self.get());
  });
}

}  // namespace cf
