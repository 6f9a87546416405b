/*
 * Drives the ad manager against a local ad network whose next results the tests choose, and checks
 * callbacks, saved view counts, recorded events and what is on screen. Boot hands a new network to
 * Ads, initialises the manager and waits for the first ads. A test then sets an outcome or load
 * failures on the network, calls a show or load on the manager and steps frames until the result
 * arrives. The outcome has to be set before the show it is meant for. The manager, the ad switches
 * and the event record are reached through static calls, so tests reset or clear them where counts
 * matter.
 */
#include "services/max_manager.h"

#include <gtest/gtest.h>

#include "core/save_fixture.h"
#include "platform/local_ad_network.h"
#include "platform/ui.h"
#include "services/ad_notices.h"
#include "services/ad_switches.h"

namespace cf {
namespace {

// Records what the app saw of a pause, for the resume-before-close rule.
class PauseWatcher : public Component {
 public:
  // Borrowed from the test and used without a null check, so it must be set before the first
  // pause.
  std::vector<std::string>* trace = nullptr;
  // The resume entry also notes showingAds at that very moment, which shows whether the mark was
  // still set when the app came back.
  void OnApplicationPause(bool paused) override {
    trace->push_back(
        paused ? "pause" : std::string("resume showingAds=") + (MaxManager::instanceOrNull()->showingAds ? "1" : "0"));
  }
};

// Tests start with a rewarded ad and an interstitial loaded and with no events or log lines
// captured.
class MaxManagerTest : public test::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // A fixed portrait size, since tests compare positions on screen, such as the banner's height
    // and the close button's centre.
    Screen::SetSize(1080, 1920);
    MaxManager::isAuthoringTool = false;
    // Boot uses the manager through mm(), which does not check for null, so the instance must
    // exist before Boot runs.
    Start();
    Boot();
  }
  void TearDown() override {
    // Ads gives up the network here, so `net` must not be used afterwards.
    Ads::Set(nullptr);
    SaveTest::TearDown();
  }
  // A fresh network and an initialised manager with both ads loaded.
  void Boot(LocalAdNetworkConfig cfg = {}) {
    auto n = std::make_unique<LocalAdNetwork>(cfg);
    // The pointer is taken before the move, which leaves `n` empty. A second Boot replaces the
    // network, so `net` has to be set anew each time.
    net = n.get();
    Ads::Set(std::move(n));
    mm().Init();
    // Waits just past the fill delay so that both first loads have been answered.
    StepSeconds(cfg.fillDelaySeconds + 0.1);
    EventRecorder::Clear();
    Log::ClearCapture();
  }
  MaxManager& mm() { return *MaxManager::instanceOrNull(); }
  static int Count(const char* service, const char* name) { return int(EventRecorder::Events(service, name).size()); }

  struct Outcome {
    // The callbacks made in Reward hold a reference to this, so it must outlive the ad.
    int finished = 0, failed = 0;
  };
  bool Reward(Outcome& o, bool withFail = true) {
    return mm().ShowRewardedAd(
        "Btn_BuyMelee", "BuyMelee", [&o] { ++o.finished; },
        withFail ? MaxManager::Callback([&o] { ++o.failed; }) : MaxManager::Callback());
  }

  LocalAdNetwork* net = nullptr;
};

