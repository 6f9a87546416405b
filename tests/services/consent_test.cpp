// The consent popup (the region lookup over a loopback server, the 3 s
// rule, both panels, the two store keys, the answers, the policy link) and
// the gate that keeps data on the device until the player agrees.
#include "platform/consent.h"

#include "loopback_server.h"
#include "services/appsflyer_event_register.h"
#include "services/cdpr_ccpa.h"
#include "services/services_fixture.h"

namespace cf {
namespace {

// Tests open a popup in a restarted game with Open, run frames with Settle until the region lookup
// has ended, then read the panels, the store keys and the DataConsent state.
class ConsentTest : public test::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The consent state is reached through static calls, so an answer given in one test could
    // otherwise still hold in the next, where the checks start from Unsettled.
    DataConsent::Reset();
  }
  // A fresh run's popup asking `url`, shown by the first-open flow.
  CDPR_CCPA& Open(const std::string& url) {
    // The store outlives the restart, which is how a second Open in one test plays a later run. A
    // test that wants a first run again calls DeleteAll and Reset itself.
    Restart();
    ChangeSettings([&](GameSettings& s) { s.geolocationUrl = url; });
    CDPR_CCPA* c = CDPR_CCPA::Create();
    c->Init();
    c->ShowPopup();
    return *c;
  }
  // Frames until the lookup ended and the popup moved on.
  void Settle(CDPR_CCPA& c) {
    // isDetectCountryDone turns true after a failed lookup too, so the offline and error cases
    // also end here. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(test::StepUntil([&] { Step(); }, [&] { return c.isDetectCountryDone; }));
    Step(2);
  }
  // A missing panel counts as not up, and so does one that is switched on below a hidden parent.
  static bool Up(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
  // The button of the shown panel with this handler, pressed as the UI does.
  static void Press(CDPR_CCPA& c, const char* handler) {
    // Searches the CCPA panel if it is up and the GDPR one otherwise, so a panel has to be showing
    // when this is called.
    std::vector<Button*> buttons;
    (Up(c.CCPA) ? c.CCPA : c.GDPR)->GetComponentsInChildren(buttons);
    // Leaves at the first match, so one click runs and the failure below is reached only when no
    // button has this handler.
    for (Button* b : buttons)
      if (b->handlerName == handler) return b->onClick.Invoke();
    ADD_FAILURE() << "no button " << handler;
  }
};

// Only a good answer with exactly "California" brings up the CCPA panel. A failed lookup is logged
// as an error, yet the player still gets the GDPR panel and the store gets 0, so start-up never
// hangs on the service.
TEST_F(ConsentTest, TheRegionChoosesThePanelAndEveryOtherAnswerCountsAsNotCalifornia) {
  test::LoopbackServer server;
  server.Answer("/ca", 200, R"({"status":"success","country":"United States","regionName":"California"})");
  // The comparison heeds case: this is a valid answer, so no error is logged, but it does not
  // count as California.
  server.Answer("/lower", 200, R"({"regionName":"california"})");
  server.Answer("/tx", 200, R"({"regionName":"Texas","city":"Austin"})");
  server.Answer("/err", 500, "{}");
  // Valid JSON that names California, but the 20000 filler characters take it past the 16384 byte
  // limit, so the size alone must reject it.
  server.Answer("/huge", 200, R"({"regionName":"California","isp":")" + std::string(20000, 'x') + "\"}");
  server.Answer("/junk", 200, "<html>busy</html>");
  // The key is there but holds a number, which must end in the same error as a body that is not
  // JSON.
  server.Answer("/number", 200, R"({"regionName":6})");
  struct Case {
    std::string path;
    bool network;
    bool ccpa;
    const char* logged;  // an error the lookup leaves, or ""
  } cases[] = {
      {"/ca", true, true, ""},
      {"/lower", true, false, ""},
      {"/tx", true, false, ""},
      {"/err", true, false, "country lookup failed: HTTP 500"},
      {"/huge", true, false, "larger than 16384 bytes"},
      {"/junk", true, false, "without a regionName text"},
      {"/number", true, false, "without a regionName text"},
      {"/ca", false, false, "country lookup failed: no network connection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.network ? "" : " offline"));
    // The last row asks for the path that would answer California, so the missing network alone
    // decides its result.
    Device::SetNetworkAvailable(c.network);
    Log::ClearCapture();
    CDPR_CCPA& popup = Open(server.Url(c.path));
    Settle(popup);
    EXPECT_EQ(Up(popup.CCPA), c.ccpa);
    EXPECT_EQ(Up(popup.GDPR), !c.ccpa);
    EXPECT_EQ(popup.isCalifornia, c.ccpa);
    EXPECT_EQ(popup.toggleAge, c.ccpa ? popup.toggleAgeCCPA : popup.toggleAgeGDPR);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(store->GetInt("IsCalifornia", -1), c.ccpa ? 1 : 0);
    EXPECT_FALSE(popup.isComplete);
    if (*c.logged) {
      EXPECT_TRUE(Log::Contains(LogLevel::Error, c.logged));
    }
    // Choosing a panel is not an answer: the gate stays unsettled until a button is pressed.
    EXPECT_EQ(DataConsent::state(), ConsentState::Unsettled);
  }
}

TEST_F(ConsentTest, ALookupSlowerThanThreeSecondsShowsTheEuropeanPanelAndOnlyChangesTheRegionLater) {
  test::LoopbackServer server;
  server.Hold("/slow", R"({"regionName":"California"})");
  CDPR_CCPA& popup = Open(server.Url("/slow"));
  // 2.9 s and then 0.2 s more put the two checks on either side of the 3 s limit.
  StepSeconds(2.9);
  EXPECT_FALSE(Up(popup.GDPR));
  EXPECT_FALSE(popup.waitDetech);
  StepSeconds(0.2);
  EXPECT_TRUE(popup.waitDetech);
  EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Detech location lau qua"));
  EXPECT_TRUE(Up(popup.GDPR));
  EXPECT_EQ(store->GetInt("IsCalifornia", -1), 0);
  server.Release();
  // The late answer still corrects isCalifornia, but the panel already on screen stays.
  ASSERT_TRUE(test::StepUntil([&] { Step(); }, [&] { return popup.isDetectCountryDone; }));
  EXPECT_TRUE(popup.isCalifornia);
  EXPECT_TRUE(Up(popup.GDPR));
  EXPECT_FALSE(Up(popup.CCPA));
}

TEST_F(ConsentTest, AgreeWaitsForThePlayerToTickTheAgeBox) {
  test::LoopbackServer server;
  server.Answer("/ca", 200, R"({"regionName":"California"})");
  server.Answer("/eu", 200, R"({"regionName":"Bavaria"})");
  for (const char* path : {"/ca", "/eu"}) {
    SCOPED_TRACE(path);
    // The first round ends with a stored agreement, which would make the second round's popup skip
    // its panel.
    store->DeleteAll();
    DataConsent::Reset();
    CDPR_CCPA& popup = Open(server.Url(path));
    Settle(popup);
    Toggle* age = popup.toggleAge.get();
    ASSERT_NE(age, nullptr);
    std::vector<Button*> buttons;
    // Searching from the toggle's parent finds the button that belongs to the same panel as the
    // age box.
    age->transform()->parent()->gameObject()->GetComponentsInChildren(buttons);
    Button* agree = nullptr;
    for (Button* b : buttons)
      if (b->handlerName == "Btn_Agree") agree = b;
    ASSERT_NE(agree, nullptr);
    EXPECT_FALSE(age->isOn());
    EXPECT_FALSE(agree->interactable);
    popup.Btn_Agree();  // reached some other way than the disabled button
    EXPECT_FALSE(popup.isComplete);
    EXPECT_FALSE(store->HasKey("CDPR/CCPA"));
    EXPECT_EQ(DataConsent::state(), ConsentState::Unsettled);
    age->SetIsOn(true);
    EXPECT_TRUE(agree->interactable);
    age->SetIsOn(false);
    EXPECT_FALSE(agree->interactable) << "unticking takes the agreement back";
    age->SetIsOn(true);
    agree->onClick.Invoke();
    EXPECT_TRUE(popup.isComplete);
    EXPECT_EQ(store->GetInt("CDPR/CCPA", -1), 1);
  }
}

TEST_F(ConsentTest, AnAnswerIsStoredSettlesTheGateAndLaterRunsSkipThePanel) {
  test::LoopbackServer server;
  server.Answer("/json", 200, R"({"regionName":"Bavaria"})");
  struct Case {
    const char* button;
    int stored;
    ConsentState state;
  } cases[] = {{"Btn_Agree", 1, ConsentState::Granted}, {"BtnNoThanks", 0, ConsentState::Refused}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    store->DeleteAll();
    DataConsent::Reset();
    CDPR_CCPA& popup = Open(server.Url("/json"));
    Settle(popup);
    ASSERT_TRUE(Up(popup.GDPR));
    // Agreeing needs the age box ticked; refusing works without it.
    if (c.stored == 1) popup.toggleAge->SetIsOn(true);
    Press(popup, c.button);
    EXPECT_TRUE(popup.isComplete);
    EXPECT_EQ(popup.isAgree, c.stored == 1);
    EXPECT_EQ(store->GetInt("CDPR/CCPA", -1), c.stored);
    EXPECT_EQ(DataConsent::state(), c.state);
    EXPECT_FALSE(popup.gameObject()->transform()->GetChild(0)->gameObject()->activeSelf());

    // The next run: the answer holds from Init on, "IsCalifornia" is rewritten, no panel.
    DataConsent::Reset();
    // A planted wrong value: the Bavaria answer must turn it back to 0, which shows that the
    // lookup still runs when the panel is skipped.
    store->SetInt("IsCalifornia", 1);
    CDPR_CCPA& again = Open(server.Url("/json"));
    EXPECT_EQ(DataConsent::state(), c.state);
    Settle(again);
    EXPECT_TRUE(again.isComplete);
    EXPECT_EQ(again.isAgree, c.stored == 1);
    EXPECT_FALSE(Up(again.GDPR));
    EXPECT_FALSE(Up(again.CCPA));
    EXPECT_EQ(store->GetInt("IsCalifornia", -1), 0);
  }
}

TEST_F(ConsentTest, ThePolicyLinkOpensTheConfiguredPage) {
  // No test server is started here. A lookup that fails still ends and brings up a panel, which is
  // all the link needs.
  CDPR_CCPA& popup = Open("http://127.0.0.1:9/json");
  Settle(popup);
  Press(popup, "Btn_Ruler2");
  EXPECT_EQ(Device::lastOpenedUrl(), Settings().privacyPolicyUrl);
  EXPECT_FALSE(popup.isComplete) << "reading the policy answers nothing";
}

TEST_F(ConsentTest, NothingLeavesTheDeviceUntilThePlayerAgrees) {
  mm().Init();
  StepSeconds(0.1);
  for (ConsentState state : {ConsentState::Unsettled, ConsentState::Refused, ConsentState::Granted}) {
    SCOPED_TRACE(ConsentStateName(state));
    DataConsent::Set(state);
    // Cleared after the state is set, so the counts below cover just the four calls that follow.
    EventRecorder::Clear();
    Log::ClearCapture();
    fb().ads_inter_click();
    fb().OnSetProperty("days_played", int64_t{3});
    AppsflyerEventRegister::af_inters_api_called();
    fb().ADS_RevenuePain({"US", "LocalAdNetwork", "c0f1a2b3c4d5e6f7", "Btn_Claim", 0.01, "INTER"});
    const bool shared = state == ConsentState::Granted;
    // The single ADS_RevenuePain call accounts for three of the six records: two impressions and
    // the revenue.
    EXPECT_EQ(EventRecorder::All().size(), shared ? 6u : 0u);  // click, property, af event, 2 impressions, revenue
    EXPECT_EQ(
        Log::Contains(LogLevel::Info, R"(Held on the device (no data consent): analytics {"event":"ads_inter_click")"),
        !shared);
    EXPECT_EQ(Log::Contains(LogLevel::Info, R"(attribution {"event":"af_inters_api_called")"), !shared);

    // Ad requests of every kind carry the same answer.
    net->Load(AdFormat::Interstitial, "c0f1a2b3c4d5e6f7");
    // The callback writes to this variable by reference during the later StepSeconds, so it has to
    // live until the ad has arrived.
    std::shared_ptr<AppOpenAd> ad;
    AppOpenAds::Get().LoadAppOpen("cf-local-app-open-android", ScreenOrientation::Portrait,
                                  [&](std::shared_ptr<AppOpenAd> a, const AdError*) { ad = std::move(a); });
    // Read straight after the requests, before an ad has loaded: the answer travels with the
    // request, and the loaded ad must report the same one.
    EXPECT_EQ(net->lastRequestNonPersonalized(AdFormat::Interstitial), !shared);
    EXPECT_EQ(net->lastRequestNonPersonalized(AdFormat::AppOpen), !shared);
    StepSeconds(1.1);
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->nonPersonalized(), !shared);
  }
}

}  // namespace
}  // namespace cf
