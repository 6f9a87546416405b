#include "core/form_main.h"

#include "arena/army_shop.h"
#include "core/arena_stage.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/hud_fixture.h"
#include "meta/popup_end_level.h"
#include "platform/effects.h"
#include "platform/local_ad_network.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "presentation/currency_counter.h"
#include "services/max_manager.h"

namespace cf {
namespace {

using test::Heard;
using test::HudTest;

class FormMainTest : public HudTest {
 protected:
  class AllFeatures;
};

// Stand-ins for the features a build may lack (their popups and the
// collection scene), so every menu button has something to open; only what
// was missing is added, and removed again.
class FormMainTest::AllFeatures {
 public:
  AllFeatures() {
    for (const char* popup :
         {"PopupSetting", "PopupLuckySpin", "PopupAllCharacter", "PopupDailyChallenge", "PopupDailyMission"})
      if (!Templates::Has(popup)) {
        FormMainTest::RegisterTestPopup<PopupBase>(popup);
        popups_.push_back(popup);
      }
    if (!SceneManager::Find("Collection")) {
      SceneManager::Register("Collection", [] {});
      scene_ = true;
    }
  }
  ~AllFeatures() {
    for (const char* p : popups_) Templates::Unregister(p);
    if (scene_) SceneManager::Unregister("Collection");
  }

 private:
  std::vector<const char*> popups_;
  bool scene_ = false;
};

TEST_F(FormMainTest, CooldownShowsMinutesAndSecondsOnly) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {{3907, "05:07"}, {59.9, "00:59"}, {0, "00:00"}, {7200, "00:00"}, {-3, "00:00"}};
  for (const Case& c : cases) EXPECT_EQ(FormMain::FormatCooldown(c.seconds), c.text) << c.seconds;

