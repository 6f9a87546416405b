// The main scene's side features on a main scene built by the boot scenes:
// lucky spin, daily missions, gifts, the soldier roster, settings, rating,
// no-internet and the debug panel. Ads are decided by the seam
// (rewardedAdAvailable) rather than the advertisement manager's network.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "combat/soldier_data.h"
#include "core/data_manager.h"
#include "core/day_time.h"
#include "core/game_events.h"
#include "core/game_registry.h"
#include "core/game_settings.h"
#include "core/hud_fixture.h"
#include "core/level_record.h"
#include "meta/daily_mission_popups.h"
#include "meta/gift_popups.h"
#include "meta/lucky_spin.h"
#include "meta/meta_popups.h"
#include "meta/mission_events.h"
#include "meta/popup_end_level.h"
#include "meta/settings_popups.h"
#include "platform/device.h"
#include "platform/event_bus.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/replay_log.h"
#include "presentation/sound_manager.h"
#include "presentation/util.h"
#include "services/max_manager.h"

namespace cf {
namespace {

// Fixture for the popups reached from the main scene. A test usually loads the scene, writes the
// state it needs straight into the save, opens a popup through the scene's host and presses its
// buttons by calling their methods.
class SideFeaturesTest : public test::HudTest {
 public:
  void SetUp() override {
    HudTest::SetUp();
    if (MaxManager* m = MaxManager::instanceOrNull()) Destroy(m->gameObject());
    Step();
  }
  void TearDown() override {
    // The network flag is static. It is restored here and not in the test that clears it, because
    // a failed ASSERT leaves that test early.
    Device::SetNetworkAvailable(true);
    HudTest::TearDown();
  }
  GameSave& save() { return *DataManager::instanceOrNull()->gameSave; }
  template <class P>
  P* As(PopupBase* p) {
    // Gives null both when no popup was opened and when it is of another type, so one ASSERT_NE
    // covers both.
    return dynamic_cast<P*>(p);
  }
  PopupLuckySpin* Spin() { return As<PopupLuckySpin>(sc().popups.Show<PopupLuckySpin>()); }
  // Runs frames until the spin has paid its prize (bounded).
  void FinishSpin(PopupLuckySpin& p) {
    // At most 720 frames, so a wheel that never stops fails the test and does not hang it.
    for (int i = 0; i < 60 * 12 && p.isSpinning(); ++i) Step();
    // An ASSERT in a helper returns only from the helper: the calling test goes on after a failure
    // here.
    ASSERT_FALSE(p.isSpinning());
  }
  void Missions(std::vector<SaveMission> m) {
    // Each entry is the mission id, the amount still left and whether its reward was taken. The
    // amount counts down, so 0 means finished. The day's completion reward is made available again
    // along with the new set.
    save().saveMission = std::move(m);
    save().isClaimMissionCompleteReward = false;
  }
  float Left(int id) {
    for (const SaveMission& m : save().saveMission)
      if (m.idMission == id) return m.progressMission;
    // Progress stops at 0, so -1 cannot be mistaken for a mission that is present.
    return -1;
  }
};

// --- lucky spin -------------------------------------------------------------

TEST(LuckySpinRules, EveryPieceAndCardKindIsEquallyLikely) {
  // A fixed seed gives the same draws in each run, so the tolerances below cannot fail now and
  // then by chance.
  Random::InitState(20261223);
  const int n = 8, draws = 80000;
  std::map<int, int> hits;
  int melee = 0;
  for (int i = 0; i < draws; ++i) {
    hits[PopupLuckySpin::DrawResult(n)]++;
    melee += PopupLuckySpin::DrawCardKind() == spinRewardType::MeleeCard;
  }
  ASSERT_EQ(hits.size(), std::size_t(n));
  // Each of the 8 pieces is expected 10000 times, give or take 500, and melee cards 40000 times,
  // give or take 1600.
  for (auto [piece, count] : hits) EXPECT_NEAR(count, draws / n, draws / n * 0.05) << "piece " << piece;
  EXPECT_NEAR(melee, draws / 2, draws * 0.02);
}

TEST(LuckySpinRules, GoldGrowsWithSoldiersBoughtAndTheWheelStopsOnTheResult) {
  EXPECT_EQ(PopupLuckySpin::BestReward(0), 800);
  EXPECT_EQ(PopupLuckySpin::BestReward(5), 3850);
  for (int r = 0; r < 8; ++r) {
    // Five full turns less 45 degrees per piece: piece 3 stops at 1800 - 135 = 1665. Adding its
    // own 135 degrees gives 1800, a whole number of turns, so it ends under the pointer.
    float z = PopupLuckySpin::StopAngle(5, r, 8);
    EXPECT_FLOAT_EQ(z, 5 * 360.0f - r * 45.0f);
    // Piece r sits at r x 45 degrees: turned by z it is back under the pointer.
    EXPECT_NEAR(std::fmod(z + r * 45.0f, 360.0f), 0.0f, 1e-3) << r;
  }
}

TEST(LuckySpinRules, ContentTableIsCheckedPieceByPiece) {
  ContentReport shipped;
  LuckySpinTable t = LoadLuckySpin(ContentPath("lucky_spin.json"), shipped);
  EXPECT_TRUE(shipped.ok()) << ::testing::PrintToString(shipped.errors);
  EXPECT_EQ(std::count(t.pieces.begin(), t.pieces.end(), spinRewardType::Brick), 2);

  const std::string dir = ::testing::TempDir();
  struct Case {
    const char* json;
    const char* problem;
  } cases[] = {
      {R"({"pieces":["Gold","Brick","Card","Card"],"rewardPercents":[1]})", "exactly two \"Brick\""},
      {R"({"pieces":["Gold","Brick","Brick","Card","Card"],"rewardPercents":[1,2]})", "2 factors for 1 gold"},
      {R"({"pieces":["Gold","Coin","Brick","Brick","Card","Card"],"rewardPercents":[1]})", "pieces[1]"},
      {R"({"pieces":["Gold","Brick","Brick","Card","Card"],"rewardPercents":[1],"roundCount":0})", "roundCount"},
  };
  // Each table breaks one rule: a single brick piece, more factors than gold pieces, an unknown
  // piece name, and a round count of 0. The same file is overwritten for each case.
  for (const Case& c : cases) {
    const std::string path = dir + "/lucky_spin_case.json";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(c.json, f);
    std::fclose(f);
    ContentReport r;
    LuckySpinTable got = LoadLuckySpin(path, r);
    // Has to be an ASSERT, since front() on an empty error list is undefined.
    ASSERT_FALSE(r.ok()) << c.json;
    EXPECT_NE(r.errors.front().find(c.problem), std::string::npos) << r.errors.front();
    EXPECT_EQ(got.pieces.size(), 8u) << "a broken wheel falls back to the built-in one";
  }
}

TEST_F(SideFeaturesTest, TheFreeSpinWaitsTenMinutesAndPaysTheDrawnPiece) {
  SetClock("2026-12-23T12:00:00");
  LoadMain();
  Missions({{5, 3, false}});
  PopupLuckySpin* p = Spin();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->isSpinEnable);
  // The piece is drawn at random, so all the balances are noted beforehand and the switch below
  // checks the one that the prize belongs to.
  const int gold = save().gold, bricks = save().bricks;
  const int melee = save().countFreeMelee, ranged = save().countFreeRanger;
  p->ButtonSpin();
  ASSERT_TRUE(p->isSpinning());
  // The result is fixed when the spin starts and the animation only leads up to it, so the prize
  // can be read before the wheel stops.
  Piece& won = *p->pieces[std::size_t(p->lastResult())];
  const int amount = won.Amount();
  const spinRewardType kind = won.rewardType;
  FinishSpin(*p);
  switch (kind) {
    case spinRewardType::Gold:
      EXPECT_EQ(save().gold, gold + amount);
      break;
    case spinRewardType::Brick:
      EXPECT_EQ(save().bricks, bricks + amount);
      break;
    case spinRewardType::MeleeCard:
      EXPECT_EQ(save().countFreeMelee, melee + amount);
      break;
    case spinRewardType::RangeCard:
      EXPECT_EQ(save().countFreeRanger, ranged + amount);
      break;
  }
  EXPECT_FLOAT_EQ(Left(5), 2);
  // The wheel came to rest with the prize under the pointer.
  float z = p->spinningCircleTransform->localEulerAngles().z;
  // Ten extra turns keep the sum positive for fmod. Piece 2 rests at 270 degrees: 270 + 3600 + 90
  // = 3960, which is eleven whole turns.
  EXPECT_NEAR(std::fmod(z + 360.0f * 10 + p->lastResult() * 45.0f, 360.0f), 0.0f, 0.5f);

