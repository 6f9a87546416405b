// SoldierBase: every fighter of a normal level — the player's soldiers on
// the road and on the arena, and the enemy army.
//
// A unit is a template per type and level (its stats live only there), a
// model driven by named animation triggers, and a small state machine: one
// object of each state kind is made with the unit, and SwitchState makes
// one current and runs its entry (no exit step; switching to the current
// state runs the entry again, which restarts its animations). The current
// state gets the unit's per-frame and contact callbacks.
//
// The battle side (targeting, strikes, the two shots of a ranged unit,
// damage and death) is here too, because it is the unit's own behaviour;
// the arena only starts it. A unit sees the field through Battlefield (the
// two armies and the camera), never the arena itself; the dying state
// announces UnitFell and the level decides whether a side has lost.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data_matrix.h"
#include "core/soldier_types.h"
#include "platform/coroutine.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace cf {

class SoldierBase;
class HealthBar;
class SoldierAnimEvent;
class Battlefield;
class NavAgent;
class FollowTarget;
class Animator;
struct SoldierStats;

class SoldierBaseState {
 public:
  virtual ~SoldierBaseState() = default;
  virtual void EnterState(SoldierBase& s) = 0;
  virtual void UpdateState(SoldierBase& /*s*/) {}
  virtual void CollisionEnterState(SoldierBase& /*s*/, GameObject* /*other*/) {}
  virtual void CollisionStayState(SoldierBase& /*s*/, GameObject* /*other*/) {}
  virtual void CollisionExitState(SoldierBase& /*s*/, GameObject* /*other*/) {}
  virtual void TriggerEnterState(SoldierBase& /*s*/, GameObject* /*other*/) {}
};

class SoldierBase : public Component {
 public:
  SoldierBase();
  ~SoldierBase() override;

  std::string Icon;  // portrait sprite name for the character popups
  SoldierType type = SoldierType::Melee;
  int level = 1;
  int health = 1;
  int damage = 1;
  float rangeAttack_Melee = 1.0f;
  float v_ProjectTile = 10.0f;
  float intervalAttack = 0.75f;
  int x = 0, y = 0;
  bool isEnemy = false;
  bool isAlive = true;
  bool isAttackAnim = false;
  bool isSpawn = false;
  // Set by the battle for a unit it sends to fight before the unit's first
  // frame, so its start does not put it back to standing.
  bool fightOnStart = false;
  float currentTimeAttack = 0.0f;
  float radius = 0.35f;
  SoldierState stateE = SoldierState::Normal;
  SoldierDieType dieType = SoldierDieType::Trap;
  int victoryAnimPlayed = -1;
  // The easing curve of all jumps (the tween's default easing when unset).
  std::shared_ptr<const AnimationCurve> easeJump;  // the victory animation this unit took (-1: none yet)

  Ref<Transform> hitPos;
  Ref<GameObject> obj_weapon;
  Ref<Transform> rightHand, leftHand;
  Ref<SoldierBase> targetAttack;
  Cell coordinateNearestInMatrix{0, 0};
  Ref<HealthBar> healthBarEnemy, healthBarPlayer, healthBar;
  Ref<SoldierAnimEvent> animEvent;

  SoldierBaseState* state = nullptr;
  std::unique_ptr<SoldierBaseState> normalState, runState, mergeState, fightState, dieBattleState, dieRunState,
      lockState, victoryState;

  void SwitchState(SoldierBaseState* next);

  void Start() override;
  void Update() override;
  // Contacts go to the current state.
  void OnTriggerEnter(Collider* other) override;
  void OnCollisionEnter(const Collision& c) override;

  // Animation.
  void SetAnim(AnimationType animType);
  void ResetAllTriggerAnim();
  void Attack();

  // Jumps on the road: vertical tweens; the crowd moves the unit sideways.
  void Jump();
  // JumpUp settles this far above its landing height (the camera centre with it).
  static constexpr float kJumpUpRise = 0.4f;
  void JumpUp(float landingPosY);
  void JumpDown(float landingPosY);

  // Battle.
  void OnAttack();
  // A ranged unit's second shot, from the right hand, this long after the first.
  static constexpr float kSecondShotSeconds = 0.45f;
  void SecondAttack();
  void BeAttack(int damage);

  // Shared victory list of the crowd: units that celebrate together take
  // different animations until all eleven are used.
  static std::vector<int>& victoryAnimID();
  // Refills an empty list with the victory animations 7..17 in random order.
  static void RefillVictoryAnimIDs(std::vector<int>& list);

  // The field this unit fights on (the scene's arena).
  Battlefield* battlefield() const;

  // ---- runtime seams: the only places the unit touches animation,
  // navigation, physics and tweens -----------------------------------------
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void ResetEveryAnimatorTrigger();
  void SetColliderEnabled(bool on);
  void SetColliderTrigger(bool on);
  void SetBodyKinematic(bool on);
  void SetAgentSpeed(float speed);
  void StopAgent();
  void SetFollowTarget(Transform* target);
  // Walks toward `target` (its agent passed on, so navigation need not look it up).
  void FollowUnit(SoldierBase& target);
  // Moves the unit to `to` in `seconds` (linear), then runs `done`.
  void TweenMoveTo(Vec3 to, float seconds, std::function<void()> done = {});
  // A short turn toward `point` about the vertical axis.
  void TweenTurnToward(Vec3 point, float seconds);

  // Flies a pooled projectile straight to `to` in `seconds` (linear).
  void TweenProjectile(GameObject* shot, Vec3 to, float seconds);

  // Launches one projectile from `hand` toward the current target.
  void FireProjectile(Transform* hand);

  // Hit sparks go back to their pool after this long, so a long battle
  // reuses a few instead of growing one per hit.
  static constexpr float kHitEffectSeconds = 1.0f;

 private:
  TweenHandle turnTween_;
  // The unit's own agent and follow target, asked for every frame of a
  // fight; kept from when they are added, looked up again only if one is gone.
  friend void AttachUnitRuntime(SoldierBase& unit, const SoldierStats& stats);
  Ref<NavAgent> agent_;
  Ref<FollowTarget> follow_;
  NavAgent* Agent();
  FollowTarget* Follow();
  // The animator on the animEvent's object, asked for by every trigger (a
  // battle's first frame sets two or three on each unit): kept with the
  // receiver it was found beside, looked up again when either changes.
  mutable Ref<Animator> anim_;
  mutable Ref<SoldierAnimEvent> animFor_;
  Animator* Anim() const;
  void JumpY(float firstY, float firstSeconds, float secondY, float secondSeconds);
  Coroutine IEVictory();
  void LandProjectile();
};

class Soldier : public SoldierBase {
 public:
  bool isCapture = false;
};

}  // namespace cf
