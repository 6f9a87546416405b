/*
 * Lets a shooter pick an enemy, turn to it and fire at it. Update runs the current state; the
 * find-enemy state calls FindClosestEnemy, whose result in closestEnemy is shared by Attack and
 * LookAtEnemy. Shots do not come from Update: AttackEventAnim_soldier calls Attack from the
 * animation's events. Attack fires at the stored target, searches again for the next one and, when
 * nobody is in range, goes back to the find-enemy state.
 */
#include "challenge/soldier_challenge.h"

#include <algorithm>
#include <cmath>

#include "challenge/booster_manager.h"
#include "challenge/bullet.h"
#include "challenge/challenge_pools.h"
#include "challenge/challenge_save.h"
#include "challenge/enemy.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "platform/random.h"
#include "platform/time.h"

namespace cf {

// ---- states -----------------------------------------------------------------

void Soldier_idleState::OnEnter(Soldier_challenge& s) {
  if (Animator* a = s.animator.get()) a->ResetAllTriggers();
  s.ChangeAnim(Anim::idle);
  // Play is needed besides the trigger: ChangeAnim does nothing when idle is already the current
  // anim, as after the find-enemy state.
  if (Animator* a = s.animator.get()) a->Play("idle");
  s.closestEnemy.reset();
}

void Soldier_findEnemyState::OnEnter(Soldier_challenge& s) {
  // Already past the one-second mark, so the first OnExecute searches at once instead of waiting.
  timeCount = 2;
  s.ChangeAnim(Anim::idle);
  s.turnTween.Kill();
  s.turnTween = DORotate(s.transform(), {0, 0, 0}, 0.5f, RotateMode::Shortest);
}

void Soldier_findEnemyState::OnExecute(Soldier_challenge& s) {
  timeCount += Time::deltaTime();
  if (timeCount < 1) return;
  timeCount = 0;
  if (s.FindClosestEnemy()) s.ChangeState(s.soldier_AttackState.get());
}

void Soldier_AttackState::OnEnter(Soldier_challenge& s) { s.ChangeAnim(Anim::attack); }

void Soldier_winState::OnEnter(Soldier_challenge& s) {
  s.turnTween.Kill();
  s.turnTween = DORotate(s.transform(), {0, 180, 0}, 0.5f, RotateMode::Shortest);
  s.ChangeAnim(Anim::win);
}

// ---- the shooter --------------------------------------------------------------

Soldier_challenge::Soldier_challenge()
    : soldier_AttackState(std::make_unique<Soldier_AttackState>()),
      soldier_findEnemyState(std::make_unique<Soldier_findEnemyState>()),
      soldier_idleState(std::make_unique<Soldier_idleState>()),
      soldier_winState(std::make_unique<Soldier_winState>()) {}

Soldier_challenge::~Soldier_challenge() = default;

void Soldier_challenge::Start() {
  SetAtkSpeed();
  canDoubleShot = false;
  if (GameObject* fx = fx_PowerUp.get()) fx->SetActive(BoosterManager::AtkFactor() > 1.1f);
  if (Animator* a = animator.get()) a->SetSpeed(ChallengeSave().speedGame);
}

void Soldier_challenge::Update() {
  if (currentState) currentState->OnExecute(*this);
}

// Entering the state it is already in runs OnExit and OnEnter again; null is ignored. The states
// belong to the shooter's unique_ptrs, and currentState only points at one of them.
void Soldier_challenge::ChangeState(IState<Soldier_challenge>* state) {
  if (!state) return;
  if (currentState) currentState->OnExit(*this);
  currentState = state;
  state->OnEnter(*this);
}

void Soldier_challenge::ChangeAnim(Anim anim) {
  if (anim == currentAnim) return;
  Animator* a = animator.get();
  // A trigger not yet consumed would otherwise stay set and could start the old animation later.
  if (a) a->ResetTrigger(AnimName(currentAnim));
  currentAnim = anim;
  if (a) a->SetTrigger(AnimName(anim));
}

void Soldier_challenge::SetAtkSpeed() {
  IngameManager_challenge* m = IngameManager_challenge::ins();
  ModeGameManager* mode = ModeGameManager::ins();
  const float ratio = mode ? mode->ratioAtkSpeed : 1.0f;
  float interval = 0.5f;
  if (m && id >= 0 && id < int(m->atkSpeedSoldiers.size())) interval = m->atkSpeedSoldiers[std::size_t(id)];
  const float buff = BoosterManager::AtkFactor();
  // A shorter interval plays faster: interval 0.5 with buff 1 and ratio 1 gives 0.8, and ratio 1.5
  // gives 1.2.
  if (Animator* a = animator.get()) a->SetFloat("atkSpeed", buff * ratio * 0.4f / interval);
  if (GameObject* fx = fx_PowerUp.get()) fx->SetActive(buff >= 1.1f);
}

namespace {
// The first and second enemy of a lane (the two that entered it earliest).
template <class F>
void ForFirstTwo(const std::vector<Ref<Enemy>>& lane, F&& f) {
  // Counts live references only, so empty entries do not use up the two: [null, A, B, C] visits A
  // and B.
  int seen = 0;
  for (std::size_t i = 0; i < lane.size() && seen < 2; ++i)
    if (Enemy* e = lane[i].get()) {
      ++seen;
      f(e);
    }
}
}  // namespace

bool Soldier_challenge::FindClosestEnemy() {
  closestEnemy.reset();
  IngameManager_challenge* m = IngameManager_challenge::ins();
  if (!m) return false;
  // Starting from rangeAttack leaves out anything at or beyond that distance, so a null result
  // means nobody is in reach.
  minDis = m->rangeAttack;
  const Vec3 p = transform()->position();
  Enemy* best = nullptr;
  for (const auto& lane : m->matrixEnemy)
    ForFirstTwo(lane, [&](Enemy* e) {
      dis = Distance(p, e->transform()->position());
      if (dis < minDis) minDis = dis, best = e;
    });
  // FindFollowLine keeps its best in minDis2 and closestEnemy2 across the three calls, so both are
  // reset first. The shooter's own lane goes first and wins an equal distance.
  minDis2 = m->rangeAttack;
  closestEnemy2.reset();
  FindFollowLine(laneIndex);
  FindFollowLine(laneIndex - 1);
  FindFollowLine(laneIndex + 1);
  // With the closest at 20, an enemy of these lanes at 33 replaces it and one at 36 does not. When
  // the closest is at z = 0 or below, it is kept whatever its lane.
  if (best && closestEnemy2 && minDis2 <= minDis + 15 && best->transform()->position().z > 0)
    best = closestEnemy2.get();
  closestEnemy = best;
  return best != nullptr;
}

void Soldier_challenge::FindFollowLine(int line) {
  IngameManager_challenge* m = IngameManager_challenge::ins();
  if (!m || line < 0 || line >= kLaneCount) return;
  const Vec3 p = transform()->position();
  ForFirstTwo(m->matrixEnemy[std::size_t(line)], [&](Enemy* e) {
    const float d = Distance(p, e->transform()->position());
    if (d < minDis2) minDis2 = d, closestEnemy2 = e;
  });
}

void Soldier_challenge::LookAtEnemy() {
  Enemy* t = closestEnemy.get();
  if (!t) return;
  const Vec3 v = t->transform()->position() - transform()->position();
  const float len = v.Length();
  if (len < 1e-5f) return;
  // acos gives 0 to 180 degrees from +z without a side, hence the sign chosen below: an offset of
  // (-3, 0, 3) gives 45 and so a yaw of -45. The clamp keeps rounding from pushing the ratio
  // outside the domain of acos, which would give NaN.
  const float a = std::acos(std::clamp(v.z / len, -1.0f, 1.0f)) * kRad2Deg;
  // The side the target stands on relative to this shooter.
  const float yaw = t->transform()->position().x > transform()->position().x ? a : -a;
  turnTween.Kill();
  turnTween = DORotate(transform(), {0, yaw, 0}, 0.2f, RotateMode::Shortest);
}

float Soldier_challenge::ShotDamage(bool& crit) const {
  ModeGameManager* mode = ModeGameManager::ins();
  const float ratio = mode ? mode->ratioDame : 1.0f;
  const float critBase = mode ? mode->rateCrit_base : 0.0f;
  float d = ratio * float(damage) * 0.5f;
  crit = false;
  if (critBase > 0) {
    const int r = Random::Range(0, 100);
    // A rate of 5 makes rolls 0 to 4 critical. With ratio 1.2 and damage 10 the shot is worth 6,
    // or 9 when critical.
    if (critBase > float(r)) {
      crit = true;
      d *= 1.5f;
    }
  }
  return d;
}

bool Soldier_challenge::ExtraShot(Enemy* target) {
  IngameManager_challenge* m = IngameManager_challenge::ins();
  Bullet_ObjectPooling* pool = Bullet_ObjectPooling::ins();
  if (!m || !pool || !target) return false;
  bool crit = false;
  const float d = ShotDamage(crit);
  const Vec3 p = transform()->position();
  Enemy* other = nullptr;
  float best = m->rangeAttack;
  for (int lane = 0; lane < kLaneCount; ++lane) {
    // The target's own lane is skipped, so the second bullet goes to a different lane whenever one
    // has an enemy in range.
    if (lane == target->laneIndex) continue;
    ForFirstTwo(m->matrixEnemy[std::size_t(lane)], [&](Enemy* e) {
      const float dd = Distance(p, e->transform()->position());
      if (dd < best) best = dd, other = e;
    });
  }
  Bullet* b = pool->SpawnFromPool(id);
  // False here too, so the main shot is not aimed aside when there is no second bullet.
  if (!b) return false;
  b->poolKey = id;
  if (other) {
    b->transform()->SetPosition(p + Vec3::Up() * 4.0f + (other->transform()->position() - p).Normalized());
    b->Setup(other, d, this, crit, 0, false);
    return false;
  }
  b->transform()->SetPosition(p + Vec3::Up() * 2.0f + Vec3::Right() * 1.5f +
                              (target->transform()->position() - p).Normalized());
  b->Setup(target, d, this, crit, 1, false);
  return true;
}

void Soldier_challenge::Attack(bool canDouble, int leftOrRight) {
  Enemy* target = closestEnemy.get();
  // A target that died since it was chosen is no target: the shot would be wasted.
  if (target && target->isDie) target = nullptr;
  if (!canDouble) {
    if (target) ExtraShot(target);
    return;
  }
  if (target) {
    bool crit = false;
    const float d = ShotDamage(crit);
    // Side by side: with the extra shot aimed right of the target, the main one flies left of it.
    const bool sideBySide = canDoubleShot && ExtraShot(target);
    if (Bullet_ObjectPooling* pool = Bullet_ObjectPooling::ins())
      if (Bullet* b = pool->SpawnFromPool(id)) {
        b->poolKey = id;
        bullet = b;
        const Vec3 p = transform()->position();
        const Vec3 toward = (target->transform()->position() - p).Normalized();
        Transform* muzzle = leftOrRight == -1 ? rightPoint.get() : leftOrRight == 1 ? leftPoint.get() : nullptr;
        if (muzzle) b->transform()->SetPosition(muzzle->position() + toward);
        b->Setup(target, d, this, crit, sideBySide ? -1 : 0, true);
      }
  }
  // Runs even when there was no target to fire at, so a shooter whose enemy died picks another for
  // the next event or leaves the attack state.
  if (!FindClosestEnemy()) ChangeState(soldier_findEnemyState.get());
}

bool Soldier_challenge::inAttack() const { return currentState == soldier_AttackState.get(); }
bool Soldier_challenge::inFindEnemy() const { return currentState == soldier_findEnemyState.get(); }
bool Soldier_challenge::inIdle() const { return currentState == soldier_idleState.get(); }

void AttackEventAnim_soldier::Awake() {
  // The handlers hold a Ref, not a bare this, and test both it and soldier, so an event that comes
  // after either is gone does nothing.
  Ref<AttackEventAnim_soldier> self(this);
  On("OnAttack", [self] {
    if (self && self->soldier) self->soldier->Attack(true, -1);
  });
  On("OnAttackEnd", [self] {
    if (self && self->soldier) {
      self->soldier->Attack(true, 1);
      // Comes after Attack, so the turn is toward the target chosen for the next shot.
      self->soldier->LookAtEnemy();
    }
  });
  On("LookAtEnemy", [self] {
    if (self && self->soldier) self->soldier->LookAtEnemy();
  });
}

}  // namespace cf
