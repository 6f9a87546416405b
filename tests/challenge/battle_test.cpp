// The battle's rules: the frontline, the spawner's picks and waits, the
// chest rule, dragging shooters, and the loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "challenge_fixture.h"

namespace cf::test {
namespace {

using namespace challenge_rules;

// Each army entry is column, row, type and level, seven for five slots. A soldier's id counts
// levels from 0, so id + 1 is compared with the level given here. Slots run from the highest level
// down, which leaves out the levels 2 and 1. The two level 7 soldiers also pin the order within a
// tie: the Range one of row 0 stands before the Melee one of row 1.
TEST_F(ChallengeTest, StrongestSoldiersFillTheFrontlineInOrder) {
  Build({{0, 0, SoldierType::Melee, 2},
         {1, 0, SoldierType::Range, 5},
         {2, 0, SoldierType::Melee, 1},
         {3, 0, SoldierType::Range, 7},
         {4, 0, SoldierType::Melee, 3},
         {0, 1, SoldierType::Melee, 7},
         {1, 1, SoldierType::Range, 4}});
  std::vector<std::pair<int, SoldierType>> got;
  for (auto& s : m->frontline) got.push_back({s->soldier->id + 1, s->soldier->soldierType});
  const std::vector<std::pair<int, SoldierType>> want = {{7, SoldierType::Range},
                                                         {7, SoldierType::Melee},
                                                         {5, SoldierType::Range},
                                                         {4, SoldierType::Range},
                                                         {3, SoldierType::Melee}};
  EXPECT_EQ(got, want) << "two of the seven stay out, the weakest";
  // A soldier's lane must match its slot number.
  for (std::size_t i = 0; i < m->frontline.size(); ++i) EXPECT_EQ(m->frontline[i]->soldier->laneIndex, int(i));
}

TEST_F(ChallengeTest, AnEmptyArmyLeavesEverySlotEmpty) {
  Build();
  for (auto& s : m->frontline) EXPECT_FALSE(s->soldier);
}

// Below six remaining, the pick is even: for 5 the last third is indices 3 and 4, so 2/5. From the
// larger counts half the picks are taken from the last third and the other half evenly from all,
// so 0.5 + 0.5 / 3, about 0.67. With 6000 draws the tolerance of 0.03 is several times the random
// spread.
TEST(ChallengeRules, EnemyPickBelowAndAboveSixRemaining) {
  Random::InitState(3);
  struct Case {
    int c;
    double lastThirdShare;  // expected share of picks from [2c/3, c)
  } cases[] = {{5, 2.0 / 5.0}, {9, 0.5 + 0.5 / 3.0}, {12, 0.5 + 0.5 / 3.0}};
  for (const Case& k : cases) {
    std::vector<int> hits(std::size_t(k.c), 0);
    const int n = 6000;
    for (int i = 0; i < n; ++i) ++hits[std::size_t(PickEnemyIndex(k.c))];
    int last = 0;
    // Integer division sets where the last third starts: 3 for 5, 6 for 9, 8 for 12.
    for (int i = 2 * k.c / 3; i < k.c; ++i) last += hits[std::size_t(i)];
    EXPECT_NEAR(double(last) / n, k.lastThirdShare, 0.03) << "c=" << k.c;
    for (int h : hits) EXPECT_GT(h, 0) << "c=" << k.c << ": every index can come";
  }
}

TEST(ChallengeRules, ALaneNeverRepeatsEitherOfTheLastTwo) {
  Random::InitState(5);
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    // Made anew each round because PickLane rewrites the history it is given: the oldest entry
    // drops out and the new lane is appended. Lane 0 is the oldest here, so it may come again,
    // while 3 and 1 may not.
    std::vector<int> old = {0, 3, 1};
    const int lane = PickLane(old);
    seen.insert(lane);
    EXPECT_EQ(old, (std::vector<int>{3, 1, lane}));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 2, 4}));
  std::vector<int> old;
  // -1 is no lane, so the first two draws from an empty history pass the checks below.
  int prev1 = -1, prev2 = -1;
  for (int i = 0; i < 300; ++i) {
    const int lane = PickLane(old);
    EXPECT_NE(lane, prev1);
    EXPECT_NE(lane, prev2);
    prev2 = prev1, prev1 = lane;
  }
}

