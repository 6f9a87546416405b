// The units: bosses reacting to booked shots, predicted health, and the
// content loader's draw-window check.
#include <gtest/gtest.h>

#include "challenge/bullet.h"
#include "challenge/challenge_content.h"
#include "challenge_fixture.h"
#include "core/content_report.h"

namespace cf::test {
namespace {

// What one booked shot leaves of a healer's predicted health (of 1000).
TEST_F(ChallengeTest, HealerHealsTwiceOnADeepDropAndOnceOnAShallowOne) {
  Build({}, {OneWave(1)});
  m->StopAllCoroutines();
  // Each case spawns a boss with 1000 health. A drop of 900 leaves 100 and must end at 400, two
  // heals of 150; drops of 800 and 450 gain 150 once, 200 to 350 and 550 to 700; a drop of 300
  // stays at 700.
  struct Case {
    float drop, after;
  } cases[] = {{900, 400}, {800, 350}, {450, 700}, {300, 700}};
  for (const Case& c : cases) {
    Enemy* e = Boss(BossId::hoiMau, 1000, 2, 20);
    ASSERT_TRUE(e);
    // Lowering only the predicted health imitates a shot still in flight; real health is
    // untouched.
    e->fakeHealth -= c.drop;
    e->ReactToBookedShot();
    EXPECT_FLOAT_EQ(e->fakeHealth, c.after) << "drop " << c.drop;
    // The huge hit clears this boss away before the next case puts another on the same spot.
    e->GetHit(1e9f, true, false);
  }
}

TEST_F(ChallengeTest, SummonerFarFromTheWallFillsItsOwnAndANeighbouringLane) {
  Build({}, {OneWave(1)});
  Quiet();
  // Read before the boss spawns, so the five added later are the boss itself and its four copies,
  // two in lane 2 and two in lane 1.
  const int must = m->allMustToKill;
  Enemy* e = Boss(BossId::trieuHoi, 1000, 2, 20);
  e->fakeHealth -= 60;  // 94 %: the first threshold
  e->ReactToBookedShot();
  EXPECT_EQ(InLane(2), 3) << "the summoner and two copies";
  EXPECT_EQ(InLane(1), 2);
  EXPECT_EQ(InLane(0) + InLane(3) + InLane(4), 0);
  EXPECT_EQ(m->allMustToKill, must + 5);
  for (auto& c : m->matrixEnemy[1]) {
    EXPECT_TRUE(c->isSummon);
    EXPECT_EQ(c->maxHealth, 30);
    EXPECT_LT(c->transform()->position().z, 20.0f) << "in front of the boss";
  }
}

TEST_F(ChallengeTest, SummonerNearTheWallFillsEveryOtherLane) {
  Build({}, {OneWave(1)});
  Quiet();
  // The drop is the same 60 as for the boss at z 20, but from z -5 the copies go one to each other
  // lane and none to its own.
  Enemy* e = Boss(BossId::trieuHoi, 1000, 3, -5);
  e->fakeHealth -= 60;
  e->ReactToBookedShot();
  for (int l : {0, 1, 2, 4}) EXPECT_EQ(InLane(l), 1) << "lane " << l;
  EXPECT_EQ(InLane(3), 1) << "only the summoner";
}

TEST_F(ChallengeTest, OneShotSummonsOnceEvenAcrossTwoThresholds) {
  Build({}, {OneWave(1)});
  Quiet();
  Enemy* e = Boss(BossId::trieuHoi, 1000, 2, -5);
  auto living = [&] { return m->livingEnemies(); };
  e->fakeHealth -= 400;  // 60 %: past 95 and 65
  e->ReactToBookedShot();
  EXPECT_EQ(living(), 1 + 4);
  // 599 of 1000 crosses no new mark. The reaction comes from the 65 % mark that the first shot
  // passed but left unused, as one call spends one threshold at most.
  e->fakeHealth -= 1;
  e->ReactToBookedShot();
  EXPECT_EQ(living(), 1 + 8) << "the 65 % threshold fires on the next shot";
  e->fakeHealth -= 1;
  e->ReactToBookedShot();
  EXPECT_EQ(living(), 1 + 8) << "the 35 % one is not reached";
}

TEST_F(ChallengeTest, ASureKillIsNotTargetedAgain) {
  Build({{0, 0, SoldierType::Melee, 1}}, {OneWave(1)});
  Quiet();
  Soldier_challenge* s = m->frontline[0]->soldier.get();
  // Its 10 health equals the damage booked below, so the prediction reaches zero while the real
  // health waits for the bullet.
  Enemy* near = Boss(BossId::tank, 10, 0, 10);
  Enemy* far = Boss(BossId::tank, 500, 0, 15);
  ASSERT_TRUE(s->FindClosestEnemy());
  EXPECT_EQ(s->closestEnemy.get(), near);
  Bullet* b = Bullet_ObjectPooling::ins()->SpawnFromPool(0);
  ASSERT_TRUE(b);
  b->Setup(near, 10, s, false, 0, true);
  EXPECT_FALSE(near->isDie) << "still alive until the shot lands";
  ASSERT_TRUE(s->FindClosestEnemy());
  EXPECT_EQ(s->closestEnemy.get(), far);
  // The limit of 120 frames ends the test with a failure instead of a hang if the bullet never
  // lands.
  for (int i = 0; i < 120 && !near->isDie; ++i) Step();
  EXPECT_TRUE(near->isDie);
}

TEST_F(ChallengeTest, ShotsAfterTheWallFellDealNothing) {
  Build({{0, 0, SoldierType::Melee, 1}}, {OneWave(1)});
  m->StopAllCoroutines();
  Enemy* e = Boss(BossId::tank, 100, 0, 10);
  // With 1 health left, the hit of 5 fells the wall before the bullet is set up.
  m->wall->maxHealth = m->wall->health = 1;
  m->wall->GetHit(5, 0);
  Bullet* b = Bullet_ObjectPooling::ins()->SpawnFromPool(0);
  // Had it counted, this shot of 50 would leave the boss at 50 instead of 100.
  b->Setup(e, 50, m->frontline[0]->soldier.get(), false, 0, true);
  for (int i = 0; i < 120; ++i) Step();
  EXPECT_FLOAT_EQ(e->health, 100);
}

TEST(ChallengeContent, DrawWindowMustHoldTheMiniBossesAndTheChest) {
  // Neighbouring cases sit on both sides of a limit: with k 2 and no chest, m 18 fails and 19
  // passes; with k 1 and a chest, 8 fails and 9 passes.
  struct Case {
    int m, k;
    bool chest, ok;
  } cases[] = {{18, 2, false, false}, {19, 2, false, true}, {8, 1, true, false},  {9, 1, true, true},
               {5, 1, false, true},   {1, 0, true, true},   {24, 3, false, false}};
  for (const Case& c : cases)
    EXPECT_EQ(DrawsCanEnd(c.m, c.k, c.chest), c.ok) << "m=" << c.m << " k=" << c.k << " chest=" << c.chest;
  // Only the width of the window is pinned, not where it starts.
  const std::pair<int, int> w15 = DrawWindow(15), w5 = DrawWindow(5);
  EXPECT_EQ(w15.second - w15.first, 2);
  EXPECT_EQ(w5.second - w5.first, 2);
}

TEST(ChallengeContent, TheLoaderRejectsAWaveTooSmallForItsDraws) {
  Log::SetEcho(false);
  ContentReport r{"content/challenge.json", {}};
  Json j = ReadContentJson(ContentPath("challenge.json"), r);
  ASSERT_TRUE(r.ok());
  // A reference into the document, so the edits below reach the parser.
  Json& wave = j["stages"][7]["waves"][1];
  wave["enemies"] = Json::array({{{"nemyType", "enemy1"}, {"count", 10}}});
  wave["minibosses"] = Json::array({"tank", "hoiMau"});
  wave["miniBossHealth"] = 100;
  wave["miniBossDamage"] = 5;
  wave["miniBossSpeed"] = 2;
  ChallengeContent c = ParseChallengeContent(j, r);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("content/challenge.json: stages[7].waves[1]: "), std::string::npos) << r.errors[0];
  EXPECT_NE(r.errors[0].find("mini-bosses"), std::string::npos) << r.errors[0];
  // One bad wave costs its whole stage, while the others still load.
  EXPECT_EQ(c.levels.size(), 29u) << "the sound stages stay";
}

TEST(ChallengeContent, GoldFactorsAreReadAndMustNotBeNegative) {
  Log::SetEcho(false);
  // A rejected negative factor reads as 0, while a value of the wrong type leaves the default in
  // place.
  struct Case {
    const char* key;
    Json value;
    bool ok;
    float normal, boss;
  } cases[] = {{nullptr, Json(), true, 0.05f, 1.5f},  // absent: the old factors
               {"killGoldNormal", Json(0.002), true, 0.002f, 1.5f},
               {"killGoldBoss", Json(0), true, 0.05f, 0.0f},
               {"killGoldBoss", Json(-0.5), false, 0.05f, 0.0f},
               {"killGoldNormal", Json("lots"), false, 0.05f, 1.5f},
               {"runGoldCapUnits", Json(-1), false, 0.05f, 1.5f}};
  for (const Case& c : cases) {
    ContentReport r{"content/challenge.json", {}};
    Json j = ReadContentJson(ContentPath("challenge.json"), r);
    ASSERT_TRUE(r.ok());
    // Both keys are removed first, so a factor the case does not set shows its default and not the
    // shipped value.
    j.erase("killGoldNormal");
    j.erase("killGoldBoss");
    if (c.key) j[c.key] = c.value;
    ChallengeContent parsed = ParseChallengeContent(j, r);
    EXPECT_EQ(r.ok(), c.ok) << (c.key ? c.key : "none");
    if (!c.ok) {
      ASSERT_FALSE(r.errors.empty());
      EXPECT_NE(r.errors[0].find(c.key), std::string::npos) << r.errors[0];
    }
    EXPECT_FLOAT_EQ(parsed.killGoldNormal, c.normal) << (c.key ? c.key : "none");
    EXPECT_FLOAT_EQ(parsed.killGoldBoss, c.boss) << (c.key ? c.key : "none");
  }
}

TEST(ChallengeContent, TheShippedTableLoadsWhole) {
  ContentReport r{"content/challenge.json", {}};
  ChallengeContent c = LoadChallengeContent(ContentPath("challenge.json"), r);
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_GE(c.levels.size(), 30u);
  EXPECT_GE(c.rewardPassStages.size(), 30u);
  // The set also collects the value of waves without a boss, so that value is one of the six.
  std::set<BossId> bosses;
  for (const auto& l : c.levels)
    for (const auto& w : l.waves) bosses.insert(w.boss);
  EXPECT_EQ(bosses.size(), 6u) << "every boss kind closes some wave (and none)";
}

}  // namespace
}  // namespace cf::test