  // Shortly after: the cooldown shows, and pressing again does nothing.
  SetClock("2026-12-23T12:00:01");
  // The clock was moved by hand with no frame in between, so the popup is told to read it again.
  // One second into the 600 leaves 599, shown as 09:59.
  p->UpdateUI();
  EXPECT_FALSE(p->isSpinEnable);
  EXPECT_EQ(p->spinCooldownTMP->text, "09:59");
  EXPECT_FALSE(p->spinButtonEnableObj->activeSelf());
  p->ButtonSpin();
  EXPECT_FALSE(p->isSpinning());
  EXPECT_FLOAT_EQ(Left(5), 2);
  SetClock("2026-12-23T12:10:00");
  p->UpdateUI();
  EXPECT_FALSE(p->isSpinEnable) << "free again only once the moment has passed";
  SetClock("2026-12-23T12:10:01");
  p->UpdateUI();
  EXPECT_TRUE(p->isSpinEnable);
  EXPECT_TRUE(p->spinButtonEnableObj->activeSelf());
}

TEST_F(SideFeaturesTest, AClockTurnedBackNeverMakesTheWaitLongerThanTenMinutes) {
  SetClock("2026-12-23T12:00:00");
  LoadMain();
  // A reset time a full day ahead is what remains when the clock is set back after a spin.
  // UpdateUI has to pull it in to ten minutes from now.
  DataManager::instanceOrNull()->spinResetTimestamp = *LocalDateTime::ParseIso("2026-12-24T12:00:00");
  PopupLuckySpin* p = Spin();
  p->UpdateUI();
  double left =
      double(DataManager::instanceOrNull()->spinResetTimestamp.ToLocalEpochSeconds()) - Clock::LocalEpochSeconds();
  EXPECT_LE(left, 600.0);
  // The lower bound shows that the wait is shortened and not dropped, which would give a free spin
  // for changing the clock.
  EXPECT_GT(left, 590.0);
}

TEST_F(SideFeaturesTest, AdSpinsOnlyWhenTheAdGrantsAndLeavesTheCooldownAlone) {
  LoadMain();
  Missions({{5, 3, false}});
  PopupLuckySpin* p = Spin();
  // Copied before the ad spin, so the last line can show that only the free spin moves the reset
  // time.
  const LocalDateTime reset = DataManager::instanceOrNull()->spinResetTimestamp;
  ads.grant = false;
  p->ButtonSpinAds();
  EXPECT_FALSE(p->isSpinning());
  EXPECT_FLOAT_EQ(Left(5), 3);
  ads.grant = true;
  p->ButtonSpinAds();
  EXPECT_TRUE(p->isSpinning());
  EXPECT_TRUE(ads.Called("ShowRewardedAd PopupLuckySpin SpinAds"));
  FinishSpin(*p);
  EXPECT_FLOAT_EQ(Left(5), 2);
  EXPECT_EQ(DataManager::instanceOrNull()->spinResetTimestamp, reset);
}

TEST_F(SideFeaturesTest, GoldPiecesScaleWithSoldiersBoughtAtEveryOpening) {
  LoadMain();
  PopupLuckySpin* p = Spin();
  const std::vector<float> factors = LuckySpinData().rewardPercents;
  ASSERT_EQ(p->goldPieces.size(), factors.size());
  // The amount is cut to a whole number after the multiplication, so the expected value has to be
  // cast in the same way.
  EXPECT_EQ(p->goldPieces[0]->Amount(), int(factors[0] * 800));
  p->Close();
  // Gives the closing popup time to finish before it is opened again.
  StepSeconds(0.5);
  save().countBuyMeleeGold = 3;
  save().countBuyRangerGold = 2;
  p = Spin();
  // Three melee and two ranged purchases count together as five, the same count that gives 3850 in
  // the rules test.
  EXPECT_EQ(p->bestReward, 3850);
  for (std::size_t i = 0; i < factors.size(); ++i) EXPECT_EQ(p->goldPieces[i]->Amount(), int(factors[i] * 3850));
  // Bricks and cards do not grow with purchases. Only the sums are checked, so the test does not
  // depend on which of the two pieces holds the larger share.
  EXPECT_EQ(p->brickPieces[0]->Amount() + p->brickPieces[1]->Amount(), 15);
  EXPECT_EQ(p->cardPieces[0]->Amount() + p->cardPieces[1]->Amount(), 7);
}

// --- missions ---------------------------------------------------------------

TEST(MissionRules, CountingClampsAtZeroAndLeavesOthersAlone) {
  // The mission with id 1 counts thousands of gold, so 1.25 takes 5 down to 3.75. Progress of 4 on
  // a mission with 1 left stops at 0, and an id that is not in the set changes nothing.
  struct Case {
    const char* name;
    int id;
    float progress;
    float left1, left2, left5;
  } cases[] = {
      {"gold in thousands", 1, 1.25f, 3.75f, 2, 1}, {"a level won", 2, 1, 5, 1, 1},
      {"more than the rest", 5, 4, 5, 2, 0},        {"an id not in the day's set", 6, 1, 5, 2, 1},
      {"the unused event", 4, 1, 5, 2, 1},
  };
  for (const Case& c : cases) {
    GameSave s(20000, 480000);
    s.saveMission = {{1, 5, false}, {2, 2, false}, {5, 1, false}};
    MissionEvents::Count(s, c.id, c.progress);
    EXPECT_FLOAT_EQ(s.saveMission[0].progressMission, c.left1) << c.name;
    EXPECT_FLOAT_EQ(s.saveMission[1].progressMission, c.left2) << c.name;
    EXPECT_FLOAT_EQ(s.saveMission[2].progressMission, c.left5) << c.name;
  }
  // A claimed mission no longer counts.
  GameSave s(20000, 480000);
  // The last field marks the reward as taken, which freezes the remaining 2.
  s.saveMission = {{3, 2, true}};
  MissionEvents::Count(s, 3, 1);
  EXPECT_FLOAT_EQ(s.saveMission[0].progressMission, 2);
}

TEST(MissionRules, SmallPayoutsAddUpAndTheShownCountIsWholeUnitsDone) {
  GameSave s(20000, 480000);
  // Two missions share id 1, one that will be finished and one that will not, so Claimable has to
  // look at the amount left and not only at the id.
  s.saveMission = {{1, 1, false}, {1, 5, false}};
  for (int i = 0; i < 10; ++i) MissionEvents::Count(s, 1, MissionEvents::GoldProgress(100));
  // Compared with exactly 0 on purpose. 0.1 has no exact float form, so ten subtractions can leave
  // a tiny rest, and a mission with a rest left would never become claimable.
  EXPECT_EQ(s.saveMission[0].progressMission, 0.0f) << "ten payouts of 100 finish a 1,000 gold mission";
  EXPECT_TRUE(MissionEvents::Claimable(s, 1) == &s.saveMission[0]) << "a claim takes the finished one";
  struct Case {
    int target;
    float left;
    int done;
  } cases[] = {{5, 2.5f, 2}, {5, 3.0f, 2}, {5, 5.0f, 0}, {5, 0.0f, 5}, {5, 0.1f, 4}, {1, 0.999f, 0}};
  for (const Case& c : cases) EXPECT_EQ(MissionEvents::Done(c.target, c.left), c.done) << c.target << " " << c.left;
  EXPECT_EQ(PopupDailyMission::RowText("Collect 5000 gold", 2, 5), "Collect 5000 gold (2/5)");
}

TEST_F(SideFeaturesTest, EveryGameEventCountsItsMissionWhereItHappens) {
  save().allLevelWin = 3;
  save().level = 3;
  // The lucky box further down needs keys to open.
  save().keyCollected = 3;
  LoadMain();
  // The gold mission starts at 50 so that the spin and the box cannot bring it to 0, where the
  // difference checked below would be cut off.
  Missions({{1, 50, false}, {2, 5, false}, {3, 5, false}, {5, 5, false}, {6, 5, false}});
  ads.grant = true;

  // The arena reports a bought soldier on the bus.
  Publish(MissionProgress{3, 1});
  EXPECT_FLOAT_EQ(Left(3), 4) << "a soldier bought";

  PopupLuckySpin* spin = Spin();
  spin->ButtonSpinAds();
  FinishSpin(*spin);
  EXPECT_FLOAT_EQ(Left(5), 4) << "a spin";
  spin->Close();

  // Read after the spin, which may itself have paid gold, depending on the piece drawn.
  const float goldBefore = Left(1);
  auto* box = As<PopupLuckyBox>(sc().popups.Show<PopupLuckyBox>());
  ASSERT_NE(box, nullptr);
  const int boxGold = box->boxes[0]->GoldAmount();
  box->boxes[0]->Btn_OpenBox();
  EXPECT_FLOAT_EQ(Left(6), 4) << "a lucky box";
  // Gold counts in thousands, so a box of 500 takes 0.5 off the mission.
  EXPECT_NEAR(Left(1), goldBefore - boxGold / 1000.0f, 0.002f) << "the box's gold";
  box->Btn_Continue();
  // Continue leads to the next scene. The wait lets it load, so the win popup opens there and not
  // on the scene being replaced.
  StepSeconds(3);

  Missions({{2, 5, false}});
  auto* end = As<PopupEndLevel>(sc().popups.Show<PopupEndLevel>(true));
  ASSERT_NE(end, nullptr);
  EXPECT_FLOAT_EQ(Left(2), 4) << "a level won";
}

TEST_F(SideFeaturesTest, TheMissionListShowsProgressAndOnlyFinishedRowsClaim) {
  save().allLevelWin = 3;
  LoadMain();
  // One row of each kind: unfinished, finished but not claimed, and already claimed. The purchase
  // published next takes the first from 3 left to 2, which the list shows as 1/3.
  Missions({{3, 3, false}, {2, 0, false}, {1, 0, true}});
  Publish(MissionProgress{3, 1});
  EXPECT_TRUE(form().obj_signDailymission->activeSelf()) << "a finished mission waits: the mark shows";
  auto* p = As<PopupDailyMission>(sc().popups.Show<PopupDailyMission>());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->missionTasks.size(), 3u);
  EXPECT_EQ(p->missionTasks[0]->txt_MissionDes->text, "Buy 3 soldiers (1/3)");
  EXPECT_FALSE(p->missionTasks[0]->claimable());
  EXPECT_TRUE(p->missionTasks[1]->claimable());
  EXPECT_TRUE(p->missionTasks[2]->obj_Complete->activeSelf());
  // Counts claimed missions and not finished ones: two rows are finished here, but only one reward
  // has been taken.
  EXPECT_EQ(p->txt_ProgressTarget->text, "1/3");
  EXPECT_FALSE(p->obj_BtnClaimTarget->activeSelf());