// A closed ad was on screen, so it counts as watched although it fails; an ad that could not be
// displayed counts for nothing. Over the three rounds amountRewardWatched therefore rises by 1, 1
// and 0.
TEST_F(MaxManagerTest, RewardedOutcomesRunExactlyTheRightCallbackWhenTheAdEnds) {
  struct Case {
    AdOutcome outcome;
    int finished, failed;
    bool displayed;
  };
  const Case cases[] = {
      {AdOutcome::Granted, 1, 0, true},
      {AdOutcome::Closed, 0, 1, true},
      {AdOutcome::DisplayFail, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.outcome));
    // Holds in later rounds because the 2 s at the end of each round give the next ad time to
    // load.
    ASSERT_TRUE(mm().isRewardedVideoAvailable());
    EventRecorder::Clear();
    const int watchedBefore = save().amountRewardWatched;
    net->SetNextOutcome(c.outcome);
    Outcome o;
    EXPECT_TRUE(Reward(o));
    EXPECT_EQ(o.finished + o.failed, 0) << "nothing is decided before the ad ends";
    EXPECT_TRUE(mm().showingAds);
    // Six seconds outlast the ad's countdown, so the ad has ended whichever outcome was set.
    StepSeconds(6);
    EXPECT_EQ(o.finished, c.finished);
    EXPECT_EQ(o.failed, c.failed);
    EXPECT_FALSE(mm().showingAds);
    EXPECT_FALSE(net->isShowingFullScreen());
    EXPECT_FALSE(world->suspended());
    EXPECT_EQ(save().amountRewardWatched, watchedBefore + (c.displayed ? 1 : 0));
    // Closing early is no display failure: it runs the fail callback but records no
    // ads_reward_fail event.
    auto fails = EventRecorder::Events("analytics", "ads_reward_fail");
    EXPECT_EQ(fails.size(), c.outcome == AdOutcome::DisplayFail ? 1u : 0u);
    if (!fails.empty()) {
      EXPECT_EQ(fails[0]["params"]["scene"], "Btn_BuyMelee");
      // rfind with position 0 can match only at the start, so this checks the prefix and leaves
      // the rest of the message free.
      EXPECT_EQ(std::string(fails[0]["params"]["error"]).rfind("Display Fail: ", 0), 0u);
    }
    EXPECT_EQ(Count("attribution", "af_rewarded_ad_completed"), c.finished);
    StepSeconds(2);  // the next ad loads after every end
    EXPECT_EQ(o.finished, c.finished) << "a callback runs once";
    EXPECT_EQ(o.failed, c.failed);
  }
}

TEST_F(MaxManagerTest, AnAdPausesTheAppAndResumesItBeforeTheCloseCallback) {
  std::vector<std::string> trace;
  GameObject::Create("watcher")->AddComponent<PauseWatcher>()->trace = &trace;
  Step();
  net->SetNextOutcome(AdOutcome::Granted);
  const double gameTimeBefore = world->time().time;
  ASSERT_TRUE(mm().ShowRewardedAd("PopupLuckySpin", "SpinAds", [&] {
    trace.push_back(std::string("finish paused=") + (Application::isPaused() ? "1" : "0"));
  }));
  // The pause is set inside the show call itself, while the world's suspension is checked one
  // frame later.
  EXPECT_TRUE(Application::isPaused());
  Step();
  EXPECT_TRUE(world->suspended());
  StepSeconds(3);
  // Exact equality is meant: StepSeconds keeps running frames, but none of them may move game time
  // while the ad is up.
  EXPECT_EQ(world->time().time, gameTimeBefore) << "game time stands while the ad is up";
  StepSeconds(3);
  // The resume must come while showingAds is still 1, so that code reacting to the return can tell
  // an ad from a real absence; the finish callback then runs in an app that is no longer paused.
  EXPECT_EQ(trace, (std::vector<std::string>{"pause", "resume showingAds=1", "finish paused=0"}));
}