TEST_F(ChallengeTest, BigBossWalksTheMiddleLaneAndMiniBossesLanesOneToThree) {
  Build({}, {OneWave(30)});
  // With the manager's coroutines stopped, the bosses checked here come from the direct calls
  // below, and the wave values set by hand stay in place.
  m->StopAllCoroutines();
  m->currentWave.boss = BossId::tank;
  m->currentWave.bossHealth = 500;
  m->currentWave.bossSpeed = 1;
  for (int i = 0; i < 20; ++i) {
    Enemy* e = m->SpawnOneEnemy(BossId::tank, false, true);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->laneIndex, 2);
    EXPECT_EQ(e->maxHealth, 500);
  }
  // Mini bosses must also change lane from one to the next, which the big boss, always in lane 2,
  // does not.
  int last = -1;
  m->currentWave.miniBossHealth = 100;
  m->currentWave.miniBossSpeed = 1;
  for (int i = 0; i < 30; ++i) {
    Enemy* e = m->SpawnOneEnemy(BossId::hoiMau, false, false);
    ASSERT_TRUE(e);
    EXPECT_GE(e->laneIndex, 1);
    EXPECT_LE(e->laneIndex, 3);
    EXPECT_NE(e->laneIndex, last);
    last = e->laneIndex;
  }
}

// The next wave comes 2 s (at game speed) after more than 70 % of this one died.
TEST_F(ChallengeTest, SeventyPercentDeadReleasesTheNextWave) {
  for (float speed : {1.0f, 1.3f}) {
    // The framework has already run SetUp once and will run TearDown at the end, so this order
    // keeps the pairs balanced and gives each speed a fresh battle.
    TearDown();
    SetUp();
    ChallengeSave().speedGame = speed;
    Build({}, {OneWave(10, 0.05f)});
    ASSERT_TRUE(world);
    for (int i = 0; i < 120 && m->countSpawnedThisWave < 10; ++i) Step();
    ASSERT_EQ(m->countSpawnedThisWave, 10);
    for (int i = 0; i < 7; ++i) KillOne();
    // Longer than the 2 s release delay, so a wave released at exactly 70 % would show here.
    StepSeconds(3);
    EXPECT_EQ(m->waveIndex, 0) << "seven of ten is not more than 70 %";
    KillOne();
    int frames = 0;
    while (m->waveIndex == 0 && frames < 600) Step(), ++frames;
    // At speed 1.3 the wait is 2 / 1.3, about 1.54 s or 92 frames; the check allows 2.5 frames
    // either way.
    EXPECT_NEAR(frames / 60.0, 2.0 / speed, 2.5 / 60.0) << "speed " << speed;
  }
}

TEST_F(ChallengeTest, SnowSlowsTheBatchesByItsFactor) {
  auto batchesIn = [&](float slow, double seconds) {
    Build({}, {OneWave(40, 1.0f)});
    SnowBoosterManager::ins()->slowDown_multi = slow;
    // Starts at 1 because the first batch is out before the count begins. At one batch a second,
    // 4.5 s then adds four more, and the half second left over keeps frame rounding from changing
    // the total.
    int batches = 1, last = m->countSpawnedThisWave;
    for (int i = 0; i < int(seconds * 60); ++i) {
      Step();
      if (m->countSpawnedThisWave != last) ++batches, last = m->countSpawnedThisWave;
    }
    return batches;
  };
  EXPECT_EQ(batchesIn(1.0f, 4.5), 5);
  TearDown();
  SetUp();
  EXPECT_EQ(batchesIn(0.5f, 4.5), 3) << "a batch every 2 s under snow";
}

TEST_F(ChallengeTest, ReleasingADraggedShooterSwapsReturnsOrMoves) {
  Build({{0, 0, SoldierType::Melee, 3}, {1, 0, SoldierType::Range, 2}, {2, 0, SoldierType::Melee, 1}});
  Spot* s0 = m->frontline[0].get();
  Spot* s1 = m->frontline[1].get();
  Spot* s3 = m->frontline[3].get();
  Soldier_challenge* a = s0->soldier.get();
  Soldier_challenge* b = s1->soldier.get();
  // Sets what a drag in progress would have set, with the shooter idle and moved away from its
  // slot, then lets DropSelected decide. The move is what gives the position check after a return
  // its meaning.
  auto drag = [&](Spot* from, Spot* to) {
    m->selectedSpot = from;
    m->selectedSoldier = from->soldier.get();
    from->soldier->ChangeState(from->soldier->soldier_idleState.get());
    from->soldier->transform()->SetPosition({0, 3, 5});
    m->DropSelected(to);
  };
  drag(s0, s1);  // onto an occupied slot: the two swap
  EXPECT_EQ(s0->soldier.get(), b);
  EXPECT_EQ(s1->soldier.get(), a);
  EXPECT_EQ(a->laneIndex, 1);
  EXPECT_EQ(b->laneIndex, 0);
  drag(s1, nullptr);  // off the slots: back home
  EXPECT_EQ(s1->soldier.get(), a);
  EXPECT_TRUE(ApproxEqual(a->transform()->position(), s1->transform()->position()));
  drag(s1, s1);  // onto itself
  EXPECT_EQ(s1->soldier.get(), a);
  drag(s1, s3);  // onto an empty slot: it moves
  EXPECT_FALSE(s1->soldier);
  EXPECT_EQ(s3->soldier.get(), a);
  EXPECT_EQ(a->laneIndex, 3);
  // The drag left its shooter idle, so the drop itself has to set it searching again.
  for (Soldier_challenge* s : {a, b}) EXPECT_TRUE(s->inFindEnemy()) << "both shoot again at once";
}