  const int bricks = save().bricks;
  p->missionTasks[0]->Btn_Claim();
  EXPECT_EQ(sc().popups.Find<PopupClaimBrick>(), nullptr) << "an unfinished row does not open the claim";
  p->missionTasks[1]->Btn_Claim();
  auto* claim = As<PopupClaimBrick>(sc().popups.Find<PopupClaimBrick>());
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->id, 2);
  EXPECT_FALSE(claim->obj_NoThanks->activeSelf());
  StepSeconds(2.1);
  EXPECT_TRUE(claim->obj_NoThanks->activeSelf());
  claim->Btn_NoThanks();
  // The second press comes before the popup has had time to close, and must not pay again.
  claim->Btn_NoThanks();
  EXPECT_EQ(save().bricks, bricks + 5) << "one claim pays once";
  EXPECT_TRUE(save().saveMission[1].isGotReward);
  StepSeconds(3);
  EXPECT_TRUE(p->isShowing) << "back to the list";
  // The only mission still open is unfinished, so nothing is waiting and the mark goes out.
  EXPECT_FALSE(form().obj_signDailymission->activeSelf());
}

TEST_F(SideFeaturesTest, TheDoubledClaimPaysTenOnlyForAGrantedAd) {
  save().allLevelWin = 3;
  LoadMain();
  Missions({{2, 0, false}, {5, 0, false}, {6, 2, false}});
  // The argument is the id of the mission to claim and not its row.
  auto* claim = As<PopupClaimBrick>(sc().popups.Show<PopupClaimBrick>(2));
  ASSERT_NE(claim, nullptr);
  const int bricks = save().bricks;
  ads.grant = false;
  claim->Btn_ClaimX2();
  EXPECT_EQ(save().bricks, bricks);
  EXPECT_FALSE(save().saveMission[0].isGotReward);
  EXPECT_TRUE(claim->isShowing);
  ads.grant = true;
  claim->Btn_ClaimX2();
  EXPECT_EQ(save().bricks, bricks + 10);
  EXPECT_TRUE(save().saveMission[0].isGotReward);
  // Mission 5 is finished as well, so this shows that the claim marks only the mission it was
  // opened for.
  EXPECT_FALSE(save().saveMission[1].isGotReward);
  EXPECT_TRUE(ads.Called("ShowRewardedAd scene_main claim_brick"));
}

