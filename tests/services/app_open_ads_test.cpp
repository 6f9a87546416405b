// The app-open advertisement and the start-up plugin flow: InitAll's order,
// the first-open flow with its timers, loading with the one-second retry,
// the 30 s guard, the handlers, and the return-from-background rule. Times
// away are moves of the injected device clock; waits are game frames.
#include "core/game_manager.h"
#include "loopback_server.h"
#include "platform/application.h"
#include "services/app_open_ads_manager.h"
#include "services/cdpr_ccpa.h"
#include "services/services_fixture.h"

namespace cf {
namespace {

constexpr const char* kUnit = "cf-local-app-open-android";

class AppOpenTest : public test::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Start();
  }
  // The manager initialised with one ad loaded (the network fills after 1 s).
  void Ready() {
    aoa().Init();
    StepSeconds(1.2);
    ASSERT_TRUE(aoa().IsAdAvailable());
  }
  // The player leaves the app for `seconds` and comes back.
  void Away(double seconds) {
    Application::SetPaused(*world, true);
    Clock::Move(seconds);
    Application::SetPaused(*world, false);
    Step(3);
  }
  // Frames with a short real pause each (loopback answers come from another thread).
  bool StepUntil(const std::function<bool()>& done, double limit = 10) {
    const double end = Time::time() + limit;
    while (!done() && Time::time() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Step();
    }
    return done();
  }
};

TEST_F(AppOpenTest, InitAllStartsTheServicesOneFrameApart) {
  pm().isCDPR_CCPA = true;
  pm().InitAll();
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "PluginManager_InitAll"));
  EXPECT_TRUE(fb().firebaseIniting);
  Step();  // the app-open client is asked now; it answers from the next frame's network tick
  EXPECT_FALSE(Log::Contains(LogLevel::Info, "AOA_Initialize()"));
  EXPECT_EQ(CDPR_CCPA::instanceOrNull(), nullptr);
  Step();
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "AOA_Initialize()"));
  ASSERT_NE(CDPR_CCPA::instanceOrNull(), nullptr);
  Step();  // the mediation client is asked now
  EXPECT_FALSE(net->isInitialized());
  Step();
  EXPECT_TRUE(net->isInitialized());
}

TEST_F(AppOpenTest, TheFirstOpenFlowWaitsForTheSwitchesAtMostThreeSecondsThenShowsTheAdItAllows) {
  test::LoopbackServer server;
  server.Answer("/first-on", 200, R"({"AOA_FirstOpen":"true"})", true);
  server.Answer("/first-off", 200, R"({"AOA_FirstOpen":"false"})", true);
  server.Answer("/session-off", 200, R"({"AOA_SessionStart":"false"})", true);
  struct Case {
    int totalSession;
    std::string path;  // "" : the service cannot be reached
    bool shows;
    double doneBefore, doneAfter;  // seconds after FirstOpen
  } cases[] = {
      {0, "", false, 3.1, 2.9},          // default switches: no ad, the 3 s rule ends the wait
      {0, "/first-off", false, 0.5, 0},  // the switches arrive: the flow ends at once
      {0, "/first-on", true, 0.5, 0},
      {2, "", true, 3.1, 2.9},  // a later launch: the session-start default is on
      {2, "/session-off", false, 0.5, 0},
      {2, "/first-on", true, 0.5, 0},  // the first-open switch is for the very first launch only; session start shows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " session " + std::to_string(c.totalSession));
    Restart();
    GameObject::Create("PluginManager")->AddComponent<PluginManager>()->isCDPR_CCPA = false;
    InstallNetwork();
    Start();
    save().totalSession = c.totalSession;
    Log::ClearCapture();
    UseRemoteSource(c.path.empty() ? "" : server.Url(c.path));
    pm().InitAll();
    StepSeconds(1.2);  // FirstOpen comes 3.5 s later in the game; the ad has loaded by then
    const double t0 = Time::time();
    pm().FirstOpen();
    ASSERT_TRUE(StepUntil([&] { return pm().isFirstOpen_Done; }));
    const double took = Time::time() - t0;
    EXPECT_LT(took, c.doneBefore);
    EXPECT_GE(took, c.doneAfter);
    EXPECT_EQ(Log::Contains(LogLevel::Info, "AOA_RemoteConfig TurnOn"), c.shows);
    Step(2);
    EXPECT_EQ(net->showingAppOpen(), c.shows);
    net->CloseFullScreen();
  }
}

