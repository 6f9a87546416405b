/*
 * Runs an enemy's life from spawn to pool. Setup starts a new life and enters the move state,
 * whose per-frame step walks toward the wall and hands over to attack; attack does nothing per
 * frame, because its damage comes from animation events arriving through Enemy_AttackEventAnim.
 * GetHit lowers health and enters the die state, which pays gold and schedules the return to the
 * pool, while ReactToBookedShot works on fakeHealth and triggers summoning and healing. Timers and
 * the rise tween that act on an enemy compare the life number they captured, so they do nothing
 * once that life is over.
 */
#include "challenge/enemy.h"

#include <algorithm>

#include "challenge/booster_manager.h"
#include "challenge/challenge_pools.h"
#include "challenge/challenge_save.h"
#include "challenge/enemy_bullet.h"
#include "challenge/gift_box_manager.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/snow_booster_manager.h"
#include "challenge/wall.h"
#include "core/data_manager.h"
#include "core/timer.h"
#include "platform/camera.h"
#include "platform/effects.h"
#include "platform/random.h"
#include "platform/render_scene.h"
#include "platform/time.h"
#include "presentation/sound_manager.h"
#include "presentation/typed_pools.h"

namespace cf {
namespace {

// Without a wall in the scene the layout's wall position, -10, stands in.
float WallZ() { return Wall::ins() ? Wall::ins()->transform()->position().z : -10.0f; }
float SpeedGame() { return ChallengeSave().speedGame; }

// Returns null when there is no pool or it hands out nothing; callers here ignore the result.
GameObject* SpawnHitFx(int key, Vec3 at) {
  VFX_ObjectPooling* pool = VFX_ObjectPooling::ins();
  GameObject* go = pool ? pool->SpawnFromPool(key) : nullptr;
  if (go) {
    go->transform()->SetPosition(at);
    if (auto* p = go->GetComponentInChildren<ParticleEmitter>()) p->Play();
  }
  return go;
}

// The lanes a near summoner fills, by its own lane: every other lane.
constexpr int kNearLanes[kLaneCount][4] = {{2, 1, 3, 4}, {0, 2, 3, 4}, {0, 1, 3, 4}, {0, 1, 2, 4}, {0, 1, 2, 3}};
// The two lanes a far summoner fills: its own and a neighbour.
constexpr int kFarLanes[kLaneCount][2] = {{0, 1}, {0, 1}, {2, 1}, {2, 3}, {4, 3}};

}  // namespace

// ---- states -------------------------------------------------------------------

void Enemy_idleState::OnEnter(Enemy& e) { e.ChangeAnim(Anim::idle); }

// Picks the striking distance from the wall. With the wall at -10 a normal enemy stops at z = -7,
// a boss at -5 and a ranged boss at 10.
void Enemy_moveState::OnEnter(Enemy& e) {
  e.transform()->SetEulerAngles({0, 180, 0});
  rangeAtk = 3;
  if (e.bossId != BossId::none) rangeAtk = e.ranged() ? 20.0f : 5.0f;
  // An enemy already in range attacks at once. The return matters: the state has changed by then,
  // and the code below would start the run animation over the attack.
  if (e.transform()->position().z <= WallZ() + rangeAtk) {
    e.ChangeState(e.enemy_AttackState.get());
    return;
  }
  if (e.bossId != BossId::none) {
    e.ChangeAnim(Anim::run);
    if (Animator* a = e.animator.get()) a->Play("run");
    return;
  }
  // Normal enemies set off out of step, so a batch does not march in lockstep.
  Ref<Enemy> self(&e);
  const uint32_t life = e.life;
  // Only the animation waits; OnExecute moves the enemy from its first update. Within the delay it
  // may have died, been reused or reached the wall, and each of these must stop the run animation
  // from replacing the current one.
  Timer::Schedule(&e, Random::Range(0.0f, 0.6f), [self, life] {
    Enemy* en = self.get();
    if (!en || en->life != life || en->currentState != en->enemy_moveState.get()) return;
    en->ChangeAnim(Anim::run);
    if (Animator* a = en->animator.get()) a->Play("run");
  });
}

void Enemy_moveState::OnExecute(Enemy& e) {
  Transform* t = e.transform();
  Vec3 p = t->position();
  // At speedRun 4, a 0.02 s frame and both factors at 1, the step is 0.08 units. The factors are
  // read every frame, so a slow-down acts on enemies already walking.
  p.z -= e.speedRun * Time::deltaTime() * SnowBoosterManager::SlowDown() * SpeedGame();
  t->SetPosition(p);
  if (p.z <= WallZ() + rangeAtk) e.ChangeState(e.enemy_AttackState.get());
}

void Enemy_AttackState::OnEnter(Enemy& e) {
  // Clears triggers still pending, such as run, before attack is requested.
  e.ResetAllTriggers();
  e.ChangeAnim(Anim::attack);
}

void Enemy_dieState::OnEnter(Enemy& e) {
  // Keeps a kill from being counted and paid twice if the state is entered again.
  if (e.isDie) return;
  IngameManager_challenge* m = IngameManager_challenge::ins();
  if (m) m->RemoveFromLane(&e);
  e.isDie = true;
  SoundManager::PlayEffect(SoundEffect::Death);
  if (GameObject* bar = e.obj_healthBar.get()) bar->SetActive(false);
  ModeGameManager* mode = ModeGameManager::ins();
  if (mode) mode->CountKill();
  e.ChangeAnim(Anim::die);
  const Vec3 at = e.transform()->position();
  if (e.hasSpecial == HasSpecial::chest)
    if (GiftBox_ObjectPooling* gp = GiftBox_ObjectPooling::ins())
      if (GameObject* go = gp->SpawnFromPool(0)) {
        go->transform()->SetPosition(at);
        if (GiftBox* box = go->GetComponent<GiftBox>()) box->Setup();
      }
  if (VFXgold_ObjectPooling* coins = VFXgold_ObjectPooling::ins())
    if (Transform* c = coins->SpawnFromPool(0)) {
      c->SetPosition(at);
      if (auto* p = c->GetComponentInChildren<ParticleEmitter>()) p->Play();
    }
  // Summoned copies carry a boss id but pay like normal enemies.
  const bool plain = e.bossId == BossId::none || e.isSummon;
  const float f = mode ? (plain ? mode->killGoldNormal : mode->killGoldBoss) : (plain ? 0.05f : 1.5f);
  const float ratioGold = mode ? mode->ratioGold : 1.0f;
  const int unit = mode ? mode->goldSpawnOneSoldier : 100;
  // With the fallback values a normal kill is worth 100 * 0.05 = 5 gold and a boss 100 * 1.5 =
  // 150, before the booster and stage multiplier.
  const double plainGold = double(float(unit) * f), multiplier = double(BoosterManager::GoldFactor() * ratioGold);
  const int gold = mode ? mode->PayKillGold(plainGold, multiplier) : RoundToInt(multiplier * plainGold);
  Component* owner = m ? static_cast<Component*>(m) : &e;
  if (gold > 0) {
    // The total is raised at once, while the player's balance follows two seconds later.
    if (mode) mode->goldPaid += gold;
    Timer::Schedule(owner, 2.0f, [gold] {
      if (DataManager* dm = DataManager::instanceOrNull()) dm->ChangeCurrency(Currency::Gold, gold, "", false, true);
    });
  }
  // The body lies 2 s, then goes back to its pool (unless it already had a new life).
  Ref<Enemy> self(&e);
  const uint32_t life = e.life;
  // The boss id decides which pool takes the body, so copies go back to the boss pool.
  Timer::Schedule(owner, 2.0f, [self, life] {
    Enemy* en = self.get();
    if (!en || en->life != life || !en->isDie) return;
    if (en->bossId == BossId::none) {
      if (Enemy_ObjectPooling* p = Enemy_ObjectPooling::ins()) p->EnQueueObj(EnemyType(en->id), en);
    } else if (Boss_ObjectPooling* p = Boss_ObjectPooling::ins()) {
      p->EnQueueObj(en->bossId, en);
    }
  });
  // Comes last, when the kill and its gold are already booked.
  if (m) m->CountDeath();
}

// ---- the enemy ---------------------------------------------------------------------

Enemy::Enemy()
    : enemy_AttackState(std::make_unique<Enemy_AttackState>()),
      enemy_dieState(std::make_unique<Enemy_dieState>()),
      enemy_idleState(std::make_unique<Enemy_idleState>()),
      enemy_moveState(std::make_unique<Enemy_moveState>()) {}

Enemy::~Enemy() = default;

// Starts a new life on a fresh or reused enemy. For a boss, maxHealth and damage must be set anew
// before each call, since both are scaled in place by chiSoLinh and a second call would multiply
// them again.
void Enemy::Setup(int lane) {
  // Must precede the state change: the move state's timer captures this number.
  life += 1;
  ChangeState(enemy_moveState.get());
  laneIndex = lane;
  ModeGameManager* mode = ModeGameManager::ins();
  const float chi = mode ? mode->chiSoLinh : 1.0f;
  // A normal enemy starts every life from its template: scaling the values
  // of its previous life would make it harder with every reuse.
  if (bossId == BossId::none) {
    maxHealth = baseMaxHealth;
    damage = baseDamage;
  }
  maxHealth = RoundToInt(double(chi * float(maxHealth)));
  fakeHealth = health = float(maxHealth);
  damage *= chi;
  // A bar tween left from the previous life would otherwise keep writing over the full bar set
  // below.
  barTween.Kill();
  if (GameObject* bar = obj_healthBar.get()) bar->SetActive(false);
  if (Transform* b = healthBar.get()) b->SetLocalScale({1, 1, 1});
  if (WorldBar* v = healthBarView.get()) v->fill = 1;
  isDie = false;
  if (bossId == BossId::none)
    if (GameObject* fx = obj_vfxSpecial.get())
      fx->SetActive(hasSpecial == HasSpecial::key || hasSpecial == HasSpecial::chest);
  SetAnimSpeed(SnowBoosterManager::SlowDown() * SpeedGame());
  // PlaceCopy shrinks summoned copies to 0.6, and a pooled one may return as a full-size summoner.
  if (bossId == BossId::trieuHoi) transform()->SetLocalScale({1, 1, 1});
  if (ranged())
    if (Animator* a = animator.get()) a->SetFloat("atk_speed", 1);
  // Clears the marks of a summoned copy too, so PlaceCopy has to set them after Setup has run.
  isActiveSkill = isImmortal = isSummon = bossHitSpaceStone = false;
  countActiveSkill = 4;
  countHealing = 0;
  activeSkillHealth_zombie = {95, 65, 35, 5};
  checkActive_zombie = {false, false, false, false};
  indexActive = -1;
}

void Enemy::Update() {
  if (currentState) currentState->OnExecute(*this);
}

// Null is ignored. The pointer is switched before OnEnter because OnEnter may itself change state,
// as move does when already in range; the nested change then leaves the right state and stays in
// force.
void Enemy::ChangeState(IState<Enemy>* state) {
  if (!state) return;
  if (currentState) currentState->OnExit(*this);
  currentState = state;
  state->OnEnter(*this);
}

// A repeated request is dropped, so the trigger is not set again while the same animation is
// current.
void Enemy::ChangeAnim(Anim anim) {
  if (anim == currentAnim) return;
  currentAnim = anim;
  if (Animator* a = animator.get()) a->SetTrigger(AnimName(anim));
}

void Enemy::ResetAllTriggers() {
  if (Animator* a = animator.get()) a->ResetAllTriggers();
}

void Enemy::SetAnimSpeed(float s) {
  if (Animator* a = animator.get()) a->SetSpeed(s);
}

// Also reports idle before any state has been entered.
StateEnemy Enemy::stateName() const {
  if (currentState == enemy_AttackState.get()) return StateEnemy::attack;
  if (currentState == enemy_dieState.get()) return StateEnemy::die;
  if (currentState == enemy_moveState.get()) return StateEnemy::run;
  return StateEnemy::idle;
}

// Slides the bar from its present width to the health share, so quick hits continue smoothly
// instead of jumping. Health 30 of 120 gives 0.25; overkill clamps to 0.
void Enemy::ShowBar(float seconds) {
  barTween.Kill();
  const float to = maxHealth > 0 ? std::clamp(health / float(maxHealth), 0.0f, 1.0f) : 0.0f;
  Ref<Enemy> self(this);
  Transform* bar = healthBar.get();
  barTween = DOFloat([self] { return self && self->healthBar ? self->healthBar->localScale().x : 0.0f; },
                     [self](float v) {
                       if (!self) return;
                       if (Transform* b = self->healthBar.get()) b->SetLocalScale({v, 1, 1});
                       if (WorldBar* w = self->healthBarView.get()) w->fill = v;
                     },
                     to, seconds, bar ? bar->gameObject() : gameObject());
}

// Applies a hit that has landed. It changes health only; fakeHealth is left alone.
void Enemy::GetHit(float dmg, bool canDamege, bool isSpaceStone) {
  if (isDie || !canDamege) return;
  // The first space stone takes a fifth of a true boss's full health, 200 of 1000, whatever damage
  // was passed; later ones in the same life take nothing. Copies and normal enemies take the
  // passed damage.
  if (isSpaceStone && bossId != BossId::none && !isSummon) {
    if (bossHitSpaceStone) {
      dmg = 0;
    } else {
      dmg = float(RoundToInt(0.2 * double(maxHealth)));
      bossHitSpaceStone = true;
    }
  }
  IngameManager_challenge* m = IngameManager_challenge::ins();
  const Vec3 p = transform()->position();
  Vec3 toCam{0, 0, -1};
  if (m && m->cameraTran) toCam = (m->cameraTran->position() - p).Normalized();
  SpawnHitFx(Random::Range(0, 5), p + Vec3::Up() * 3.0f + toCam * (bossId == BossId::none ? 3.0f : 7.0f));
  if (GameObject* bar = obj_healthBar.get()) bar->SetActive(true);
  health -= dmg;
  totalDamageReceived += dmg;
  ShowBar(0.15f);
  // A ranged boss attacks at double speed from half health down. The flag makes this happen once
  // per life, and Setup puts the speed back to 1.
  if (ranged() && !isActiveSkill && health <= 0.5f * float(maxHealth)) {
    isActiveSkill = true;
    if (Animator* a = animator.get()) a->SetFloat("atk_speed", 2);
  }
  if (health <= 0) {
    if (currentState != enemy_dieState.get()) ChangeState(enemy_dieState.get());
    if (m) m->RemoveFromLane(this);
  }
}

// Finds the first unused threshold that fakeHealth has reached, one per call. With 1000 maximum
// and 300 left, three successive calls pick 95, 65 and 35 %, provided Summon marks each as used.
bool Enemy::CheckBossZombie() {
  indexActive = -1;
  if (bossId != BossId::trieuHoi) return false;
  for (int i = 0; i < 4; ++i)
    if (!checkActive_zombie[std::size_t(i)] &&
        fakeHealth <= float((maxHealth * activeSkillHealth_zombie[std::size_t(i)]) / 100)) {
      indexActive = i;
      return true;
    }
  return false;
}

// Raises both health values by the same amount, each capped at the maximum, so shots still in
// flight stay accounted for.
void Enemy::Healing(int h) {
  if (ParticleEmitter* fx = hoiMauFX.get()) fx->Play();
  fakeHealth = std::min(fakeHealth + float(h), float(maxHealth));
  health = std::min(health + float(h), float(maxHealth));
  ShowBar(0.15f);
}

void Enemy::Attack() {
  if (Wall* w = Wall::ins()) w->GetHit(damage, transform()->position().x);
}

void Enemy::ReactToBookedShot() {
  if (bossId == BossId::none) return;
  if (CheckBossZombie()) {
    isActiveSkill = true;
    Summon();
  }
  if (bossId != BossId::hoiMau) return;
  // First phase: at or below 60 %, each booked shot may heal 15 % until four charges are spent.
  // Once countHealing is 1 the same branch serves the second phase with the 30 % limit.
  if (countActiveSkill >= 1 && (countHealing == 0 || countHealing == 1)) {
    const int p = countHealing == 0 ? 60 : 30;
    if (fakeHealth <= float((maxHealth * p) / 100)) {
      Healing((maxHealth * 15) / 100);
      countActiveSkill -= 1;
    }
  }
  // Entered once per life. It refills the charges to four and spends one immediately, leaving
  // three for the branch above; unused first-phase charges are lost.
  if (!isActiveSkill && fakeHealth <= float((maxHealth * 30) / 100)) {
    isActiveSkill = true;
    countActiveSkill = 4;
    countHealing = 1;
    Healing((maxHealth * 15) / 100);
    countActiveSkill -= 1;
  }
}

void Enemy::Summon() {
  IngameManager_challenge* m = IngameManager_challenge::ins();
  // Returning before the threshold is marked leaves it open for a later shot.
  if (!m || indexActive < 0) return;
  checkActive_zombie[std::size_t(indexActive)] = true;
  const Vec3 p = transform()->position();
  const float g = std::abs(p.z - WallZ());
  const int lane = std::clamp(laneIndex, 0, kLaneCount - 1);
  // Copies get 3 % of the summoner's values: 1000 health gives 30, 50 damage gives 1.5.
  const int copyHealth = (maxHealth * 3) / 100;
  const float copyDamage = damage * 3 / 100;
  // Keeps copies between the spawn line and the near side of a wall at -10. A summoner at -2.9
  // with an offset of 7 would reach -9.9, which becomes -9.81.
  auto clampZ = [](float z) { return std::clamp(z, -9.81f, 35.0f); };
  // Close to the wall there is no room ahead, so four copies appear 2 to 4 units behind the
  // summoner, one in each other lane.
  if (g <= 7) {
    for (int l : kNearLanes[lane]) {
      Enemy* c = m->SpawnOneBoss(m->posToSpawn[std::size_t(l)], BossId::trieuHoi, copyHealth, copyDamage, l);
      if (c) PlaceCopy(*c, Random::Range(-1.0f, 1.0f), clampZ(p.z + Random::Range(2.0f, 4.0f)));
    }
    return;
  }
  const float farDamage = copyDamage == 0 ? 1.0f : copyDamage;
  // Farther out, two rounds over two lanes make four copies ahead of the summoner, the second
  // round nearer the wall.
  for (int round = 0; round < 2; ++round)
    for (int l : kFarLanes[lane]) {
      const float z = round == 0 ? p.z - Random::Range(2.0f, 4.0f) : p.z - Random::Range(4.0f, 7.0f);
      Enemy* c = m->SpawnOneBoss(m->posToSpawn[std::size_t(l)], BossId::trieuHoi, copyHealth, farDamage, l);
      if (!c) continue;
      c->isActiveSkill = true;
      PlaceCopy(*c, Random::Range(-2.0f, 2.0f), clampZ(z));
    }
}

// Turns a freshly spawned boss into a copy. It starts 7 units below its lane's spawn height and
// rises for one second in the idle state, which does not walk.
void Enemy::PlaceCopy(Enemy& copy, float dx, float z) {
  IngameManager_challenge* m = IngameManager_challenge::ins();
  copy.isSummon = true;
  copy.speedRun = 1.5f * speedRun;
  copy.transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
  copy.ChangeState(copy.enemy_idleState.get());
  const Vec3 spawn = m ? m->posToSpawn[std::size_t(std::clamp(copy.laneIndex, 0, kLaneCount - 1))] : Vec3{};
  const Vec3 at{spawn.x + dx, spawn.y - 7, z};
  copy.transform()->SetPosition(at);
  // Marks all thresholds as used, so a copy never summons copies of its own.
  copy.checkActive_zombie = {true, true, true, true};
  SpawnHitFx(5, at + Vec3::Up() * 7.0f);
  copy.isImmortal = true;
  Ref<Enemy> c(&copy);
  const uint32_t life = copy.life;
  // A copy killed while rising must not start walking. Entering move also sends it straight to
  // attack if it surfaced within striking distance.
  DOMoveY(copy.transform(), at.y + 7, 1.0f).SetEase(Ease::Linear).OnComplete([c, life] {
    Enemy* e = c.get();
    if (!e || e->life != life || e->isDie) return;
    e->isImmortal = false;
    e->ChangeState(e->enemy_moveState.get());
  });
}

// ---- animation events ------------------------------------------------------------------

void Enemy_AttackEventAnim::Awake() {
  Ref<Enemy_AttackEventAnim> self(this);
  On("OnAttack", [self] {
    if (self) self->OnAttack();
  });
  On("StartAttack", [self] {
    if (self) self->StartAttack();
  });
  On("Shoot", [self] {
    if (self) self->Shoot();
  });
  On("OnAttackEnd", [self] {
    if (self) self->OnAttackEnd();
  });
}

void Enemy_AttackEventAnim::OnAttack() {
  Enemy* e = enemy.get();
  // An enemy with a projectile does its damage through Shoot, so this event is skipped for it.
  if (!e || caRot || e->isDie || e->currentState != e->enemy_AttackState.get()) return;
  e->Attack();
}

void Enemy_AttackEventAnim::StartAttack() {
  Enemy* e = enemy.get();
  EnemyBullet* b = caRot.get();
  Transform* hand = caRotParent.get();
  // A projectile already shot is left alone; otherwise this event would pull it back into the
  // hand.
  if (!e || !b || !hand || e->isDie || e->currentState != e->enemy_AttackState.get() || b->shot) return;
  b->transform()->SetParent(hand, false);
  b->transform()->SetLocalPosition({0, 0, 0});
  b->transform()->SetLocalRotation(Quat{});
  b->gameObject()->SetActive(true);
}

// Fires only a projectile that is active, as StartAttack leaves it. Damage is copied at this
// moment, so it reflects the enemy's current value.
void Enemy_AttackEventAnim::Shoot() {
  Enemy* e = enemy.get();
  EnemyBullet* b = caRot.get();
  Transform* hand = caRotParent.get();
  if (!e || !b || !hand || e->isDie || e->currentState != e->enemy_AttackState.get() || b->shot ||
      !b->gameObject()->activeSelf())
    return;
  // Detached from the hand first, so the arm's further movement does not carry the projectile
  // along.
  b->transform()->SetParent(hand->parent(), true);
  b->damage = e->damage;
  b->Shoot();
}

}  // namespace cf