TEST_F(SideFeaturesTest, TheCompletionRewardIsTakenOnceADay) {
  save().allLevelWin = 3;
  LoadMain();
  Missions({{2, 0, true}, {5, 0, true}, {6, 0, false}});
  auto* p = As<PopupDailyMission>(sc().popups.Show<PopupDailyMission>());
  const int bricks = save().bricks;
  p->Btn_Claim();
  EXPECT_EQ(save().bricks, bricks) << "not before all three are claimed";
  save().saveMission[2].isGotReward = true;
  // The save was changed behind the popup's back, so the popup has to read it again before its
  // button can appear.
  p->RefreshDailyMission();
  EXPECT_TRUE(p->obj_BtnClaimTarget->activeSelf());
  p->Btn_Claim();
  // The wait lets the first claim run to its end, so the second press is stopped by the saved flag
  // and not by an animation still playing. The total stays at one reward of 10.
  StepSeconds(3);
  p->Btn_Claim();
  EXPECT_EQ(save().bricks, bricks + 10);
  EXPECT_TRUE(save().isClaimMissionCompleteReward);
  EXPECT_FALSE(p->obj_BtnClaimTarget->activeSelf());
  EXPECT_FALSE(p->sliderProgress->gameObject()->activeSelf());
}

// --- gifts and soldiers -----------------------------------------------------