// A stage whose chests sit in waves 1 and 2 of 10 enemies each.
LevelData_challenge ChestStage(std::vector<TypeGift> kinds) {
  LevelData_challenge l = ChallengeTest::OneWave(10, 0.05f);
  // Waves are numbered from 1 here, while waveIndex counts from 0.
  l.giftConfig = {{1, kinds}, {2, kinds}};
  return l;
}

TEST_F(ChallengeTest, ChestRuleSkipsHeldGiftsAndWraps) {
  GameSave& s = ChallengeSave();
  s.snowBoosterAmount = 1;
  s.spaceStoneAmount = 1;  // both held, the gold offer not pending: some gift is still lacking
  Build({}, {ChestStage({TypeGift::snow, TypeGift::spaceStone})});
  for (int i = 0; i < 120 && m->countSpawnedThisWave < 10; ++i) Step();
  EXPECT_EQ(m->giftIndex, 1) << "wave 1's chest is skipped, the next one is due";
  for (auto& lane : m->matrixEnemy)
    for (auto& e : lane) EXPECT_NE(e->hasSpecial, HasSpecial::chest);
  for (int i = 0; i < 10; ++i) KillOne();
  // Both conditions are needed: until the second wave starts, countSpawnedThisWave still reads 10
  // from the first.
  for (int i = 0; i < 600 && (m->waveIndex < 1 || m->countSpawnedThisWave < 10); ++i) Step();
  EXPECT_EQ(m->giftIndex, 0) << "skipping the last one wraps to the first";
}

TEST_F(ChallengeTest, NoChestWhileEveryGiftIsHeldOrOffered) {
  GameSave& s = ChallengeSave();
  s.snowBoosterAmount = 1;
  s.spaceStoneAmount = 1;
  s.offeringMoney = true;
  Build({}, {ChestStage({TypeGift::gold, TypeGift::snow})});
  s.offeringMoney = true;  // the gift manager's start clears the offers
  for (int i = 0; i < 120 && m->countSpawnedThisWave < 10; ++i) Step();
  // Unlike a skipped chest, which moves giftIndex on, this one stays due.
  EXPECT_EQ(m->giftIndex, 0);
  for (auto& lane : m->matrixEnemy)
    for (auto& e : lane) EXPECT_NE(e->hasSpecial, HasSpecial::chest);
}

TEST_F(ChallengeTest, AChestGoesToOneEnemyWhenAGiftIsLacking) {
  Build({}, {ChestStage({TypeGift::snow})});
  for (int i = 0; i < 120 && m->countSpawnedThisWave < 10; ++i) Step();
  int carriers = 0;
  for (auto& lane : m->matrixEnemy)
    for (auto& e : lane) carriers += e->hasSpecial == HasSpecial::chest;
  EXPECT_EQ(carriers, 1);
}

TEST_F(ChallengeTest, TheWallShowsZeroAndLosesTheBattle) {
  Build({{0, 0, SoldierType::Melee, 3}}, {OneWave(3)});
  Wall* w = m->wall.get();
  // The hit of 45 exceeds the 30 left, so the text has to stop at 0 instead of showing -15.
  w->maxHealth = w->health = 30;
  w->GetHit(45, 0);
  EXPECT_EQ(w->txt_wallHealth->text, "0/30");
  EXPECT_TRUE(w->isDie);
  EXPECT_TRUE(m->isLoseGame);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
  EXPECT_TRUE(m->frontline[0]->soldier->inIdle());
  const int spawned = m->countSpawnedThisWave;
  StepSeconds(1.1);
  // The loss plays in two steps: slow motion at 0.3 first, then a full stop.
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(m->countSpawnedThisWave, spawned) << "the spawner stopped";
  w->GetHit(10, 0);
  EXPECT_EQ(w->txt_wallHealth->text, "0/30") << "a fallen wall takes no more hits";
}

}  // namespace
}  // namespace cf::test
