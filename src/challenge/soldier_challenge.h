// Soldier_challenge: one of the player's soldiers standing on a frontline
// slot and shooting down the lanes. It never walks.
//
// A small state machine (idle, find-enemy, attack, win; exit-switch-enter):
// find-enemy looks for a target once a second and its first search is on
// the first frame; attack leaves the shots to the two events of its attack
// animation, one shot from each muzzle a cycle, at the pace of the
// animation's speed parameter. Each main shot books its damage at once on
// the target's predicted health (Bullet::Setup), so other shooters stop
// aiming at an enemy already sure to die.
//
// The search prefers the shooter's own and neighbouring lanes unless that
// enemy is more than 15 units farther than the closest one, or the closest
// one is already past z = 0 near the wall. Turning to a target takes the
// side the target stands on relative to the shooter (not to the middle of
// the field, which turned off-centre shooters away from their targets).
#pragma once

#include <memory>

#include "challenge/challenge_types.h"
#include "combat/soldier_types.h"
#include "platform/animation.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace cf {

class Animator;
class Bullet;
class Enemy;
class Soldier_challenge;

class Soldier_idleState : public IState<Soldier_challenge> {
 public:
  void OnEnter(Soldier_challenge& s) override;
};
class Soldier_findEnemyState : public IState<Soldier_challenge> {
 public:
  float timeCount = 2;
  void OnEnter(Soldier_challenge& s) override;
  void OnExecute(Soldier_challenge& s) override;
};
class Soldier_AttackState : public IState<Soldier_challenge> {
 public:
  void OnEnter(Soldier_challenge& s) override;
};
class Soldier_winState : public IState<Soldier_challenge> {
 public:
  void OnEnter(Soldier_challenge& s) override;
};

class Soldier_challenge : public Component {
 public:
  Soldier_challenge();
  ~Soldier_challenge() override;

  int id = 0;  // kind: level - 1
  Ref<Bullet> bullet;
  int damage = 1;
  int laneIndex = 0;
  bool canDoubleShot = false;
  SoldierType soldierType = SoldierType::Melee;
  Ref<Transform> leftPoint, rightPoint;
  Ref<GameObject> fx_PowerUp;
  Ref<Animator> animator;
  IState<Soldier_challenge>* currentState = nullptr;
  std::unique_ptr<Soldier_AttackState> soldier_AttackState;
  std::unique_ptr<Soldier_findEnemyState> soldier_findEnemyState;
  std::unique_ptr<Soldier_idleState> soldier_idleState;
  std::unique_ptr<Soldier_winState> soldier_winState;
  Anim currentAnim = Anim::die;
  float minDis = 0, dis = 0;
  Ref<Enemy> closestEnemy;
  float minDis2 = 0;
  Ref<Enemy> closestEnemy2;
  TweenHandle turnTween;

  void Start() override;
  void Update() override;

  void ChangeState(IState<Soldier_challenge>* state);
  void ChangeAnim(Anim anim);
  void SetAtkSpeed();
  bool FindClosestEnemy();
  void FindFollowLine(int line);
  void LookAtEnemy();
  // One shot: a main shot (canDouble) from a muzzle (-1 right, 1 left), or
  // the extra shot of a double shot.
  void Attack(bool canDouble, int leftOrRight);
  // The extra shot of a double shot; true when it found nobody in another
  // lane and flies at the main target, aimed to the right of it.
  bool ExtraShot(Enemy* target);
  // The damage of one shot and whether it is critical.
  float ShotDamage(bool& crit) const;

  bool inAttack() const;
  bool inFindEnemy() const;
  bool inIdle() const;

 private:
  bool activated_ = false;
};

// Receives the attack animation's events on the shooter's body.
class AttackEventAnim_soldier : public Component, public AnimationEventReceiver {
 public:
  Ref<Soldier_challenge> soldier;
  void Awake() override;
};

}  // namespace cf