TEST_F(SideFeaturesTest, AReturningPlayerMeetsTheOfflineGiftOnceAnHour) {
  save().totalSession = 2;
  save().offLine = true;
  // Puts the last showing into the hour before, so that the gift is due again.
  save().timeLastOfflineEarningShow = HourNumber() - 1;
  LoadMain();
  auto* p = sc().popups.Find<PopupOfflineEarning>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isShowing);
  EXPECT_FALSE(save().offLine) << "the flag is used up by the gift that showed";
  // The flag is set once more so that only the hour can hold the second gift back.
  save().offLine = true;
  LoadMain();
  EXPECT_EQ(sc().popups.Find<PopupOfflineEarning>(), nullptr) << "not twice in one hour";
}

TEST_F(SideFeaturesTest, TheOfflineGiftPaysOnlyForAGrantedAd) {
  LoadMain();
  // Set before the popup opens, because the reward is worked out on opening: 6 + 4 = 10 purchases
  // give 6500.
  save().countBuyMeleeGold = 6;
  save().countBuyRangerGold = 4;
  auto* p = sc().popups.Show<PopupOfflineEarning>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->goldReward, 6500);
  Missions({{1, 10, false}});
  const int gold = save().gold;
  ads.grant = false;
  p->Btn_GetIt();
  EXPECT_EQ(save().gold, gold);
  EXPECT_TRUE(p->isShowing);
  ads.grant = true;
  p->Btn_GetIt();
  EXPECT_EQ(save().gold, gold + 6500);
  // 6500 gold counts as 6.5 thousands, and 10 - 6.5 leaves 3.5.
  EXPECT_FLOAT_EQ(Left(1), 3.5f);
  StepSeconds(3);
  EXPECT_FALSE(p->isShowing);
  EXPECT_TRUE(ads.Called("ShowRewardedAd Offline_Earning Btn_GetIt"));
}