  LoadMain();
  dm().spinResetTimestamp = LocalDateTime::FromLocalEpochSeconds(int64_t(Clock::LocalEpochSeconds()) + 3907);
  Clock::InjectSeconds(double(dm().spinResetTimestamp.ToLocalEpochSeconds()) - 3907);
  form().UpdateUI();
  EXPECT_EQ(form().txt_Time->text, "05:07");
  EXPECT_TRUE(Active(form().obj_Cooldown));
  EXPECT_FALSE(Active(form().obj_Spinable));
  Clock::Move(3908);
  form().UpdateUI();
  EXPECT_TRUE(Active(form().obj_Spinable));
}

TEST_F(FormMainTest, FirstLevelShowsTheBuyTutorialAndHidesMetaButtons) {
  LoadMain();
  EXPECT_EQ(form().txt_Level->text, "Level 1");
  EXPECT_TRUE(Active(form().obj_BuyTutorial));
  EXPECT_FALSE(Active(form().obj_BuyRangeButton));
  EXPECT_TRUE(TweenSystem::Current().IsTweening(form().handRTBuyTutorial->gameObject()));
  EXPECT_FALSE(Active(form().obj_btnCollection));
  EXPECT_FALSE(Active(form().obj_btnDailyMission));
  EXPECT_FALSE(Active(form().obj_btnDailyChallenge));
  EXPECT_FALSE(Active(form().obj_BtnLevelRise));
  // At the arena the board stays blocked for the tutorial, and the hand pulses over the buy button.
  form().EnterBattle();
  EXPECT_TRUE(Active(form().obj_Battle));
  EXPECT_TRUE(sc().isBlockControl);
  StepSeconds(0.25);
  EXPECT_GT(form().handRTBuyTutorial->transform()->localScale().x, 1.05f);
}

TEST_F(FormMainTest, EveryMenuCaptionSitsOnOneLineInsideItsButton) {
  save().allLevelWin = 8;  // every menu button is shown
  AllFeatures all;
  LoadMain();
  std::vector<Text*> texts;
  form().gameObject()->GetComponentsInChildren(texts, true);
  int captions = 0;
  for (Text* t : texts) {
    if (t->gameObject()->name != "txt_Caption" || t->text.empty()) continue;
    ++captions;
    SCOPED_TRACE(t->text);
    const TextLayout& l = t->layout();
    EXPECT_EQ(l.lineWidths.size(), 1u);
    EXPECT_LE(l.width, t->GetComponent<RectTransform>()->size().x);
    EXPECT_GE(t->fontSize, 20.0f) << "still readable";
  }
  EXPECT_GE(captions, 6);
}

TEST_F(FormMainTest, FirstMeleeBuyOfTheFirstLevelStartsTheMergeHandBetweenTheTwoCells) {
  RegisterLevelContent();
  LoadMain();
  form().EnterBattle();
  ArmyShop* shop = ArmyShop::ins();
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(form().handRTBuyTutorial->gameObject()->activeInHierarchy());
  shop->Btn_BuyMelee();
  EXPECT_FALSE(form().handRTBuyTutorial->gameObject()->activeInHierarchy()) << "the buy hand goes with its group";
  EXPECT_TRUE(Active(form().obj_MergeTutorial));
  EXPECT_TRUE(TweenSystem::Current().IsTweening(form().handRTMergeTutorial->gameObject()));
  StepSeconds(1.0);
  EXPECT_GT(form().arrowImageMergeTutorial->fillAmount, 0.0f);
  EXPECT_FALSE(Log::Contains("FormMain.ShowTutorial")) << "the shop reached the form, not its fallback";
}

TEST_F(FormMainTest, LevelRiseDotCountsOnlyRewardsAlreadyReached) {
  struct Case {
    int allLevelWin;
    std::vector<bool> collected;
    bool dot;
  };
  const Case cases[] = {
      {8, {true, false, false}, true},   // reward 1 (from 8) is pending; reward 2 (from 12) does not count yet
      {11, {true, true, false}, false},  // reward 2 not reached
      {12, {true, true, false}, true},
      {3, {false, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allLevelWin);
    save().allLevelWin = c.allLevelWin;
    save().levelRewardCollected = c.collected;
    LoadMain();
    EXPECT_EQ(Active(form().obj_DotBtnLevelRise), c.dot);
    EXPECT_EQ(form().levelRiseTweener.isPlaying(), c.dot);
  }
  // Once collected the pulse rests at its start and does not come back in this scene.
  save().allLevelWin = 8;
  save().levelRewardCollected = {true, false, false};
  LoadMain();
  save().levelRewardCollected = {true, true, false};
  form().UpdateLevelRiseAnimation();
  EXPECT_FALSE(Active(form().obj_DotBtnLevelRise));
  EXPECT_TRUE(form().levelRiseTweener.active());
  EXPECT_FALSE(form().levelRiseTweener.isPlaying());
}

TEST_F(FormMainTest, ExtraCoinOfferFromTheThirdLevelWithTheSumOfBothPrices) {
  for (int level : {2, 3}) {
    SCOPED_TRACE(level);
    save().allLevelWin = level;
    save().gold = 0;
    LoadMain();
    bool shown = Active(form().extraCoinTransform->gameObject());
    EXPECT_EQ(shown, level == 3);
    if (!shown) continue;
    int sum = dm().GetSoldierPrice(SoldierType::Melee) + dm().GetSoldierPrice(SoldierType::Range);
    EXPECT_EQ(form().rewardExtraCoin, sum);
    EXPECT_EQ(form().txt_extraGold->text, std::to_string(sum));
    // A later check while still short re-shows it after 2 s, once.
    form().extraCoinTransform->gameObject()->SetActive(false);
    form().CheckForExtraCoin();
    form().CheckForExtraCoin();
    EXPECT_TRUE(form().isReshowing);
    StepSeconds(2.1);
    EXPECT_FALSE(form().isReshowing);
    EXPECT_TRUE(Active(form().extraCoinTransform->gameObject()));
    // Rich enough: hidden.
    save().gold = 100000;
    form().CheckForExtraCoin();
    EXPECT_FALSE(Active(form().extraCoinTransform->gameObject()));
  }
}

TEST_F(FormMainTest, ExtraCoinPaysOnlyForAWatchedAdvertisement) {
  // The ad manager on the local network, as in the game.
  auto n = std::make_unique<LocalAdNetwork>();
  LocalAdNetwork* net = n.get();
  Ads::Set(std::move(n));
  MaxManager* mm = MaxManager::instanceOrNull();
  ASSERT_NE(mm, nullptr);
  mm->Init();
  Game().SetAds(mm);
  save().allLevelWin = 3;
  save().gold = 0;
  LoadMain();
  StepSeconds(1.2);  // the rewarded ad loads
  const int reward = form().rewardExtraCoin;
  ASSERT_GT(reward, 0);
  GameObject* offer = form().extraCoinTransform->gameObject();
  struct Case {
    AdOutcome outcome;
    const char* what;
    int gold;
  } cases[] = {
      {AdOutcome::Unavailable, "no ad loaded", 0},
      {AdOutcome::Closed, "closed early", 0},
      {AdOutcome::DisplayFail, "failed to show", 0},
      {AdOutcome::Granted, "watched to the end", reward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(offer->activeSelf());
    net->SetNextOutcome(c.outcome);
    form().Btn_ExtraCoin();
    StepSeconds(8);  // the ad's countdown, the flight of the coins, the next ad's load
    EXPECT_EQ(save().gold, c.gold);
    EXPECT_FALSE(sc().isBlockInput);
    EXPECT_EQ(offer->activeSelf(), c.gold == 0) << "a failure leaves the offer as it was";
  }
  Game().ClearAds(mm);
  Ads::Set(nullptr);
}

TEST_F(FormMainTest, MenuButtonsShowOnlyForFeaturesInTheBuild) {
  save().allLevelWin = 9;  // every menu button's own rule would show it
  auto shown = [this](const char* name) {
    std::vector<Button*> buttons;
    form().gameObject()->GetComponentsInChildren(buttons, true);
    for (Button* b : buttons)
      if (b->gameObject()->name == name) return b->gameObject()->activeInHierarchy();
    ADD_FAILURE() << "no button " << name;
    return false;
  };
  LoadMain();
  Step();
  struct Case {
    const char* button;
    const char* popup;  // nullptr: the collection scene
  } cases[] = {{"btn_LevelRise", "PopupLevelRise"},
               {"btn_Settings", "PopupSetting"},
               {"btn_LuckySpin", "PopupLuckySpin"},
               {"btn_AllCharacter", "PopupAllCharacter"},
               {"obj_btnDailyChallenge", "PopupDailyChallenge"},
               {"obj_btnDailyMission", "PopupDailyMission"},
               {"obj_btnCollection", nullptr}};
  auto inBuild = [](const Case& c) {
    return c.popup ? Templates::Has(c.popup) : SceneManager::Find("Collection") != nullptr;
  };
  ASSERT_TRUE(Templates::Has("PopupLevelRise"));
  for (const Case& c : cases) EXPECT_EQ(shown(c.button), inBuild(c)) << c.button;
  // A build with the features: their buttons come back.
  AllFeatures all;
  LoadMain();
  Step();
  for (const Case& c : cases) EXPECT_TRUE(shown(c.button)) << c.button;
}

TEST_F(FormMainTest, StartPlaysRun2OnOddLevelsAndRun1OnEven) {
  for (int level : {1, 2, 5, 8}) {
    save().allLevelWin = level;
    LoadMain();
    Heard<MusicCue> music;
    form().Btn_Start();
    ASSERT_EQ(music.count(), 1u);
    EXPECT_EQ(music.events[0].track, level % 2 ? BGMusic::Run2 : BGMusic::Run1) << level;
    EXPECT_FALSE(Active(form().obj_btnStart));
    EXPECT_FALSE(Active(form().obj_StartGame));
    EXPECT_FALSE(sc().brick->gameObject()->activeSelf());
    // The menu goes with the pre-run group: no meta button lies over the road.
    EXPECT_FALSE(form().obj_btnDailyMission->activeInHierarchy()) << level;
    EXPECT_FALSE(form().obj_BtnLevelRise->activeInHierarchy()) << level;
  }
}

TEST_F(FormMainTest, DotsFollowMissionsAndBricks) {
  save().allLevelWin = 2;
  save().saveMission = {{1, 5, false}, {2, 0, true}};
  save().bricks = 0;
  LoadMain();
  EXPECT_FALSE(Active(form().obj_signDailymission));
  EXPECT_FALSE(Active(form().obj_signCollection));
  // A finished, unclaimed mission; enough bricks for the first statue (through ChangeCurrency).
  save().saveMission[0].progressMission = 0;
  dm().ChangeCurrency(Currency::Brick, gm->maxBlocks[0], "test");
  EXPECT_TRUE(Active(form().obj_signDailymission));
  EXPECT_TRUE(Active(form().obj_signCollection));
  EXPECT_EQ(sc().brick->GoldAmount(), gm->maxBlocks[0]);
  // Statue 0 done, statue 1 needs more; a record with more statues than the table is read safely.
  save().SaveStatues = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}};
  for (auto& st : save().SaveStatues) st.isDone = true;
  save().SaveStatues.back().isDone = false;
  save().isClaimMissionCompleteReward = true;
  form().CheckSignDailyMissionAndCollection();
  EXPECT_FALSE(Active(form().obj_signCollection));
  EXPECT_FALSE(Active(form().obj_signDailymission));
  EXPECT_FLOAT_EQ(form().cg_btnDailyMission->alpha, 0.5f);
}

TEST_F(FormMainTest, WinPlaysFireworksThenOpensTheEndLevelPopup) {
  LoadMain();
  Heard<SoundCue> sounds;
  Heard<MusicCue> music;
  form().Win();
  EXPECT_EQ(sounds.count([](const SoundCue& c) { return c.effect == SoundEffect::Victory; }), 1u);
  StepSeconds(form().time_1stFW + 0.05);
  EXPECT_TRUE(form().fireworks[0]->gameObject()->activeSelf());
  EXPECT_EQ(sc().popups.Find<PopupEndLevel>(), nullptr);
  StepSeconds(form().time_Popup);
  PopupEndLevel* end = sc().popups.Find<PopupEndLevel>();
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->isShowing);
  EXPECT_TRUE(end->isVictory);
  StepSeconds(2.0);
  ASSERT_FALSE(music.events.empty());
  EXPECT_EQ(music.events.back().track, BGMusic::Menu);
}

