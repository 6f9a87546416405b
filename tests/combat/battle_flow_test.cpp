// The battle as the runtime plays it: animation events land the blows,
// agents walk the melee units up, and a whole battle runs to its decision.
#include "combat/health_bar.h"
#include "combat/soldier_anim_event.h"
#include "core/game_events.h"
#include "level_fixture.h"
#include "platform/animation.h"
#include "platform/navigation.h"

namespace cf {
namespace {

class BattleFlowTest : public test::LevelTest {
 protected:
  // Seconds until `u`'s health drops below `below` (or -1 after `limit`).
  double TimeUntilHurt(SoldierBase* u, int below, double limit) {
    double t = 0;
    while (u->health >= below && t < limit) {
      Step();
      t += 1.0 / 60.0;
    }
    return u->health < below ? t : -1;
  }
};

TEST_F(BattleFlowTest, AMeleeUnitWalksUpStrikesAtOnceThenAfterItsSwingAndInterval) {
  SoldierBase* me = Unit(SoldierType::Melee, 1, false, {0, 0, 0});
  SoldierBase* dummy = Unit(SoldierType::Range, 10, true, {0, 0, -5});
  dummy->intervalAttack = 1000;  // stands and never shoots
  Arena* a = Field({me}, {dummy});
  a->StartBattle();
  int h0 = dummy->health;
  double first = TimeUntilHurt(dummy, h0, 10);
  ASSERT_GT(first, 0);
  EXPECT_LE(Distance(me->transform()->position(), dummy->transform()->position()), me->rangeAttack_Melee + 0.01f);
  EXPECT_EQ(dummy->health, h0 - me->damage);
  double second = TimeUntilHurt(dummy, dummy->health, 10);
  const AnimatorStateDef& attack =
      AnimatorControllers::Find("Soldier")->states[AnimatorControllers::Find("Soldier")->FindState("Attack")];
  EXPECT_NEAR(second, attack.length + me->intervalAttack, 0.05);
}

TEST_F(BattleFlowTest, ARangedUnitFiresItsFirstShotAfterItsInterval) {
  SoldierBase* me = Unit(SoldierType::Range, 1, false, {0, 0, 0});
  SoldierBase* dummy = Unit(SoldierType::Range, 10, true, {0, 0, -6});
  dummy->intervalAttack = 1000;
  Arena* a = Field({me}, {dummy});
  a->StartBattle();
  double first = TimeUntilHurt(dummy, dummy->health, 10);
  const auto& ctl = *AnimatorControllers::Find("Soldier");
  float hit = ctl.states[ctl.FindState("Attack")].length * 0.5f;
  EXPECT_NEAR(first, me->intervalAttack + hit + 6.0f / me->v_ProjectTile, 0.06);
  EXPECT_TRUE(ApproxEqual(me->transform()->position(), Vec3{0, 0, 0}, 0.01f));  // never walks
}

TEST_F(BattleFlowTest, AWholeBattleRunsToItsDecision) {
  Arena* a = Enter(4, {{0, 2, SoldierType::Melee, 3},
                       {1, 2, SoldierType::Melee, 3},
                       {2, 2, SoldierType::Range, 3},
                       {3, 2, SoldierType::Range, 2}});
  test::Heard<LevelEnded> ended;
  a->StartBattle();
  for (int i = 0; i < 60 * 90 && !lm->decided(); ++i) Step();
  ASSERT_TRUE(lm->decided());
  ASSERT_EQ(ended.count(), 1u);
  EXPECT_TRUE(ended.events[0].isWin);
  EXPECT_EQ(a->GetCurrentTotalEnemyHP(), 0);
  EXPECT_EQ(rec->soldiersSaveMatrix().size(), 4u);  // the army as it stood at Fight
  StepSeconds(0.5);
  for (auto& u : a->soldiersInArena) {
    if (u->isAlive) {
      EXPECT_EQ(u->stateE, SoldierState::victory);
    }
  }
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

using UnitAnimTest = test::LevelTest;

TEST_F(UnitAnimTest, TriggersOfTheStatesAndTheAttackEnd) {
  SoldierBase* u = Unit(SoldierType::Melee, 1, false, {});
  Step();
  Animator* anim = u->animEvent->GetComponent<Animator>();
  ASSERT_TRUE(anim && anim->controller());
  auto idleSet = [&] { return anim->GetTrigger("Idle") || anim->GetTrigger("Idle2") || anim->GetTrigger("Idle3"); };
  // Entering the state it is already in runs its entry again: a fresh idle trigger.
  u->SwitchState(u->mergeState.get());
  Step();
  EXPECT_FALSE(idleSet());
  u->SwitchState(u->mergeState.get());
  EXPECT_TRUE(idleSet());
  Step();
  // The end of a swing puts a living unit back to idle, a dead one not.
  u->animEvent->OnAttackEnd();
  EXPECT_TRUE(idleSet());
  Step();
  u->BeAttack(u->health);
  EXPECT_TRUE(anim->GetTrigger("Die"));
  Step();
  EXPECT_EQ(anim->stateName(), "Die");
  u->isAttackAnim = true;
  u->animEvent->OnAttackEnd();
  EXPECT_FALSE(idleSet());
  EXPECT_FALSE(u->isAttackAnim);
  Step();
  EXPECT_EQ(anim->stateName(), "Die");
}

}  // namespace
}  // namespace cf
