// Enemy: one normal enemy or boss of the wave-defence mode.
//
// Four states (idle, move, attack, die): a spawned enemy walks down its lane
// to striking distance of the wall (3 units, a boss 5, a ranged boss 20) and
// attacks until it dies; there is no way back from attack to move. A
// summoned copy stands while it rises out of the ground and then walks.
//
// Health is kept twice: `health` is what the enemy has, `fakeHealth` what it
// will have once every projectile already fired at it lands. Bosses react
// to the predicted value when a shot is booked: the summoner calls up copies
// at 95/65/35/5 %, at most one summon per shot; the healer heals at 60 %
// and in a second phase at 30 %.
//
// The die state does the bookkeeping of a kill: experience, gold, a chest
// carrier's chest, and the end of the stage when the last enemy of it dies.
// The body stays 2 s before it goes back to its pool; `life` counts its
// lives so a projectile fired at a former life does not hit the next one.
//
// Choices the data leaves open: a rising copy and its summoner take hits as
// usual (`isImmortal` is only a mark), since a unit that ignores hits with
// nothing on screen to say so reads as a bug to a player.
#pragma once

#include <array>
#include <memory>

#include "challenge/challenge_types.h"
#include "platform/animation.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace cf {

class Animator;
class Enemy;
class EnemyBullet;
class WorldBar;
class ParticleEmitter;

class Enemy_idleState : public IState<Enemy> {
 public:
  void OnEnter(Enemy& e) override;
};
class Enemy_moveState : public IState<Enemy> {
 public:
  float rangeAtk = 3;
  void OnEnter(Enemy& e) override;
  void OnExecute(Enemy& e) override;
};
class Enemy_AttackState : public IState<Enemy> {
 public:
  void OnEnter(Enemy& e) override;
};
class Enemy_dieState : public IState<Enemy> {
 public:
  void OnEnter(Enemy& e) override;
};

class Enemy : public Component {
 public:
  Enemy();
  ~Enemy() override;

  Ref<Animator> animator;
  IState<Enemy>* currentState = nullptr;
  std::unique_ptr<Enemy_AttackState> enemy_AttackState;
  std::unique_ptr<Enemy_dieState> enemy_dieState;
  std::unique_ptr<Enemy_idleState> enemy_idleState;
  std::unique_ptr<Enemy_moveState> enemy_moveState;
  Anim currentAnim = Anim::die;
  Ref<Transform> healthBar;
  Ref<GameObject> obj_healthBar;
  Ref<WorldBar> healthBarView;
  Ref<GameObject> obj_vfxSpecial;
  Ref<ParticleEmitter> hoiMauFX;
  int id = 0;  // EnemyType of a normal enemy
  float damage = 0;
  int maxHealth = 1;
  float fakeHealth = 1;
  float health = 1;
  HasSpecial hasSpecial = HasSpecial::none;
  bool isBoss = false;
  int laneIndex = 0;
  bool isDie = false;
  float totalDamageReceived = 0;
  int coinCountReceived = 0;
  float speedRun = 4;
  bool isActiveSkill = false;
  int countActiveSkill = 4;
  int countHealing = 0;
  bool isBigBoss = false;
  BossId bossId = BossId::none;
  std::array<bool, 4> checkActive_zombie{};
  std::array<int, 4> activeSkillHealth_zombie{95, 65, 35, 5};
  int indexActive = -1;
  bool isImmortal = false;
  bool isSummon = false;
  bool bossHitSpaceStone = false;
  // Template values of a normal enemy (a pooled one keeps its last life's otherwise).
  int baseMaxHealth = 1;
  float baseDamage = 1;
  uint32_t life = 0;
  TweenHandle barTween;

  void Setup(int laneIndex);
  void Update() override;
  void ChangeState(IState<Enemy>* state);
  void ChangeAnim(Anim anim);
  void ResetAllTriggers();
  void GetHit(float damage, bool canDamege, bool isSpaceStone);
  bool CheckBossZombie();
  void Healing(int health);
  void Attack();
  // The reactions of a boss to a booked shot: summoning, then healing.
  void ReactToBookedShot();
  void SetAnimSpeed(float s);

  StateEnemy stateName() const;
  bool ranged() const { return bossId == BossId::banXa1 || bossId == BossId::banXa2; }

 private:
  void Summon();
  void PlaceCopy(Enemy& copy, float dx, float z);
  void ShowBar(float seconds);
};

// Receives the attack animation's events of an enemy.
class Enemy_AttackEventAnim : public Component, public AnimationEventReceiver {
 public:
  Ref<Transform> caRotParent;
  Ref<EnemyBullet> caRot;  // ranged bosses only
  Ref<Enemy> enemy;
  void Awake() override;
  void OnAttack();
  void StartAttack();
  void Shoot();
  void OnAttackEnd() {}
};

}  // namespace cf
