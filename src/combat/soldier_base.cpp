#include "combat/soldier_base.h"

#include <map>
#include <string>

#include "combat/battlefield.h"
#include "combat/health_bar.h"
#include "combat/soldier_anim_event.h"
#include "combat/soldier_states.h"
#include "core/timer.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/world.h"
#include "presentation/camera_shake.h"
#include "presentation/object_pooler.h"
#include "presentation/sound_manager.h"

namespace cf {
namespace {
// The pool tags of every hit and shot ("Hit_2", "Range_Lv3"), spelt once
// each instead of at every call: a volley asks for hundreds.
const std::string& NumberedTag(std::map<int, std::string>& made, std::string_view prefix, int n) {
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, std::string(prefix) + std::to_string(n)).first;
  return it->second;
}
const std::string& HitTag(int n) {
  static std::map<int, std::string> made;
  return NumberedTag(made, "Hit_", n);
}
const std::string& ShotTag(int level) {
  static std::map<int, std::string> made;
  return NumberedTag(made, "Range_Lv", level);
}
}  // namespace

SoldierBase::SoldierBase()
    : normalState(std::make_unique<SoldierBase_NormalState>()),
      runState(std::make_unique<SoldierBase_RunState>()),
      mergeState(std::make_unique<SoldierBase_MergeState>()),
      fightState(std::make_unique<SoldierBase_FightState>()),
      dieBattleState(std::make_unique<SoldierBase_DieBattleState>()),
      dieRunState(std::make_unique<SoldierBase_DieRunState>()),
      lockState(std::make_unique<SoldierBase_LockState>()),
      victoryState(std::make_unique<SoldierBase_VictoryState>()) {}

SoldierBase::~SoldierBase() = default;

void SoldierBase::SwitchState(SoldierBaseState* next) {
  state = next;
  if (state) state->EnterState(*this);
}

void SoldierBase::Start() {
  SwitchState(isSpawn ? runState.get() : fightOnStart ? fightState.get() : normalState.get());
}

void SoldierBase::Update() {
  if (state) state->UpdateState(*this);
}

void SoldierBase::OnTriggerEnter(Collider* other) {
  if (state && other) state->TriggerEnterState(*this, other->gameObject());
}

void SoldierBase::OnCollisionEnter(const Collision& c) {
  if (state && c.gameObject()) state->CollisionEnterState(*this, c.gameObject());
}

Battlefield* SoldierBase::battlefield() const { return Battlefield::Current(); }

void SoldierBase::SetAnim(AnimationType animType) {
  switch (animType) {
    case AnimationType::Idle:
      SetTrigger(AnimationName(int(AnimationType::Idle) + Random::Range(0, 3)));
      break;
    case AnimationType::Run:
      SetTrigger(AnimationName(int(AnimationType::Run) + Random::Range(0, 3)));
      break;
    case AnimationType::Attack:
    case AnimationType::Die:
      SetTrigger(AnimationName(animType));
      break;
    case AnimationType::Victory:
      StartCoroutine(IEVictory());
      break;
    default:
      break;
  }
}

// Clearing every trigger of the animator covers each named one too: resetting
// by name is silent and only clears that flag, so walking the names first
// cost a lookup per name per unit (a battle start resets hundreds of units).
void SoldierBase::ResetAllTriggerAnim() { ResetEveryAnimatorTrigger(); }

void SoldierBase::Attack() {
  SetTrigger("Attack");
  isAttackAnim = true;
}

std::vector<int>& SoldierBase::victoryAnimID() {
  // The shuffled celebrations still to hand out, shared by every unit of the world.
  struct Draws {
    std::vector<int> list;
  };
  return World::Current().Context<Draws>().list;
}

void SoldierBase::RefillVictoryAnimIDs(std::vector<int>& list) {
  int draws = 0;
  while (list.size() <= 10 && draws < 1000) {
    int v = Random::Range(int(AnimationType::Victory), int(AnimationType::Victorycup) + 1);
    ++draws;
    if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
  }
}

Coroutine SoldierBase::IEVictory() {
  co_await Wait(0.1f);
  auto& list = victoryAnimID();
  if (list.empty()) RefillVictoryAnimIDs(list);
  if (list.empty()) co_return;
  victoryAnimPlayed = list.front();
  SetTrigger(AnimationName(list.front()));
  list.erase(list.begin());
}