TEST_F(SideFeaturesTest, TheExtraCoinGiftPaysBothPricesOnceAndTakesTheOfferAway) {
  save().allLevelWin = 3;
  // With no gold to begin with, the final balance is exactly what the gift paid.
  save().gold = 0;
  LoadMain();
  ASSERT_TRUE(form().extraCoinTransform->gameObject()->activeSelf()) << "the HUD offers it";
  auto* p = sc().popups.Show<PopupExtraCoin>();
  ASSERT_NE(p, nullptr);
  DataManager& d = *DataManager::instanceOrNull();
  const int both = d.GetSoldierPrice(SoldierType::Melee) + d.GetSoldierPrice(SoldierType::Range);
  EXPECT_EQ(p->reward, both);
  p->Btn_Collect();
  // Pressed again at once, while the popup is still closing.
  p->Btn_Collect();
  EXPECT_EQ(save().gold, both) << "one press pays";
  StepSeconds(3);
  EXPECT_FALSE(p->isShowing);
  EXPECT_FALSE(form().extraCoinTransform->gameObject()->activeSelf());
  EXPECT_FALSE(sc().isBlockInput) << "the screen is free again";
}

TEST_F(SideFeaturesTest, TheRosterLocksLevelsAboveTheNewestAndTheCardShowsTheLevel) {
  save().newestMeleeId = 4;
  save().newestRangeId = 2;
  LoadMain();
  auto* p = As<PopupAllCharacter>(sc().popups.Show<PopupAllCharacter>());
  ASSERT_NE(p, nullptr);
  const int levels = Soldiers().Of(SoldierType::Melee).maxLevel();
  // Makes sure that at least one row is locked, or the loop below would not test the lock at all.
  ASSERT_GT(levels, 4);
  EXPECT_EQ(p->shownRows(), levels);
  for (int i = 0; i < levels; ++i) {
    CharacterStatUI& row = *p->listCharacterStat[std::size_t(i)];
    // Row i shows level i + 1, so with level 4 as the newest, rows 0 to 3 are open.
    EXPECT_EQ(row.isUnlocked, i < 4) << i;
    EXPECT_EQ(row.obj_Lock->activeSelf(), i >= 4) << i;
    EXPECT_EQ(row.hp->text,
              Util::LargeNumberConvert(Soldiers().Of(SoldierType::Melee).Stats(i + 1)->health, TextColor::white));
  }
  // The same rows now show the ranged soldiers, whose newest level is 2: index 1 is open and index
  // 2 locked.
  p->Btn_Range();
  EXPECT_TRUE(p->listCharacterStat[1]->isUnlocked);
  EXPECT_FALSE(p->listCharacterStat[2]->isUnlocked);
  EXPECT_TRUE(p->obj_RangeEnable->activeSelf());
  EXPECT_FALSE(p->obj_MeleeEnable->activeSelf());

  // The arena announces a newly reached level; the main scene shows its card.
  Publish(SoldierLevelUnlocked{SoldierType::Melee, 5});
  // The roster is still open, so the new card has to be looked for on top of it.
  auto* card = As<PopupNewCharacter>(sc().popups.TopmostShowing());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->level, 5);
  EXPECT_EQ(card->damage->text,
            Util::LargeNumberConvert(Soldiers().Of(SoldierType::Melee).Stats(5)->damage, TextColor::white));
}

