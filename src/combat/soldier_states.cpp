/*
 * Holds what a unit does on entering each state and, for fighting and celebrating, on each frame.
 * The fight state picks a target, turns to it, then walks or starts a swing; it deals no damage
 * itself, as the swing's animation event calls SoldierBase::OnAttack, which reads the targetAttack
 * stored here. Death arrives from BeAttack, which switches to the dying state, and that state
 * publishes UnitFell.
 */
#include "combat/soldier_states.h"

#include "combat/battlefield.h"
#include "combat/board_pick.h"
#include "combat/health_bar.h"
#include "combat/opponent_grid.h"
#include "core/game_events.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/time.h"
#include "presentation/fallen_body.h"
#include "presentation/object_pooler.h"

namespace cf {

void SoldierBase_NormalState::EnterState(SoldierBase& s) {
  // The reset has to come before SetAnim: it clears every trigger, including one just set.
  s.ResetAllTriggerAnim();
  s.SetAnim(AnimationType::Idle);
  s.stateE = SoldierState::Normal;
  // A road soldier not yet taken into the crowd stands unarmed.
  if (auto* soldier = dynamic_cast<Soldier*>(&s); soldier && !soldier->isCapture && s.obj_weapon)
    s.obj_weapon->SetActive(false);
}

void SoldierBase_MergeState::EnterState(SoldierBase& s) {
  s.stateE = SoldierState::Merge;
  SetBoardPickEnabled(s, true);  // off while it ran the road
  s.SetColliderEnabled(false);
  s.ResetAllTriggerAnim();
  s.SetAnim(AnimationType::Idle);
}

void SoldierBase_FightState::EnterState(SoldierBase& s) {
  s.stateE = SoldierState::Fight;
  s.healthBar = s.isEnemy ? s.healthBarEnemy : s.healthBarPlayer;
  if (HealthBar* bar = s.healthBar) {
    bar->gameObject()->SetActive(true);
    // The bar's full length is the health the unit has on entry, not a figure from the table.
    bar->maxValue = float(s.health);
    bar->value = float(s.health);
    bar->ChangeValue(0);
  }
}

SoldierBase* SoldierBase_FightState::FindNearestOpponent(const SoldierBase& soldierCheck,
                                                         const std::vector<Ref<SoldierBase>>& Opponents) {
  // Also the search limit: an opponent farther away than this is not found.
  float best = 99999.0f;
  SoldierBase* choice = nullptr;
  Vec3 me = soldierCheck.transform()->position();
  for (const Ref<SoldierBase>& r : Opponents) {
    SoldierBase* o = r.get();
    if (!o) continue;
    float d = Distance(o->transform()->position(), me);
    // `<=` lets the later of two equally near opponents win, the tie rule OpponentGrid has to
    // reproduce.
    if (d <= best && o->isAlive) {
      best = d;
      choice = o;
    }
  }
  return choice;
}

void SoldierBase_FightState::UpdateState(SoldierBase& s) {
  Battlefield* field = s.battlefield();
  if (!field) return;
  if (HealthBar* bar = s.healthBar)
    if (Camera* cam = field->BattleCamera()) bar->Face(cam->transform()->rotation());
  const auto& opponents = field->OpponentsOf(s.isEnemy);
  SoldierBase* target =
      OpponentGrid::For(opponents).Nearest(opponents, s.transform()->position(), s.targetAttack.get());
  // Stored even when null, so an attack event that arrives with no opponent left finds no target
  // and returns.
  s.targetAttack = target;
  if (!target) return;
  float dt = Time::deltaTime();
  Vec3 targetPos = target->transform()->position();
  s.TweenTurnToward(targetPos, 5 * dt);
  if (s.type == SoldierType::Melee) {
    float d = Distance(s.transform()->position(), targetPos);
    if (d <= s.rangeAttack_Melee) {
      s.SetAgentSpeed(0);
      if (s.currentTimeAttack >= s.intervalAttack) {
        s.ResetAllTriggerAnim();
        s.SetTrigger("Attack");
        s.isAttackAnim = true;
        // Lets the run animation be triggered again if the target moves out of reach; the flag
        // keeps it to one trigger per walk.
        isPlayAnimRun = false;
        s.currentTimeAttack = 0;
      }
      // The wait counts only between swings, since OnAttackEnd clears both the flag and the timer.
      // With an interval of 0.75 and frames of 0.25, three updates fill the timer and the fourth
      // strikes.
      if (!s.isAttackAnim) s.currentTimeAttack += dt;
    } else {
      if (!isPlayAnimRun) {
        s.ResetAllTriggerAnim();
        s.SetAnim(AnimationType::Run);
        isPlayAnimRun = true;
      }
      s.SetAgentSpeed(1.5f);
      s.FollowUnit(*target);
      s.isAttackAnim = false;
      s.currentTimeAttack = s.intervalAttack;  // strike as soon as it arrives
    }
    return;
  }
  // Ranged units shoot at whatever target was found, with no reach check and no walking.
  if (s.currentTimeAttack >= s.intervalAttack) {
    s.ResetAllTriggerAnim();
    s.SetTrigger("Attack");
    s.isAttackAnim = true;
    s.currentTimeAttack = 0;
  } else if (!s.isAttackAnim) {
    s.currentTimeAttack += dt;
  }
}

// BeAttack has already cleared isAlive, so searches skip this unit. Stopping the agent and
// dropping the follow target keep the body from chasing on, and UnitFell goes out last, once the
// unit is at rest.
void SoldierBase_DieBattleState::EnterState(SoldierBase& s) {
  s.stateE = SoldierState::DieBattle;
  if (s.healthBar) s.healthBar->gameObject()->SetActive(false);
  s.ResetAllTriggerAnim();
  s.SetAnim(AnimationType::Die);
  s.SetBodyKinematic(true);
  s.StopAgent();
  s.SetFollowTarget(nullptr);
  // A puff where the unit falls, so a death reads in the crowd of a battle.
  if (ObjectPooler* pool = ObjectPooler::instanceOrNull())
    pool->SpawnFromPool("DieOnRoad", s.transform()->position() + Vec3{0, 0.4f, 0}, {}, SoldierBase::kHitEffectSeconds);
  SinkFallenModel(s.gameObject());
  Publish(UnitFell{});
}

void SoldierBase_LockState::EnterState(SoldierBase& s) {
  s.stateE = SoldierState::Lock;
  SetBoardPickEnabled(s, true);
  s.ResetAllTriggerAnim();
  s.SetAnim(AnimationType::Idle);
}

void SoldierBase_VictoryState::EnterState(SoldierBase& s) {
  // SwitchState has made this state current before the entry runs, so a dead unit still gets
  // updates here; UpdateState needs the same check.
  if (!s.isAlive) return;
  if (s.healthBar) s.healthBar->gameObject()->SetActive(false);
  s.stateE = SoldierState::victory;
  s.ResetAllTriggerAnim();
  s.SetAnim(AnimationType::Victory);
  s.transform()->SetEulerAngles({0, 0, 0});
  Log::Info("VictoryState");
}

void SoldierBase_VictoryState::UpdateState(SoldierBase& s) {
  if (!s.isAlive) return;
  Quat goal = Quat::Euler(0, 180, 0);
  // Covers a share of the remaining turn each frame, so it slows towards the end: at 0.02 s a
  // frame the share is 0.1, leaving 162 of 180 degrees, then 145.8.
  s.transform()->SetRotation(Quat::Slerp(s.transform()->rotation(), goal, 5 * Time::deltaTime()));
}

}  // namespace cf