TEST_F(MaxManagerTest, ClosingTheScreenBeforeTheCountdownEndsGrantsNothing) {
  Outcome o;
  // No outcome is set, so the ad stays up and waits for the player's own tap.
  ASSERT_TRUE(Reward(o));
  StepSeconds(2);
  // A real finger on the screen's close button, while the world is suspended.
  UiSystem& ui = world->GetSystem<UiSystem>();
  ui.Refresh();
  GameObject* close = nullptr;
  // Looks in the draw list rather than among all objects, so the button must really be drawn.
  for (const auto& item : ui.drawList())
    if (item.graphic->gameObject()->name == "AdCloseButton") close = item.graphic->gameObject();
  ASSERT_NE(close, nullptr);
  Vec2 centre = close->GetComponent<RectTransform>()->WorldCenter();
  // Press and release each get their own input frame and Step, so the UI sees them one after the
  // other as from a finger. The position is converted first, because WorldCenter is in canvas
  // units and the pointer in screen units.
  Input::BeginFrame();
  Input::SetPointerPosition(CanvasSpace::CanvasToScreen(centre));
  Input::PointerDown();
  Step();
  Input::BeginFrame();
  Input::PointerUp();
  Step();
  Input::BeginFrame();
  Step(2);
  EXPECT_EQ(o.finished, 0);
  EXPECT_EQ(o.failed, 1);
  EXPECT_FALSE(world->suspended());
}

TEST_F(MaxManagerTest, NoAdLoadedFailsAtOnceShowsTheNoticeAndStartsALoad) {
  // The notices are built before the show, since the failed show is what switches one of them on.
  GameObject* canvas = ui::AddCanvas("canvasPopup", 10);
  AdNotices notices = BuildAdNotices(canvas->transform());
  net->SetNextOutcome(AdOutcome::Unavailable);
  const int loadsBefore = net->loadRequests(AdFormat::Rewarded);
  Outcome o;
  EXPECT_FALSE(Reward(o));
  // No frame has run since the call, so the fail callback must have run inside ShowRewardedAd.
  EXPECT_EQ(o.failed, 1);
  EXPECT_EQ(o.finished, 0);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Lỗi chưa load đc Video Ads"));
  EXPECT_TRUE(notices.obj_RewardAdsNotAvailable->activeSelf());
  EXPECT_FALSE(notices.obj_WaittingAds->activeSelf());
  EXPECT_EQ(net->loadRequests(AdFormat::Rewarded), loadsBefore + 1);
  EXPECT_FALSE(mm().showingAds);
  // 1.9 s and then 0.2 s more check both sides of the notice's 2 s. The load started by the failed
  // show fills within the same time.
  StepSeconds(1.9);
  EXPECT_TRUE(notices.obj_RewardAdsNotAvailable->activeSelf());
  StepSeconds(0.2);
  EXPECT_FALSE(notices.obj_RewardAdsNotAvailable->activeSelf()) << "the notice hides itself after 2 s";
  EXPECT_TRUE(mm().isRewardedVideoAvailable()) << "the new load filled";
  // Without a failure action the caller simply gets nothing.
  net->SetNextOutcome(AdOutcome::Unavailable);
  EXPECT_FALSE(Reward(o, false));
  EXPECT_EQ(o.finished, 0);
}

// The delay doubles from 2 s and stops growing at 16 s. Five failures give gaps of 2, 4, 8, 16 and
// 16 s; the sixth request succeeds and sets the attempt counter back to 0.
TEST_F(MaxManagerTest, LoadFailuresBackOffAndASuccessResetsTheDelay) {
  for (AdFormat format : {AdFormat::Rewarded, AdFormat::Interstitial}) {
    SCOPED_TRACE(AdFormatName(format));
    LocalAdNetworkConfig cfg;
    cfg.fillDelaySeconds = 0;  // a request fails on the next frame, so gaps are the delays
    Boot(cfg);
    auto requests = [&] { return net->loadRequests(format); };
    auto reload = [&] { format == AdFormat::Rewarded ? mm().LoadRewardedAd() : mm().LoadInterstitial(); };
    // Drop the held ad so the next request really goes out.
    net->SetNextOutcome(AdOutcome::Unavailable);
    net->FailNextLoads(format, 5);
    reload();
    std::vector<double> gaps;
    double last = world->time().time;
    // Read after reload, so the first request is the starting point and only the retries add gaps.
    int seen = requests();
    // The time limit ends the loop if no retry comes within 60 s of game time; the size check
    // below then fails.
    while (gaps.size() < 5 && world->time().time < last + 60) {
      Step();
      if (requests() != seen) {
        seen = requests();
        gaps.push_back(world->time().time - last);
        last = world->time().time;
      }
    }
    ASSERT_EQ(gaps.size(), 5u);
    const double expected[] = {2, 4, 8, 16, 16};
    // The tolerance is two and a half frames at 60 per second, because a failure and its retry
    // both land on whole frames.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(gaps[i], expected[i], 2.5 / 60) << "gap " << i;
    Step(2);
    // Rewarded ads and interstitials keep separate attempt counters, so each format is checked on
    // its own.
    ASSERT_EQ(format == AdFormat::Rewarded ? mm().rewardedRetryAttempt : mm().interstitialRetryAttempt, 0);
    // After the success the first failure waits 2 s again.
    net->SetNextOutcome(AdOutcome::Unavailable);
    net->FailNextLoads(format, 1);
    reload();
    seen = requests();
    last = world->time().time;
    while (requests() == seen && world->time().time < last + 30) Step();
    EXPECT_NEAR(world->time().time - last, 2.0, 2.5 / 60);
  }
}