TEST_F(AppOpenTest, SwitchesArrivingAfterTheThreeSecondsComeTooLateForTheFirstLaunch) {
  test::LoopbackServer server;
  server.Hold("/rc.json", R"({"AOA_FirstOpen":"true"})", true);
  UseRemoteSource(server.Url("/rc.json"));
  pm().InitAll();
  StepSeconds(1.2);
  pm().FirstOpen();
  StepSeconds(3.1);
  EXPECT_TRUE(pm().isFirstOpen_Done);
  server.Release();
  ASSERT_TRUE(StepUntil([&] { return fb().is_remote_config_success; }));
  EXPECT_TRUE(pm().AOA_FirstOpen);
  EXPECT_FALSE(Log::Contains(LogLevel::Info, "AOA_RemoteConfig TurnOn"));
  EXPECT_FALSE(net->showingAppOpen());
}

TEST_F(AppOpenTest, AConsentAnswerSlowerThanThreeSecondsEndsTheWaitForTheSwitchesAtOnce) {
  pm().isCDPR_CCPA = true;
  UseRemoteSource("");  // the switches never come
  pm().InitAll();
  StepSeconds(0.2);
  pm().FirstOpen();
  StepSeconds(5);
  CDPR_CCPA* consent = CDPR_CCPA::instanceOrNull();
  ASSERT_NE(consent, nullptr);
  ASSERT_TRUE(consent->GDPR->activeInHierarchy());
  EXPECT_FALSE(pm().isFirstOpen_Done);
  consent->BtnNoThanks();
  Step(3);
  EXPECT_TRUE(pm().isFirstOpen_Done);
  EXPECT_EQ(DataConsent::state(), ConsentState::Refused);
}

TEST_F(AppOpenTest, ALoadErrorIsRetriedEverySecondUntilAnAdLoads) {
  LocalAdNetworkConfig cfg;
  cfg.fillDelaySeconds = 0;
  InstallNetwork(cfg);
  net->FailNextLoads(AdFormat::AppOpen, 3);
  aoa().Init();
  Step(3);
  EXPECT_EQ(net->loadRequests(AdFormat::AppOpen), 1);
  EXPECT_FALSE(aoa().isLoading);
  for (int n = 2; n <= 4; ++n) {
    StepSeconds(1.05);  // a second of game time after the failure, plus the network's frame
    EXPECT_EQ(net->loadRequests(AdFormat::AppOpen), n);
  }
  Step(2);
  EXPECT_TRUE(aoa().IsAdAvailable());
  EXPECT_EQ(Log::Count("Failed to load the ad. (reason: No fill (code 204))"), 3u);
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "AOA_ Load AOA thanh cong"));
  // One ad at a time: asking again while one is loaded or loading requests nothing.
  aoa().LoadAd();
  EXPECT_EQ(net->loadRequests(AdFormat::AppOpen), 4);
}

TEST_F(AppOpenTest, TheReturnRuleNeedsTheFirstOpenFlowEnoughTimeAwayAndThirtySecondsSinceTheLastAd) {
  struct Case {
    double away;
    bool flowDone;
    bool switchApps;
    const char* logged;
    bool shows;
  } cases[] = {
      {10, true, true, "AOA_Vừa xem Ads xong", false},
      // Long enough away to ask, but the guard counts from the moment the player left.
      {20, true, true, "AOA_Loi thoi gian capping", false},
      {40, true, true, "AOA_ ShowAdIfAvailable() thanh cong", true},
      {40, true, false, "AOA_Vừa xem Ads xong", false},
      {40, false, true, "AOA_Back ra ngoài", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.away) + (c.flowDone ? "" : " during start-up") + (c.switchApps ? "" : " switch off"));
    Restart();
    GameObject::Create("PluginManager")->AddComponent<PluginManager>();
    InstallNetwork();
    Ready();
    pm().isFirstOpen_Done = c.flowDone;
    pm().AOA_SwitchApps = c.switchApps;
    Log::ClearCapture();
    Away(c.away);
    EXPECT_TRUE(Log::Contains(LogLevel::Info, c.logged));
    EXPECT_EQ(Log::Contains(LogLevel::Info, "AOA_Khi vào lại game_True_"), c.flowDone);
    EXPECT_EQ(net->showingAppOpen(), c.shows);
    net->CloseFullScreen();
  }
}

