// Around the battle: the level-up offers and upgrades, boosters and gift
// offers, the stage rewards and the daily entry.
#include <gtest/gtest.h>

#include <algorithm>

#include "challenge/booster_manager.h"
#include "challenge/gift_box_manager.h"
#include "challenge/popup_daily_challenge.h"
#include "challenge/popup_level_up_challenge.h"
#include "challenge/space_stone_manager.h"
#include "challenge_fixture.h"
#include "core/day_time.h"
#include "core/game_context.h"
#include "core/popup_host.h"
#include "core/scene_controller.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui_canvas.h"

namespace cf::test {
namespace {

class AroundTest : public ChallengeTest {
 protected:
  IngameManager_challenge* Start(std::vector<SoldiersaveMatrix> army = {{0, 0, SoldierType::Melee, 3},
                                                                        {1, 0, SoldierType::Range, 2}}) {
    Build(std::move(army), {OneWave(40)});
    Quiet();
    mode = ModeGameManager::ins();
    // The scene's popup host makes the popup on the first level-up; here it
    // is made the same way and closed again, with a fresh battle's offers.
    EXPECT_EQ(mode->popup_levelUpChallenge(), nullptr);
    popup = Game().popups()->Show<Popup_levelUpChallenge>();
    EXPECT_EQ(mode->popup_levelUpChallenge(), popup);
    if (popup) {
      popup->Close();
      popup->ActiveSetup();
      popup->choosedIndex.clear();
    }
    return m;
  }
  bool Offered(int n) const {
    return std::find(popup->choosedIndex.begin(), popup->choosedIndex.end(), n) != popup->choosedIndex.end();
  }
  ModeGameManager* mode = nullptr;
  Popup_levelUpChallenge* popup = nullptr;
};

TEST_F(AroundTest, OffersAlternateOneAdvertisedWithThreeFree) {
  Start();
  for (int pick = 0; pick < 6; ++pick) {
    mode->countUpdateStateGame = pick;
    popup->ShuffleArrayInt();
    ASSERT_EQ(popup->choosedIndex.size(), 3u);
    const int ads =
        int(std::count_if(popup->choosedIndex.begin(), popup->choosedIndex.end(), [](int n) { return n >= 6; }));
    EXPECT_EQ(ads, pick % 2 == 0 ? 1 : 0) << "pick " << pick;
    EXPECT_TRUE(std::is_sorted(popup->choosedIndex.begin(), popup->choosedIndex.end()));
  }
}

TEST_F(AroundTest, ALowWallPushesTheRepairInAboutOnePickInThree) {
  Start();
  m->wall->maxHealth = 1000;
  m->wall->health = 400;
  int withRepair = 0;
  const int n = 900;
  for (int i = 0; i < n; ++i) {
    mode->countUpdateStateGame = 1;
    popup->ShuffleArrayInt();
    withRepair += Offered(5);
  }
  // By the free draw alone the repair comes half the time; the push adds a third of the rest.
  EXPECT_NEAR(double(withRepair) / n, 0.5 + 0.5 / 3, 0.05);
  m->wall->health = 401;
  withRepair = 0;
  for (int i = 0; i < n; ++i) {
    popup->ShuffleArrayInt();
    withRepair += Offered(5);
  }
  EXPECT_NEAR(double(withRepair) / n, 0.5, 0.05);
}

TEST_F(AroundTest, EachUpgradeRaisesItsFactor) {
  Start();
  popup->ApplyUpgrade(0);
  popup->ApplyUpgrade(0);
  EXPECT_FLOAT_EQ(mode->ratioDame, 1.10f);
  popup->ApplyUpgrade(1);
  EXPECT_FLOAT_EQ(mode->ratioGold, 1.10f);
  Soldier_challenge* s = m->frontline[0]->soldier.get();
  const float before = s->animator->GetFloat("atkSpeed");
  popup->ApplyUpgrade(2);
  EXPECT_FLOAT_EQ(s->animator->GetFloat("atkSpeed"), before * 1.05f) << "the shooters' pace follows at once";
  popup->ApplyUpgrade(3);
  EXPECT_FLOAT_EQ(mode->rateCrit_base, 2);
  popup->ApplyUpgrade(7);
  EXPECT_TRUE(mode->hasSpaceStone);
  EXPECT_FLOAT_EQ(mode->timeBetween2SpaceStone_base, 10.0f);
  popup->ApplyUpgrade(6);
  EXPECT_TRUE(mode->canOneHit);
  EXPECT_FLOAT_EQ(mode->rateKillOneHit_base, 0.001f);
  mode->amoutNeedKillToLevelUp = {5, 8, 12};
  mode->coutKilled = 4;
  popup->ApplyUpgrade(9);
  EXPECT_EQ(mode->amoutNeedKillToLevelUp, (std::vector<int>{4, 7, 10}));
  EXPECT_EQ(mode->coutKilled, 3);
}

TEST_F(AroundTest, DoubleShotGoesToTheWeakestAndStopsWhenAllHaveIt) {
  Start();
  Soldier_challenge* strong = m->frontline[0]->soldier.get();  // level 3
  Soldier_challenge* weak = m->frontline[1]->soldier.get();    // level 2
  popup->ApplyUpgrade(4);
  EXPECT_TRUE(weak->canDoubleShot);
  EXPECT_FALSE(strong->canDoubleShot);
  popup->ApplyUpgrade(4);
  EXPECT_TRUE(strong->canDoubleShot);
  EXPECT_EQ(std::count(popup->randomArrayInt.begin(), popup->randomArrayInt.end(), 4), 0);
}

TEST_F(AroundTest, WallRepairHealsOrStrengthens) {
  Start();
  struct Case {
    float health, max, health2, max2;
  } cases[] = {{1000, 1000, 1100, 1100}, {500, 1000, 700, 1000}, {950, 1000, 1000, 1000}};
  for (const Case& c : cases) {
    m->wall->maxHealth = c.max;
    m->wall->health = c.health;
    popup->ApplyUpgrade(5);
    EXPECT_FLOAT_EQ(m->wall->health, c.health2);
    EXPECT_FLOAT_EQ(m->wall->maxHealth, c.max2);
  }
}

TEST_F(AroundTest, BestSoldierReplacesTheStrongestBelowTheTop) {
  Start();
  popup->ApplyUpgrade(8);
  Step();
  EXPECT_EQ(m->frontline[0]->soldier->id, 3) << "level 3 became level 4";
  EXPECT_EQ(m->frontline[1]->soldier->id, 1);
}

TEST_F(AroundTest, AFailedAdvertisementPaysNothingAndKeepsTheOffers) {
  Start();
  mode->expLevel = 1;
  popup->Open();
  ASSERT_TRUE(popup->isShowing);
  const std::vector<int> offers = popup->choosedIndex;
  const int ad = offers.back();
  ASSERT_GE(ad, 6);
  GrantAds(false);
  popup->Choose(ad);
  world->Step(1.0 / 60.0);
  StepSeconds(1.5);
  EXPECT_TRUE(popup->isShowing);
  EXPECT_EQ(popup->choosedIndex, offers);
  EXPECT_TRUE(mode->choosedSkills.empty());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  popup->Choose(offers.front());  // a free one
  StepSeconds(1.5);
  EXPECT_FALSE(popup->isShowing);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(mode->choosedSkills, std::vector<int>{offers.front()});
}

TEST_F(AroundTest, TwoOwedLevelUpsAreTwoPicksInARow) {
  Start();
  mode->amoutNeedKillToLevelUp = {1, 1};
  mode->CountKill();
  mode->CountKill();
  EXPECT_EQ(mode->expLevel, 2);
  ASSERT_TRUE(popup->isShowing);
  popup->Choose(popup->choosedIndex.front() < 6 ? popup->choosedIndex.front() : popup->choosedIndex[0]);
  StepSeconds(1.5);
  EXPECT_TRUE(popup->isShowing) << "the second pick is owed";
  popup->Choose(popup->choosedIndex.front());
  StepSeconds(1.5);
  EXPECT_FALSE(popup->isShowing);
  EXPECT_EQ(mode->countUpdateStateGame, 2);
}

TEST_F(AroundTest, SettingsShowTheTotalsOfThePicks) {
  Start();
  mode->choosedSkills = {0, 5, 0};
  Popup_SettingChallenge* s = Game().popups()->Show<Popup_SettingChallenge>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(mode->popup_SettingChallenge(), s);
  EXPECT_EQ(s->txt_atk->text, "+10%");
  EXPECT_EQ(s->txt_wall->text, "x1");
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  s->btn_continue();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(AroundTest, SnowSlowsTheEnemiesWalk) {
  Start();
  Enemy* e = Boss(BossId::tank, 1000, 2, 30);
  e->speedRun = 6;
  const float z0 = e->transform()->position().z;
  StepSeconds(1);
  const float normal = z0 - e->transform()->position().z;
  SnowBoosterManager::ins()->ActiveSnow();
  const float z1 = e->transform()->position().z;
  StepSeconds(1);
  EXPECT_NEAR(z1 - e->transform()->position().z, normal * 0.5f, 0.15f);
  StepSeconds(10);
  EXPECT_FLOAT_EQ(SnowBoosterManager::ins()->slowDown_multi, 1) << "the storm ends by itself";
}

TEST_F(AroundTest, AHeldBoosterIsUsedWithoutAnAdvertisement) {
  ChallengeSave().snowBoosterAmount = 1;
  Start();
  GiftBoxManager* g = GiftBoxManager::ins();
  GrantAds(false);
  g->btn_Snow();
  EXPECT_TRUE(SnowBoosterManager::ins()->isActive);
  EXPECT_EQ(ChallengeSave().snowBoosterAmount, 0);
  EXPECT_FALSE(g->obj_btnSnow->activeSelf()) << "none left";
  SnowBoosterManager::ins()->slowDown_multi = 1;
  SnowBoosterManager::ins()->isActive = false;
  g->btn_Snow();  // none held, the ad refused: nothing
  EXPECT_FALSE(SnowBoosterManager::ins()->isActive);
  GrantAds(true);
  g->btn_Snow();  // bought: held, not used yet
  EXPECT_EQ(ChallengeSave().snowBoosterAmount, 1);
  EXPECT_EQ(g->txt_snowAmount->text, "x1");
  EXPECT_FALSE(g->obj_adsSnow->activeSelf());
}

TEST_F(AroundTest, AGiftOfferExpiresAfterTwentySeconds) {
  Start();
  GiftBoxManager* g = GiftBoxManager::ins();
  g->GiftMove({0, 0, 10}, 0, TypeGift::gold);
  g->GiftMove({0, 0, 10}, 1, TypeGift::snow);
  StepSeconds(1);
  EXPECT_TRUE(g->obj_chest->activeSelf());
  EXPECT_TRUE(ChallengeSave().offeringMoney);
  EXPECT_TRUE(ChallengeSave().snow_offering);
  g->GiftMove({0, 0, 10}, 2, TypeGift::snow);  // already on offer: not again
  StepSeconds(19.5);
  EXPECT_TRUE(g->obj_chest->activeSelf()) << "20 s from the moment it opened";
  StepSeconds(0.5);
  EXPECT_FALSE(g->obj_chest->activeSelf());
  EXPECT_FALSE(ChallengeSave().offeringMoney);
  EXPECT_FALSE(ChallengeSave().snow_offering);
  EXPECT_FALSE(g->obj_btnSnow->activeSelf());
}

TEST_F(AroundTest, DoubleGoldRunsFromTheWholeAmountBought) {
  Start();
  BoosterManager* b = BoosterManager::ins();
  b->Done_x2Coin();
  EXPECT_FLOAT_EQ(b->multiBuff_gold, 2);
  EXPECT_EQ(b->txt_timeCoin->text, "05:00");
  StepSeconds(100);
  b->Done_x2Coin();
  StepSeconds(0.1);
  EXPECT_EQ(b->txt_timeCoin->text, "10:00");
  StepSeconds(599);
  EXPECT_FLOAT_EQ(b->multiBuff_gold, 2);
  StepSeconds(2);
  EXPECT_FLOAT_EQ(b->multiBuff_gold, 1);
}

TEST_F(AroundTest, AStageRewardPaysItsBricksAndWholeGoldUnits) {
  Start();
  mode->goldSpawnOneSoldier = 1625;
  mode->rewardPassStages = {{2.7f, 14}};
  mode->PassStage(0, 0);
  EXPECT_EQ(mode->bricksPaid, 14);
  EXPECT_EQ(mode->goldPaid, 3250);
  EXPECT_EQ(ModeGameManager::GoldUnit(3, 5), 1625);
  EXPECT_EQ(ModeGameManager::GoldUnit(0, 0), 100);
  struct Case {
    int level, stage;
    float chi;
  } cases[] = {{30, 29, 1.0f}, {31, 19, 1.1f}, {42, 19, 1.21f}, {7, 6, 1.0f}};
  for (const Case& c : cases) {
    int stage = 0;
    float chi = 1;
    ModeGameManager::StageForLevel(c.level, stage, chi);
    EXPECT_EQ(stage, c.stage) << "level " << c.level;
    EXPECT_NEAR(chi, c.chi, 1e-5) << "level " << c.level;
  }
}

// Stage gold is read by the run's k-th stage passed and bounded by the
// run's purse (kills at their plain share count against it); bricks follow
// the stage definition passed.
TEST_F(AroundTest, StageGoldFollowsTheRunsCountAndStopsAtThePurse) {
  Start();
  mode->goldSpawnOneSoldier = 1000;
  mode->rewardPassStages = {{2, 10}, {1, 20}, {1.9f, 30}, {0, 40}};
  struct Case {
    int passedInRun;
    float cap;
    int purseUsed;
    int gold;
  } cases[] = {
      {0, 3, 0, 2000},      // the first stage passed pays row 0
      {1, 3, 2000, 1000},   // the second, row 1
      {2, 3, 3000, 0},      // the purse is spent
      {2, 3, 2400, 600},    // kill gold took part of it: the rest
      {2, 3, 3500, 0},      // kills overspent it: never negative
      {9, 0, 0, 0},         // beyond the table: its last row
      {2, 0, 99000, 1000},  // no purse: the row whole (1.9 units pays 1)
  };
  for (const Case& c : cases) {
    mode->runGoldCapUnits = c.cap;
    mode->purseGoldPaid = c.purseUsed;
    EXPECT_EQ(mode->StageGold(c.passedInRun), c.gold) << "k=" << c.passedInRun << " purse used " << c.purseUsed;
  }
  // A run that opens at stage definition 9: its first pass pays row 0's gold and row 9's bricks (the last row here).
  mode->runGoldCapUnits = 3;
  mode->purseGoldPaid = 0;
  mode->goldPaid = mode->bricksPaid = 0;
  mode->stageIndex_challenge = 0;
  mode->levelModeDailyMission = 9;
  mode->StagePassed();
  EXPECT_EQ(mode->goldPaid, 2000);
  EXPECT_EQ(mode->bricksPaid, 40);
  EXPECT_EQ(mode->purseGoldPaid, 2000);
  EXPECT_EQ(mode->levelModeDailyMission, 10);
}

// A kill draws its plain share from the purse while it lasts; what the gold
// upgrade and the double-gold booster add is paid on top, purse or not.
TEST_F(AroundTest, AKillDrawsItsPlainShareFromThePurse) {
  Start();
  mode->goldSpawnOneSoldier = 1000;
  mode->killGoldBoss = 0.02f;  // 20 gold plain
  mode->runGoldCapUnits = 1;
  struct Case {
    float ratioGold;
    int purseUsed;
    int paid, drawn;
  } cases[] = {
      {1, 0, 20, 20},    // plain, from the purse
      {2, 0, 40, 20},    // the upgrade's extra does not draw on it
      {1, 990, 10, 10},  // the purse's last 10
      {1, 1000, 0, 0},   // spent: a plain kill pays nothing more
      {2, 1000, 20, 0},  // but the upgrade still pays its extra
  };
  int lane = 0;
  for (const Case& c : cases) {
    mode->ratioGold = c.ratioGold;
    mode->purseGoldPaid = c.purseUsed;
    mode->goldPaid = 0;
    Boss(BossId::tank, 50, lane, 30);
    m->matrixEnemy[std::size_t(lane)].front()->GetHit(1e9f, true, false);
    ++lane;
    EXPECT_EQ(mode->goldPaid, c.paid) << "ratio " << c.ratioGold << " purse used " << c.purseUsed;
    EXPECT_EQ(mode->purseGoldPaid, c.purseUsed + c.drawn) << "ratio " << c.ratioGold << " purse used " << c.purseUsed;
  }
}

// Kill gold follows the content's factors: a normal enemy pays the small
// one, a boss the large one, each of the gold unit (rounded per kill).
TEST_F(AroundTest, AKillPaysTheAuthoredShareOfTheGoldUnit) {
  Start();
  mode->goldSpawnOneSoldier = 1625;
  mode->runGoldCapUnits = 0;
  mode->killGoldNormal = 0.001f;
  mode->killGoldBoss = 0.03f;
  Boss(BossId::tank, 50, 2, 30);
  ASSERT_EQ(InLane(2), 1);
  m->matrixEnemy[2].front()->GetHit(1e9f, true, false);
  EXPECT_EQ(mode->goldPaid, 49) << "0.03 x 1625 = 48.75, rounded";
  mode->killGoldBoss = 0;
  Boss(BossId::tank, 50, 1, 30);
  m->matrixEnemy[1].front()->GetHit(1e9f, true, false);
  EXPECT_EQ(mode->goldPaid, 49) << "a factor of 0 pays nothing";
}

// Space stones hit what their volume meets: an enemy's trigger volume
// tagged "Finish" at or beside the landing point, not one out of reach, and
// not one standing there without a volume.
TEST_F(AroundTest, AStoneKillsTheEnemiesItsVolumeTouches) {
  Start({});  // no shooters: only the stone hurts them
  const Vec3 target = m->posToSpawn[2] + Vec3{0, 0, -20};
  struct Case {
    float dx;
    bool volume;
    bool dies;
  } cases[] = {{0, true, true}, {1.8f, true, true}, {-1.8f, true, true}, {3.5f, true, false}, {0, false, false}};
  std::vector<Enemy*> enemies;
  for (const Case& c : cases) {
    Enemy* e = Enemy_ObjectPooling::ins()->SpawnFromPool(EnemyType::enemy1);
    ASSERT_TRUE(e);
    e->transform()->SetPosition(target + Vec3{c.dx, 0, 0});
    e->Setup(2);
    e->speedRun = 0;
    m->matrixEnemy[2].push_back(e);
    if (!c.volume) e->GetComponent<CapsuleCollider>()->SetEnabled(false);
    enemies.push_back(e);
  }
  SpaceStoneManager* mgr = SpaceStoneManager::ins();
  GameObject* go = SpaceStone_ObjectPooling::ins()->SpawnFromPool(0);
  ASSERT_TRUE(go);
  SpaceStone* stone = go->GetComponent<SpaceStone>();
  stone->spaceStoneManager = mgr;
  stone->Setup(target, mgr->mainLight ? mgr->mainLight->forward() : Vec3{0, -1, 0});
  StepSeconds(1.2);
  for (std::size_t i = 0; i < enemies.size(); ++i)
    EXPECT_EQ(enemies[i]->isDie, cases[i].dies) << "dx " << cases[i].dx << (cases[i].volume ? "" : " without a volume");
  EXPECT_FALSE(go->activeSelf()) << "the stone went back to its pool";
}

// However many stones of a volley touch a boss, it loses a fifth of its
// health once; the next volley may take another fifth.
TEST_F(AroundTest, ABossLosesAFifthOncePerVolley) {
  Start({});  // no shooters: only the stones hurt it
  Enemy* boss = Boss(BossId::tank, 1000, 2, 10);
  ASSERT_TRUE(boss);
  boss->speedRun = 0;
  SpaceStoneManager* mgr = SpaceStoneManager::ins();
  auto volley = [&](int stones) {
    mgr->Attack(0, false);  // a new volley: the bosses may be hit again
    for (int i = 0; i < stones; ++i) {
      SpaceStone* s = SpaceStone_ObjectPooling::ins()->SpawnFromPool(0)->GetComponent<SpaceStone>();
      s->spaceStoneManager = mgr;
      s->Setup(boss->transform()->position() + Vec3{0.3f * float(i), 0, 0}, Vec3{0.3f, -1, 0.4f});
    }
    StepSeconds(1.5);
  };
  volley(3);
  EXPECT_FLOAT_EQ(boss->health, 800);
  volley(2);
  EXPECT_FLOAT_EQ(boss->health, 600);
  EXPECT_FALSE(boss->isDie);
}

// The debug keys: B hides the snow group, otherwise A the space-stone group.
TEST_F(AroundTest, DebugKeysHideTheBoosterGroups) {
  Start();
  ASSERT_TRUE(mode->snow_cg && mode->space_cg);
  struct Case {
    std::vector<Key> keys;
    float snow, space;
  } cases[] = {{{Key::B}, 0, 1}, {{Key::A}, 0, 0}, {{Key::A, Key::B}, 1, 0}, {{Key::D}, 1, 0}};
  for (const Case& c : cases) {
    Input::BeginFrame();
    for (Key k : c.keys) Input::KeyDown(k);
    Step();
    for (Key k : c.keys) Input::KeyUp(k);
    Input::BeginFrame();
    Step();
    EXPECT_FLOAT_EQ(mode->snow_cg->alpha, c.snow) << int(c.keys.back());
    EXPECT_FLOAT_EQ(mode->space_cg->alpha, c.space) << int(c.keys.back());
  }
}

// The stage-pass payout blocks input for two seconds; a level-up that
// freezes the battle meanwhile must still get its taps.
TEST_F(AroundTest, TheStagePayoutNeverOutlastsAFrozenBattle) {
  Start();
  mode->rewardPassStages = {{1, 5}};
  mode->PassStage(0, 0);
  StepSeconds(2.1);
  SceneController* sc = SceneController::instanceOrNull();
  ASSERT_TRUE(sc);
  EXPECT_TRUE(sc->isBlockInput);
  Time::SetTimeScale(0);  // the level-up popup opened
  StepSeconds(2.1);
  EXPECT_FALSE(sc->isBlockInput);
  EXPECT_FALSE(mode->txt_goldPass->gameObject()->activeSelf());
}

// The daily entry's faces, counted plays and the reset at midnight.
class DailyTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Clock::Inject(*LocalDateTime::ParseIso("2026-12-23T10:00:00"));
    ads.Install();
    p = BuildPopupDailyChallenge(nullptr)->GetComponent<PopupDailyChallenge>();
    p->gameObject()->SetActive(true);
    ChallengeSave().level = 10;
    ChallengeSave().dayOff = DayNumber();
  }
  std::string Face() {
    p->UpdateStatusChallenge();
    if (p->obj_lock->activeSelf()) return "lock";
    if (p->obj_freeBtn->activeSelf()) return p->txt_freeChanceLeft->text;
    if (p->obj_adsBtn->activeSelf()) return "ads " + p->txt_adsDailyMission->text;
    if (p->obj_reset->activeSelf()) {
      Step();
      return "reset " + p->txt_countTime->text;
    }
    return "?";
  }
  PopupDailyChallenge* p = nullptr;
  RecordingAds ads;
};

TEST_F(DailyTest, FacesByLevelAndPlays) {
  ChallengeSave().level = 6;
  EXPECT_EQ(Face(), "lock");
  ChallengeSave().level = 7;
  EXPECT_EQ(Face(), "Free chance left: 2");
  p->Btn_GoToChallengeLevel();
  EXPECT_EQ(Face(), "Free chance left: 1");
  p->Btn_GoToChallengeLevel();
  EXPECT_EQ(Face(), "ads 0/2");
  ads.grant = true;
  p->Btn_GoToChallengeLevel_ads();
  EXPECT_EQ(Face(), "ads 1/2");
  ads.grant = false;
  p->Btn_GoToChallengeLevel_ads();  // refused, and still a play used
  EXPECT_EQ(ChallengeSave().countPlayedChallengeInDay, 4);
  EXPECT_EQ(Face(), "reset 14:00:00");
}

TEST_F(DailyTest, ANewDayResetsThePlays) {
  Clock::Inject(*LocalDateTime::ParseIso("2026-12-23T23:59:30"));
  ChallengeSave().dayOff = DayNumber();
  ChallengeSave().countPlayedChallengeInDay = 4;
  EXPECT_EQ(Face(), "reset 00:00:30");
  Clock::Inject(*LocalDateTime::ParseIso("2026-12-24T00:00:05"));
  EXPECT_EQ(Face(), "Free chance left: 2");
  EXPECT_EQ(ChallengeSave().countPlayedChallengeInDay, 0);
  EXPECT_EQ(ChallengeSave().dayOff, DayNumber());
}

}  // namespace
}  // namespace cf::test
