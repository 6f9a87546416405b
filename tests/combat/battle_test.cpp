#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "combat/health_bar.h"
#include "combat/opponent_grid.h"
#include "core/game_events.h"
#include "level_fixture.h"
#include "platform/random.h"

namespace cf {
namespace {

using BattleTest = test::LevelTest;
using test::Heard;

TEST_F(BattleTest, NearestLivingOpponentWithTiesToTheLaterOne) {
  SoldierBase* me = Unit(SoldierType::Melee, 1, false, {0, 0, 0});
  SoldierBase* a = Unit(SoldierType::Melee, 1, true, {3, 0, 0});
  SoldierBase* b = Unit(SoldierType::Melee, 1, true, {-3, 0, 0});
  SoldierBase* c = Unit(SoldierType::Melee, 1, true, {0, 0, 2});
  std::vector<Ref<SoldierBase>> list{a, b};
  EXPECT_EQ(SoldierBase_FightState::FindNearestOpponent(*me, list), b);
  list = {b, a};
  EXPECT_EQ(SoldierBase_FightState::FindNearestOpponent(*me, list), a);
  list = {a, c, b};
  EXPECT_EQ(SoldierBase_FightState::FindNearestOpponent(*me, list), c);
  c->isAlive = false;
  EXPECT_EQ(SoldierBase_FightState::FindNearestOpponent(*me, list), b);
  a->isAlive = b->isAlive = false;
  EXPECT_EQ(SoldierBase_FightState::FindNearestOpponent(*me, list), nullptr);
}

// The grid search must give the plain scan's answer for every searcher,
// wherever it stands, and whatever it is told to try first: exact ties on a
// lattice, searchers on cell edges, outside the grid and far from it, the
// fallen, a destroyed entry, a unit whose position is not a number, and
// hints that are dead, not in the list or merely near.
TEST_F(BattleTest, TheOpponentGridAnswersAsThePlainScanWhateverItIsHinted) {
  struct Layout {
    const char* what;
    std::function<Vec3(int)> place;
    int count;
  };
  const std::vector<Layout> layouts = {
      {"ranks on a lattice (ties)",
       [](int i) {
         return Vec3{-6.0f + 1.5f * float(i % 9), 0, -6.0f - 1.5f * float(i / 9)};
       },
       45},
      {"a wide scatter (big cells)",
       [](int i) {
         return Vec3{std::fmod(37.0f * float(i), 140.0f) - 70, float(i % 3) * 0.5f, std::fmod(11.0f * float(i), 23.0f)};
       },
       60},
      {"a clump and a straggler",
       [](int i) {
         return i == 0 ? Vec3{40, 0, 40} : Vec3{0.1f * float(i % 5), 0, 0.1f * float(i / 5)};
       },
       30},
      {"a narrow block before wide ranks (empty cells beside the block)",
       [](int i) {
         return i < 15 ? Vec3{2.0f * float(i % 5), 0, 2.0f * float(i / 5)}
                       : Vec3{-14.25f + 1.5f * float((i - 15) % 20), 0, 12.0f + 1.5f * float((i - 15) / 20)};
       },
       75},
      {"ranks far from the origin (coarse floats)",
       [](int i) {
         return Vec3{20000.0f + 1.5f * float(i % 9), 0, -20000.0f - 1.5f * float(i / 9)};
       },
       45},
  };
  GameObject* searcherObj = GameObject::Create("searcher");
  SoldierBase* searcher = searcherObj->AddComponent<SoldierBase>();
  GameObject* strangerObj = GameObject::Create("stranger");
  SoldierBase* stranger = strangerObj->AddComponent<SoldierBase>();
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    std::vector<Ref<SoldierBase>> list;
    for (int i = 0; i < l.count; ++i) {
      SoldierBase* u = GameObject::Create("opponent")->AddComponent<SoldierBase>();
      u->transform()->SetPosition(l.place(i));
      u->isAlive = i % 7 != 3;
      list.push_back(u);
    }
    list[5]->transform()->SetPosition({NAN, 0, 0});
    Destroy(list[8]->gameObject());
    Step();  // the destroyed one is gone; the grid is filed afresh for this frame
    std::vector<Vec3> searchers = {{0, 0, 0},   {-6, 0, -6},  {-5.25f, 0, -7.5f}, {3, 0, 3},
                                   {-60, 0, 5}, {200, 0, -3}, {1000, 0, 1000},    {NAN, 0, 0}};
    for (int k = 0; k < 20; ++k) searchers.push_back(l.place(k) + Vec3{0.75f, 0, -0.75f});
    // Next to a unit, by up to a few cells, as a battle's searchers stand.
    Random::InitState(7);
    for (int k = 0; k < 40; ++k)
      searchers.push_back(l.place(Random::Range(0, l.count)) +
                          Vec3{Random::Range(-9.0f, 9.0f), Random::Range(-1.0f, 1.0f), Random::Range(-9.0f, 9.0f)});
    std::vector<const SoldierBase*> hints = {nullptr, stranger, list[3].get(), list[1].get(), list[l.count - 1].get()};
    for (Vec3 at : searchers) {
      searcher->transform()->SetPosition(at);
      SoldierBase* scan = SoldierBase_FightState::FindNearestOpponent(*searcher, list);
      std::vector<const SoldierBase*> tried = hints;
      tried.push_back(scan);
      for (const SoldierBase* hint : tried)
        EXPECT_EQ(OpponentGrid::For(list).Nearest(list, at, hint), scan)
            << "searcher at " << at.x << "," << at.z << " hint " << (hint ? hint->gameObject()->name : "none");
    }
  }
}

// A bar skips a turn to the camera that would leave it as it is; after
// any change it must stand exactly as a plain SetRotation would set it.
TEST_F(BattleTest, AHealthBarFacesTheCameraAsAPlainWriteWouldAfterAnyChange) {
  GameObject* unit = GameObject::Create("unit");
  GameObject* other = GameObject::Create("other unit");
  GameObject* barObj = GameObject::Create("bar", unit->transform());
  HealthBar* bar = barObj->AddComponent<HealthBar>();
  Quat cam = Quat::Euler(35, 10, 0);
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"first write", [] {}},
      {"nothing changed", [] {}},
      {"the unit turned", [&] { unit->transform()->SetRotation(Quat::Euler(0, 40, 0)); }},
      {"the unit only moved",
       [&] {
         unit->transform()->SetPosition({3, 0, -2});
       }},
      {"the camera turned", [&] { cam = Quat::Euler(35, 12, 0); }},
      {"the bar was turned by someone else", [&] { barObj->transform()->SetLocalRotation(Quat::Euler(0, 90, 0)); }},
      {"the bar moved under another unit", [&] { barObj->transform()->SetParent(other->transform()); }},
      {"the new unit turned", [&] { other->transform()->SetRotation(Quat::Euler(0, -70, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    bar->Face(cam);
    // What Transform::SetRotation stores under this parent.
    const Quat want = (barObj->transform()->parent()->rotation().Inverse() * cam).Normalized();
    const Quat got = barObj->transform()->localRotation();
    EXPECT_EQ(std::memcmp(&got, &want, sizeof(Quat)), 0)
        << got.x << " " << got.y << " " << got.z << " " << got.w << " vs " << want.x << " " << want.y << " " << want.z
        << " " << want.w;
  }
}

TEST_F(BattleTest, ARangedAttackFiresTwoShotsThatEachDealDamage) {
  SoldierBase* shooter = Unit(SoldierType::Range, 3, false, {0, 0, 0});
  SoldierBase* target = Unit(SoldierType::Melee, 8, true, {0, 0, -6});
  shooter->damage = 20;
  Field({shooter}, {target});
  int before = target->health;
  shooter->targetAttack = target;
  shooter->OnAttack();  // the hit moment of the attack animation
  float flight = 6.0f / shooter->v_ProjectTile;
  StepSeconds(flight + 0.05);
  EXPECT_EQ(target->health, before - 20);
  EXPECT_EQ(EffectPlays(SoundEffect::AttackRange), 1);
  StepSeconds(0.45);
  EXPECT_EQ(target->health, before - 40);
  EXPECT_EQ(EffectPlays(SoundEffect::AttackRange), 2);
  // The projectile is pooled by level and back in its queue once it has flown.
  EXPECT_EQ(ObjectPooler::ins()->idleCount("Range_Lv3"), 6u);
}

TEST_F(BattleTest, AShotWhoseTargetDiedHitsTheShootersNewTargetOnArrival) {
  SoldierBase* shooter = Unit(SoldierType::Range, 1, false, {0, 0, 0});
  SoldierBase* first = Unit(SoldierType::Melee, 1, true, {0, 0, -4});
  SoldierBase* second = Unit(SoldierType::Melee, 1, true, {0, 0, -30});  // far beyond any reach
  shooter->intervalAttack = 1000;  // no attacks of its own: only the one shot below
  Arena* a = Field({shooter}, {first, second});
  shooter->SwitchState(shooter->fightState.get());
  Step();
  ASSERT_EQ(shooter->targetAttack.get(), first);
  SoldierBase* spare = Unit(SoldierType::Melee, 10, false, {0, 0, 1});
  a->soldiersInArena.push_back(spare);  // keeps the player's side alive
  Step();
  shooter->OnAttack();
  first->BeAttack(first->health);  // dies while the shot flies
  int before = second->health;
  StepSeconds(0.2);
  EXPECT_EQ(shooter->targetAttack.get(), second);
  StepSeconds(4.0 / shooter->v_ProjectTile);
  EXPECT_EQ(second->health, before - shooter->damage);
  // With nobody left, a landing shot damages no one.
  second->BeAttack(second->health);
  StepSeconds(1.0);
  EXPECT_EQ(shooter->targetAttack.get(), nullptr);
}

TEST_F(BattleTest, AKillingBlowHidesTheBarAndADeadUnitTakesNoMore) {
  SoldierBase* me = Unit(SoldierType::Melee, 1, false, {0, 0, 0});
  SoldierBase* other = Unit(SoldierType::Melee, 1, false, {1, 0, 0});
  SoldierBase* foe = Unit(SoldierType::Melee, 1, true, {0, 0, -1});
  Field({me, other}, {foe});
  foe->SwitchState(foe->fightState.get());
  foe->health = 10;
  foe->healthBar->maxValue = 10;
  foe->healthBar->value = 10;
  ASSERT_TRUE(foe->healthBar->gameObject()->activeSelf());
  foe->BeAttack(30);
  EXPECT_EQ(foe->health, 0);
  EXPECT_FALSE(foe->isAlive);
  EXPECT_EQ(foe->stateE, SoldierState::DieBattle);
  EXPECT_FALSE(foe->healthBar->gameObject()->activeSelf());
  foe->BeAttack(30);
  EXPECT_EQ(foe->health, 0);
  EXPECT_EQ(EffectPlays(SoundEffect::Death), 1);
  // Health bar arithmetic: never above the maximum; width follows value / maximum.
  HealthBar* bar = me->healthBarPlayer;
  bar->maxValue = 100;
  bar->value = 100;
  bar->maxScaleX = 2;
  bar->ChangeValue(-25);
  EXPECT_FLOAT_EQ(bar->main->localScale().x, 1.5f);
  bar->ChangeValue(500);
  EXPECT_FLOAT_EQ(bar->value, 100);
}

TEST_F(BattleTest, LastEnemyFallingWinsOnceAtTheEndOfTheFrame) {
  SoldierBase* me = Unit(SoldierType::Melee, 5, false, {0, 0, 0});
  SoldierBase* foe = Unit(SoldierType::Melee, 1, true, {0, 0, -1});
  Field({me}, {foe});
  Heard<LevelEnded> ended;
  me->targetAttack = foe;
  me->OnAttack();
  EXPECT_FALSE(foe->isAlive);
  EXPECT_FALSE(lm->decided());  // settled at the end of the frame
  Step();
  EXPECT_TRUE(lm->decided());
  EXPECT_EQ(me->stateE, SoldierState::victory);
  EXPECT_EQ(foe->stateE, SoldierState::DieBattle);
  ASSERT_EQ(ended.count(), 1u);
  const LevelEnded& e = ended.events[0];
  EXPECT_TRUE(e.isWin);
  EXPECT_EQ(e.allLevelWin, 1);
  EXPECT_EQ(e.retry, 0);
  EXPECT_EQ(e.duration, 0);
  EXPECT_EQ(e.totalSession, 0);
  EXPECT_FALSE(lm->agentSystemEnabled());
  // A shot still in flight that kills the winner afterwards does not turn the win into a loss.
  me->BeAttack(me->health);
  StepSeconds(3);
  EXPECT_EQ(ended.count(), 1u);
}

TEST_F(BattleTest, LastSoldierAndLastEnemyFallingFromOneExchangeLoses) {
  SoldierBase* me = Unit(SoldierType::Melee, 1, false, {0, 0, 0});
  SoldierBase* foe = Unit(SoldierType::Melee, 1, true, {0, 0, -1});
  Field({me}, {foe});
  me->health = foe->health = 10;
  Heard<LevelEnded> ended;
  me->targetAttack = foe;
  foe->targetAttack = me;
  me->OnAttack();   // kills the last enemy
  foe->OnAttack();  // whose swing was already landing: kills the last soldier
  Step();
  EXPECT_TRUE(lm->decided());
  ASSERT_EQ(ended.count(), 1u);
  EXPECT_FALSE(ended.events[0].isWin);
  EXPECT_EQ(ended.events[0].allLevelWin, 1);
  EXPECT_EQ(ended.events[0].retry, 0);
  // The dead enemy told to celebrate stays lying.
  EXPECT_EQ(foe->stateE, SoldierState::DieBattle);
  EXPECT_EQ(foe->victoryAnimPlayed, -1);
  StepSeconds(2.1);
  EXPECT_EQ(ended.count(), 1u);
}

TEST_F(BattleTest, ElevenWinnersCelebrateDifferentlyAndATwelfthStartsANewSet) {
  std::vector<SoldierBase*> mine;
  for (int i = 0; i < 12; ++i) mine.push_back(Unit(SoldierType::Melee, 1, false, {float(i), 0, 0}));
  SoldierBase* foe = Unit(SoldierType::Melee, 1, true, {0, 0, -1});
  Field(mine, {foe});
  foe->BeAttack(foe->health);
  StepSeconds(0.2);
  std::set<int> first;
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(mine[i]->stateE, SoldierState::victory);
    int v = mine[i]->victoryAnimPlayed;
    EXPECT_GE(v, int(AnimationType::Victory));
    EXPECT_LE(v, int(AnimationType::Victorycup));
    first.insert(v);
  }
  EXPECT_EQ(first.size(), 11u);
  EXPECT_GE(mine[11]->victoryAnimPlayed, int(AnimationType::Victory));
  EXPECT_EQ(SoldierBase::victoryAnimID().size(), 10u);  // the twelfth drew from a fresh set of eleven
  EXPECT_TRUE(Log::Contains("VictoryState"));
}

TEST_F(BattleTest, AnEmptyArmyLosesAtFightInsteadOfWaitingForever) {
  Arena* a = Enter(1);
  ASSERT_TRUE(a->soldiersInArena.empty());
  Heard<LevelEnded> ended;
  a->StartBattle();
  Step();
  EXPECT_TRUE(lm->decided());
  ASSERT_EQ(ended.count(), 1u);
  EXPECT_FALSE(ended.events[0].isWin);
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

using JumpTest = test::LevelTest;

TEST_F(JumpTest, JumpsRiseAndLandAndMoveTheCameraCentre) {
  std::vector<float> camera;
  Subscription listen =
      world->events().Subscribe<CrowdJumpHeight>([&](const CrowdJumpHeight& e) { camera.push_back(e.y); });
  struct Case {
    const char* name;
    float startY;
    void (*jump)(SoldierBase&);
    float peakAt, peakY, endAt, endY;
    std::vector<float> camera;
  } cases[] = {
      {"jump", 1.0f, [](SoldierBase& s) { s.Jump(); }, 0.4f, 4.0f, 1.0f, 1.0f, {}},
      {"up", 0.0f, [](SoldierBase& s) { s.JumpUp(5); }, 0.5f, 8.0f, 0.7f, 5.4f, {5.4f}},
      {"down", 5.4f, [](SoldierBase& s) { s.JumpDown(0); }, 0.2f, 8.4f, 0.7f, 0.0f, {0.0f}},
  };
  for (const Case& c : cases) {
    camera.clear();
    SoldierBase* u = Unit(SoldierType::Melee, 1, false, {2, c.startY, 3});
    c.jump(*u);
    EXPECT_EQ(camera, c.camera) << c.name;
    StepSeconds(c.peakAt + 0.001);
    EXPECT_NEAR(u->transform()->position().y, c.peakY, 0.15f) << c.name;
    StepSeconds(c.endAt - c.peakAt + 0.05);
    EXPECT_NEAR(u->transform()->position().y, c.endY, 1e-3f) << c.name;
    EXPECT_NEAR(u->transform()->position().x, 2.0f, 1e-4f) << c.name;
  }
}

}  // namespace
}  // namespace cf