TEST_F(FormMainTest, KeysFillTheSlotsInOrder) {
  LoadMain();
  for (int k = 1; k <= 4; ++k) {
    form().CollectKey();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Active(form().obj_Keys[std::size_t(i)]), i < k) << k << " " << i;
      EXPECT_EQ(Active(form().obj_EmptyKeys[std::size_t(i)]), i >= k);
    }
  }
  EXPECT_EQ(save().keyCollected, 4);
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

// What the level and the road announce, the main scene's HUD answers.
TEST_F(FormMainTest, TheHudAnswersTheLevelsAnnouncements) {
  save().allLevelWin = 2;
  LoadMain();
  // A lost battle: the field stays frozen two seconds, then the reward popup shows the defeat.
  Publish(LevelEnded{false, 2, 0, 30, 1});
  StepSeconds(1.9);
  EXPECT_EQ(sc().popups.Find<PopupEndLevel>(), nullptr);
  StepSeconds(0.2);
  PopupEndLevel* end = sc().popups.Find<PopupEndLevel>();
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->isShowing);
  EXPECT_FALSE(end->isVictory);
  // A crowd wiped out on the road: the loss popup.
  Publish(RunLost{});
  PopupLose* lose = sc().popups.Find<PopupLose>();
  ASSERT_NE(lose, nullptr);
  EXPECT_TRUE(lose->isShowing);
  // A key on the road is counted and shown; the arrival shows the battle buttons.
  int keys = save().keyCollected;
  Publish(KeyCollected{});
  EXPECT_EQ(save().keyCollected, keys + 1);
  Publish(ArenaReached{});
  EXPECT_TRUE(Active(form().obj_Battle));
}

TEST_F(FormMainTest, AHudGoneFromItsSceneHearsNothing) {
  LoadMain();
  Ref<FormMain> old(&form());
  Destroy(old->gameObject());
  Step();
  EXPECT_FALSE(old);
  int keys = save().keyCollected;
  Publish(KeyCollected{});
  Publish(LevelEnded{true, 1, 0, 1, 1});
  EXPECT_EQ(save().keyCollected, keys);
}

}  // namespace
}  // namespace cf