TEST_F(MaxManagerTest, BannerAndMrecAreNeverShownTogether) {
  mm().ShowBanner();
  Step();
  EXPECT_TRUE(net->isAdViewShown(AdFormat::Banner));
  mm().ShowMRECsAds();
  mm().ShowMRECsAds();
  Step();
  EXPECT_TRUE(net->isAdViewShown(AdFormat::Mrec));
  EXPECT_FALSE(net->isAdViewShown(AdFormat::Banner));
  EXPECT_FALSE(mm().isBannerShowing);
  // Count covers both ShowMRECsAds calls above, so just the first may have recorded the event.
  EXPECT_EQ(Count("analytics", "ads_mrecs_show"), 1) << "a second show of a visible MREC reports nothing";
  mm().ShowBanner();
  Step();
  EXPECT_TRUE(net->isAdViewShown(AdFormat::Banner));
  EXPECT_FALSE(net->isAdViewShown(AdFormat::Mrec));
  EXPECT_FALSE(mm().isShowMRECsAds);
  // The placeholders are real screen objects at the bottom.
  GameObject* banner = GameObject::Find("AdBanner");
  ASSERT_NE(banner, nullptr);
  EXPECT_LT(banner->GetComponent<RectTransform>()->WorldCenter().y, 200.0f);
  // Revenue of each shown view is reported with the "Banner" format.
  bool sawBanner = false;
  for (const auto& e : EventRecorder::Events("analytics", "ad_impression"))
    sawBanner = sawBanner || e["params"]["ad_format"] == "Banner";
  EXPECT_TRUE(sawBanner);
  // Switches: with the banner suppressed, a reload hides it.
  AdSwitches::Get().isRemoveBannerAds = true;
  mm().ReloadBanner();
  EXPECT_FALSE(net->isAdViewShown(AdFormat::Banner));
  AdSwitches::Get().isRemoveAllAds = true;
  mm().ShowBanner();
  mm().ShowMRECsAds();
  EXPECT_FALSE(net->isAdViewShown(AdFormat::Banner));
  EXPECT_FALSE(net->isAdViewShown(AdFormat::Mrec));
}

TEST_F(MaxManagerTest, SuppressionSwitchesGrantRewardsAtOnceWithOnlyTheClickEvent) {
  struct Case {
    const char* what;
    // A pointer to member lets each row name the switch it turns on.
    bool AdSwitches::*flag;
  };
  const Case cases[] = {{"isRemoveRewardAds", &AdSwitches::isRemoveRewardAds},
                        {"isRemoveAllAds", &AdSwitches::isRemoveAllAds}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to the defaults first, so the second round tests isRemoveAllAds without
    // isRemoveRewardAds still being on.
    AdSwitches::Get() = AdSwitches{};
    AdSwitches::Get().*c.flag = true;
    EventRecorder::Clear();
    Outcome o;
    EXPECT_TRUE(Reward(o));
    EXPECT_EQ(o.finished, 1);
    EXPECT_EQ(o.failed, 0);
    EXPECT_FALSE(net->isShowingFullScreen());
    // The reward is granted without a frame passing, and no completion event is recorded, because
    // no ad was watched.
    ASSERT_EQ(EventRecorder::All().size(), 1u);
    EXPECT_EQ(EventRecorder::All()[0]["event"], "ads_reward_click");
  }
}