TEST_F(AppOpenTest, AClosedAdIsReplacedAtOnceAndNoNewOneShowsWithinThirtySeconds) {
  Ready();
  pm().isFirstOpen_Done = true;
  net->SetNextOutcome(AdOutcome::Granted);  // watched to the end of its countdown, then closed
  Away(40);
  ASSERT_TRUE(net->showingAppOpen());
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "Displayed app open ad"));
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "Recorded ad impression"));
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "Received paid event. (currency: USD, value: 10000"));
  EXPECT_TRUE(aoa().isShowingAd);
  StepSeconds(5.2);
  EXPECT_FALSE(net->showingAppOpen());
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "Closed app open ad"));
  EXPECT_FALSE(aoa().isShowingAd);
  EXPECT_EQ(net->loadRequests(AdFormat::AppOpen), 2) << "the next ad is asked for at once";
  StepSeconds(1.2);
  ASSERT_TRUE(aoa().IsAdAvailable());
  Log::ClearCapture();
  aoa().ShowAdIfAvailable();
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "AOA_Loi thoi gian capping"));
  Clock::Move(30);
  aoa().ShowAdIfAvailable();
  Step(2);
  EXPECT_TRUE(net->showingAppOpen());
}

TEST_F(AppOpenTest, ComingBackFromAnInterstitialNeverShowsAnAppOpenAdAndClearsTheShowingMark) {
  mm().Init();
  Ready();
  pm().isFirstOpen_Done = true;
  net->SetNextOutcome(AdOutcome::Granted);
  ASSERT_TRUE(mm().ShowInterstitial("Btn_Claim", {}, false));
  EXPECT_TRUE(mm().showingAds);
  Clock::Move(60);  // long enough away: only the interstitial's mark stands in the way
  StepSeconds(5.2);
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "AOA_Khi vào lại game_False_True_"));
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "AOA_Vừa xem Ads xong"));
  EXPECT_FALSE(mm().showingAds);
  EXPECT_FALSE(mm().isStartWaitting_Inter);
  Step(3);
  EXPECT_FALSE(net->isShowingFullScreen());
}

TEST_F(AppOpenTest, AShowIsRefusedWhileAnythingElseHoldsTheScreenOrTheDevelopmentRunIsOn) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    const char* logged;
  } cases[] = {
      {"no ad", [] { AppOpenAdsManager::instanceOrNull()->ad = nullptr; }, "AOA_RemoveAll Ads hoặc đang show ads khác"},
      {"another ad", [] { MaxManager::instanceOrNull()->showingAds = true; },
       "AOA_RemoveAll Ads hoặc đang show ads khác"},
      {"development", [] { SetMode(true, true); }, "AOA_Ko show trong Editor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    GameObject::Create("PluginManager")->AddComponent<PluginManager>();
    InstallNetwork();
    SetMode(false, false);
    Ready();
    c.setup();
    Log::ClearCapture();
    aoa().ShowAdIfAvailable();
    Step(2);
    EXPECT_TRUE(Log::Contains(LogLevel::Info, c.logged));
    EXPECT_FALSE(net->showingAppOpen());
    EXPECT_FALSE(aoa().isStartWaittingAd);
  }
}

TEST_F(AppOpenTest, TheBuildsNoAdsSwitchLeavesAppOpenAdsToTheirOwnSwitches) {
  // IS_REMOVE_ADS is the ad manager's: its shows complete without an ad. The
  // app-open ad answers to isRemoveAllAds and isRemoveAppOpenAds only.
  ChangeSettings([](GameSettings& s) { s.IS_REMOVE_ADS = true; });
  Restart();
  GameObject::Create("PluginManager")->AddComponent<PluginManager>();
  InstallNetwork();
  GameManager* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
  ASSERT_NE(gm, nullptr);
  EXPECT_FALSE(gm->isRemoveAllAds);
  Ready();
  aoa().ShowAdIfAvailable();
  Step(2);
  EXPECT_TRUE(net->showingAppOpen());
}

TEST_F(AppOpenTest, AFailureToPresentDropsTheAdAndAsksForTheNext) {
  Ready();
  net->SetNextOutcome(AdOutcome::DisplayFail);
  aoa().ShowAdIfAvailable();
  EXPECT_TRUE(aoa().isStartWaittingAd);
  Step(2);
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "Failed to present the ad (reason: ad failed to display (code -5001))"));
  EXPECT_FALSE(aoa().isStartWaittingAd);
  EXPECT_FALSE(aoa().isShowingAd);
  EXPECT_EQ(net->loadRequests(AdFormat::AppOpen), 2);
  // A dropped show never reaches the screen, even once an ad arrives.
  aoa().ShowAOA();
  aoa().DropShowAOA();
  StepSeconds(1.5);
  EXPECT_TRUE(aoa().IsAdAvailable());
  EXPECT_FALSE(net->showingAppOpen());
}

}  // namespace
}  // namespace cf