// --- settings, rating, no internet, debug panel -----------------------------

TEST_F(SideFeaturesTest, SwitchesPersistAndTheMixerFollowsAtOnce) {
  InstallGameSaveLevelRecord();  // the mixer reads the record, as in the game
  // Quiet stand-ins for the shipped clips (the synthesiser is not needed here).
  ContentReport sounds;
  // The clips are registered under the names in the shipped table, and before the scene loads, so
  // that the sound manager finds them.
  const SoundTable table = LoadSoundTable(ContentPath("sounds.json"), sounds);
  for (const auto& list : table.effects)
    for (const Data_Sound& d : list)
      AudioClips::Register(std::make_shared<AudioClip>(d.clip, std::vector<float>(22050, 0.1f)));
  for (const Data_Sound& d : table.tracks)
    AudioClips::Register(std::make_shared<AudioClip>(d.clip, std::vector<float>(22050, 0.1f)));
  LoadMain();
  SoundManager* sm = SoundManager::instanceOrNull();
  ASSERT_NE(sm, nullptr);
  auto* p = As<PopupSetting>(sc().popups.Show<PopupSetting>());
  ASSERT_NE(p, nullptr);
  save().volumeMusic = 35;  // whatever it was before, a switch gives 0 or 80
  p->Btn_Music();
  EXPECT_EQ(save().volumeMusic, 0);
  EXPECT_TRUE(p->obj_MusicOff->activeSelf());
  EXPECT_FALSE(sm->bgMusic->playing()) << "the music falls silent at once";
  p->Btn_Music();
  // Switching on gives the fixed volume of 80 and does not bring back the earlier 35.
  EXPECT_EQ(save().volumeMusic, 80);
  Step(2);
  EXPECT_TRUE(sm->bgMusic->playing()) << sm->bgMusic->clip() << " volume " << sm->bgMusic->audioSource->volume;

  p->Btn_Sound();
  EXPECT_EQ(save().volumeSound, 0);
  // The manager is asked to play an effect while the sound is off, so the source has to stay
  // silent.
  SoundManager::PlayEffect(SoundEffect(0));
  EXPECT_FALSE(sm->soundEffects[0]->playing());
  p->Close();
  EXPECT_NE(stored().find("\"volumeSound\":0"), std::string::npos) << "closing the popup saves";
  EXPECT_NE(stored().find("\"volumeMusic\":80"), std::string::npos);
}

// Each button is a pointer to a member function, so the three answers share one loop. A starRate
// of -1 means not asked yet. Closing or choosing fewer stars stores 0, which counts as an answer
// and stops the question from coming back.
TEST_F(SideFeaturesTest, TheRatingIsAskedOnceWhateverTheAnswer) {
  struct Case {
    void (PopupRateGame::*button)();
    int starRate;
    bool opensStore;
  } cases[] = {{&PopupRateGame::Btn_5Stars, 5, true},
               {&PopupRateGame::Btn_Below5Stars, 0, false},
               {&PopupRateGame::Btn_Close, 0, false}};
  for (const Case& c : cases) {
    save().allLevelWin = 4;
    save().starRate = -1;
    // Replaces the real opener, so that the test does not start a browser.
    Device::SetUrlOpener([](const std::string&) {});
    // Overwrites the last opened address. The store address from the first case would otherwise
    // remain and make the later cases look as if they had opened the store.
    Device::OpenURL("about:blank");
    LoadMain();
    auto* p = As<PopupRateGame>(sc().popups.Find<PopupRateGame>());
    ASSERT_NE(p, nullptr) << "asked at the start of a level after the third win";
    ASSERT_TRUE(p->isShowing);
    (p->*c.button)();
    EXPECT_EQ(save().starRate, c.starRate);
    EXPECT_EQ(Device::lastOpenedUrl() == Settings().AndroidStoreUrl(), c.opensStore);
    LoadMain();
    EXPECT_EQ(sc().popups.Find<PopupRateGame>(), nullptr) << "never again";
  }
}