TEST_F(MaxManagerTest, WithoutInterstitialsAtStartUpNeitherInterstitialNorMrecIsSetUp) {
  // Set before a second Boot, because the switch has to be on when Init sets up the ad formats.
  AdSwitches::Get().isRemoveInterAds = true;
  Boot();
  EXPECT_EQ(net->loadRequests(AdFormat::Interstitial), 0);
  EXPECT_TRUE(mm().isRewardedVideoAvailable()) << "rewarded ads are always set up";
  int finished = 0;
  // The show returns false, yet the callback runs and isInterLastSuccess is true. A caller must
  // therefore continue from the callback and not from the return value.
  EXPECT_FALSE(mm().ShowInterstitial(
      "", [&] { ++finished; }, false));
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(mm().isInterLastSuccess);
  EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Ko đủ ĐK show InterFalse_True_False_False"));
}

TEST_F(MaxManagerTest, TheBuildSwitchCompletesEveryShowWithoutAnAd) {
  // Unlike the suppression switches, this one makes even an interstitial show return true, and not
  // so much as a click event is recorded.
  mm().IS_REMOVE_ADS = true;
  Outcome o;
  int inter = 0;
  EXPECT_TRUE(Reward(o));
  EXPECT_TRUE(mm().ShowInterstitial(
      "", [&] { ++inter; }, false));
  mm().ShowBanner();
  mm().ShowMRECsAds();
  Step();
  EXPECT_EQ(o.finished, 1);
  EXPECT_EQ(inter, 1);
  EXPECT_FALSE(net->isShowingFullScreen());
  EXPECT_FALSE(net->isAdViewShown(AdFormat::Banner));
  EXPECT_FALSE(net->isAdViewShown(AdFormat::Mrec));
  EXPECT_TRUE(EventRecorder::All().empty());
  EXPECT_EQ(mm()._rewardPlacement, "Btn_BuyMelee") << "the placement is still recorded";
}

TEST_F(MaxManagerTest, AnInterstitialCountsItsViewAndLeavesTheShowingMarkForTheAppOpenRule) {
  ASSERT_TRUE(mm().IsLoadInterstitial());
  net->SetNextOutcome(AdOutcome::Granted);
  int finished = 0;
  EXPECT_TRUE(mm().ShowInterstitial(
      "end_level", [&] { ++finished; }, false));
  StepSeconds(6);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(save().amountInterWatched, 1);
  // A rewarded ad clears this mark when it ends, but an interstitial leaves it set; the app-open
  // return rule reads it and clears it.
  EXPECT_TRUE(mm().showingAds);
  EXPECT_TRUE(mm().isInterLastSuccess);
  EXPECT_EQ(Count("analytics", "ads_inter_displayed"), 1);
  StepSeconds(1.5);
  EXPECT_TRUE(mm().IsLoadInterstitial()) << "the next interstitial loads after the close";
  // Not loaded: the callback still runs, a load starts, and the show says false.
  net->SetNextOutcome(AdOutcome::Unavailable);
  EXPECT_FALSE(mm().ShowInterstitial(
      "end_level", [&] { ++finished; }, false));
  EXPECT_EQ(finished, 2);
  // An interstitial that was not loaded counts as no success, while one held back by a switch
  // does, although both return false and run the callback.
  EXPECT_FALSE(mm().isInterLastSuccess);
}

}  // namespace
}  // namespace cf