void SoldierBase::OnAttack() {
  SoldierBase* target = targetAttack.get();
  if (!target) return;
  if (type == SoldierType::Range) {
    FireProjectile(leftHand ? leftHand.get() : transform());
    SecondAttack();
    return;
  }
  if (Distance(transform()->position(), target->transform()->position()) <= rangeAttack_Melee) {
    target->BeAttack(damage);
    // The top tiers' swings land hard enough to jolt the screen, rarely.
    if (level >= 7) ShakeCamera(0.2f, 0.06f + 0.025f * float(level - 7), 1.5f);
  }
  if (ObjectPooler* pool = ObjectPooler::instanceOrNull()) {
    Transform* at = target->hitPos ? target->hitPos.get() : target->transform();
    pool->SpawnFromPool(HitTag(Random::Range(1, 4)), at->position(), {}, kHitEffectSeconds);
  }
  SoundManager::PlayEffect(SoundEffect::AttackMelee);
}

// The second shot is a timer rather than a coroutine of its own: it waits
// and fires exactly as `co_await Wait(0.45f); fire` did, without a frame
// per archer per volley.
void SoldierBase::SecondAttack() {
  Timer::Schedule(this, kSecondShotSeconds, [self = Ref<SoldierBase>(this)] {
    if (SoldierBase* s = self.get(); s && s->targetAttack) s->FireProjectile(s->rightHand ? s->rightHand.get() : s->transform());
  });
}

void SoldierBase::FireProjectile(Transform* hand) {
  SoldierBase* target = targetAttack.get();
  if (!target || !hand) return;
  Vec3 from = hand->position();
  Vec3 to = target->transform()->position();
  // Speeds are validated above 0 by the soldier table; a hand-built unit without one still lands at once.
  float t = v_ProjectTile > 0 ? Distance(transform()->position(), to) / v_ProjectTile : 0.0f;
  if (ObjectPooler* pool = ObjectPooler::instanceOrNull()) {
    if (GameObject* shot = pool->SpawnFromPool(ShotTag(level), from, {}, t)) {
      shot->transform()->LookAt(to);
      TweenProjectile(shot, to, t);
    }
  }
  // The damage rides on the shooter's own clock, not on the projectile's
  // flight: the projectile goes back to its pool at the same moment and
  // must not be able to take the hit with it.
  Timer::Schedule(this, t, [self = Ref<SoldierBase>(this)] {
    if (self) self->LandProjectile();
  });
}

void SoldierBase::LandProjectile() {
  SoldierBase* target = targetAttack.get();
  if (!target) return;
  target->BeAttack(damage);
  if (ObjectPooler* pool = ObjectPooler::instanceOrNull()) {
    Transform* at = target->hitPos ? target->hitPos.get() : target->transform();
    pool->SpawnFromPool(HitTag(Random::Range(1, 4)), at->position(), {}, kHitEffectSeconds);
  }
  SoundManager::PlayEffect(SoundEffect::AttackRange);
}

void SoldierBase::BeAttack(int dmg) {
  if (!isAlive) return;
  health -= dmg;
  if (health <= 0) {
    health = 0;
    isAlive = false;
    SwitchState(dieBattleState.get());
    SoundManager::PlayEffect(SoundEffect::Death);
    if (level >= 6) ShakeCamera(0.25f, 0.08f + 0.03f * float(level - 6), 1.2f);  // a strong unit's fall
  }
  if (healthBar) healthBar->ChangeValue(float(-dmg));
}

void SoldierAnimEvent::Awake() {
  On("OnAttack", [this] { OnAttack(); });
  On("OnAttackEnd", [this] { OnAttackEnd(); });
}

void SoldierAnimEvent::OnAttack() {
  if (onAttack) onAttack();
  if (soldierBase) soldierBase->OnAttack();
}

void SoldierAnimEvent::OnAttackEnd() {
  if (onAttackEnd) onAttackEnd();
  SoldierBase* s = soldierBase.get();
  if (!s) return;
  s->currentTimeAttack = 0;
  s->isAttackAnim = false;
  s->ResetAllTriggerAnim();
  if (s->isAlive) s->SetAnim(AnimationType::Idle);
}

}  // namespace cf