TEST_F(SideFeaturesTest, NoInternetStaysUntilTheConnectionIsBack) {
  save().level = 2;
  save().allLevelWin = 2;
  // Has to be set before the scene loads, because the popup is shown at the scene's start.
  Device::SetNetworkAvailable(false);
  LoadMain();
  auto* p = As<PopupNoInternet>(sc().popups.Find<PopupNoInternet>());
  ASSERT_NE(p, nullptr);
  p->Btn_Ok();
  EXPECT_TRUE(p->isShowing);
  Device::SetNetworkAvailable(true);
  p->Btn_Ok();
  EXPECT_FALSE(p->isShowing);
  EXPECT_FALSE(sc().goldOver());
}

TEST_F(SideFeaturesTest, TheDebugPanelExistsOnlyInDevelopmentRuns) {
  // On from the beginning, so that in the first half only the run mode can keep the panel away.
  gm->isCheat = true;
  SetMode(false, false);
  LoadMain();
  form().Btn_TxtLevel_Cheat();
  EXPECT_EQ(sc().popups.Show<PopupCheat>(), nullptr);
  EXPECT_EQ(sc().popups.TopmostShowing(), nullptr);

  SetMode(false, true);
  GameRegistry registry;
  // Registered again after the mode has changed, since whether the panel is included is decided
  // during registration.
  RegisterSidePopups(registry);
  LoadMain();
  form().Btn_TxtLevel_Cheat();
  auto* p = As<PopupCheat>(sc().popups.TopmostShowing());
  ASSERT_NE(p, nullptr);
  // Bad numbers do nothing; switches apply on closing.
  for (const char* bad : {"", "0", "-3"}) {
    p->inputLevelText1->SetText(bad);
    p->Btn_GoTolevel();
    EXPECT_EQ(save().level, 1) << bad;
  }
  const int bricks = save().bricks;
  p->Btn_CheatBrick();
  EXPECT_EQ(save().bricks, bricks + 100);
  p->toggle_NoReward->SetIsOn(true);
  p->toggle_CheatGold->SetIsOn(true);
  // Closing is what applies the switches, so both effects are checked only after it.
  p->Close();
  EXPECT_TRUE(gm->isRemoveRewardAds);
  EXPECT_EQ(save().gold, PopupCheat::kCheatGold);
}

TEST_F(SideFeaturesTest, TheDebugPanelSavesTheRecordedPlayAndSaysWhere) {
  gm->isCheat = true;
  SetMode(false, true);
  GameRegistry registry;  // the panel is registered in development runs only
  RegisterSidePopups(registry);
  LoadMain();
  form().Btn_TxtLevel_Cheat();
  auto* p = As<PopupCheat>(sc().popups.TopmostShowing());
  ASSERT_NE(p, nullptr);
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "cheat_replay";
  // Removes what an earlier run may have left, or the check that no file exists could fail for the
  // wrong reason.
  std::filesystem::remove_all(dir);
  Device::SetTextFileFolder(dir.string());
  const std::filesystem::path file = dir / PopupCheat::kReplayFileName;

  // A desktop run without --record has nothing to save.
  ReplayLog::Stop();
  // Stop does not have to clear the text, so these checks run only when no earlier recording is
  // held in memory.
  if (ReplayLog::Text().empty()) {
    EXPECT_EQ(p->Btn_SaveReplay(), "");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_NE(p->txt_replay->text.find("Nothing recorded"), std::string::npos);
  }

  std::string error;
  OrderedJson header = OrderedJson::object();
  header["seed"] = 7;
  ASSERT_TRUE(ReplayLog::Start(header, "", error)) << error;
  // Taken before the button is pressed, so the saved file is compared with the log as it stood at
  // that moment.
  const std::string expected = ReplayLog::Text();
  EXPECT_EQ(p->Btn_SaveReplay(), file.string());
  ReplayLog::Stop();
  // Binary mode keeps line ends as they are, so the comparison is byte for byte on each platform.
  std::ifstream in(file, std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), expected) << "the log so far, closed as if the play ended";
  EXPECT_EQ(p->txt_replay->text, "Replay: " + file.string());
  // The folder is static state, so it is reset before the directory it names is removed.
  Device::SetTextFileFolder("");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cf
