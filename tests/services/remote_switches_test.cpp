// FirebaseManager's remote side: the dependency check, the fetch with its
// three looks, the keys' defaults, and the switches it hands PluginManager.
#include "loopback_server.h"
#include "services/services_fixture.h"

namespace cf {
namespace {

// Runs the remote fetch against a loopback server or a local file and checks which switches end up
// on PluginManager. A test first installs its remote source, then calls Init and steps frames
// until the fetch has ended, and finally compares the four switches, the success flag and the
// captured log. Init has to come after the source is installed.
class RemoteSwitchesTest : public test::ServicesTest {
 protected:
  // Init, then frames (with short real pauses for the loopback answer) until the fetch has ended.
  void InitAndFetch() {
    fb().Init();
    // Done means only that the fetch has ended, not that it worked, so tests check
    // is_remote_config_success separately. A failed ASSERT here leaves just this helper; the
    // calling test carries on.
    ASSERT_TRUE(test::StepUntil([&] { Step(); }, [&] { return fb().is_remote_config_done; }));
  }
  struct Switches {
    bool firstOpen, sessionStart, switchApps;
    int64_t seconds;
    bool operator==(const Switches&) const = default;
  };
  // Needs a living PluginManager, since pm() dereferences the current instance.
  Switches Read() {
    return {pm().AOA_FirstOpen, pm().AOA_SessionStart, pm().AOA_SwitchApps, pm().AOA_SwitchApps_Seconds};
  }
  static constexpr Switches kStart{false, true, true, 15};
};

TEST_F(RemoteSwitchesTest, ServedValuesReachPluginManagerAndEmptyOrAbsentKeysKeepTheirDefaults) {
  test::LoopbackServer server;
  // In the third case the empty AOA_FirstOpen gives false, "0" turns AOA_SwitchApps off, and the
  // two absent keys give true and 15, even though the seconds were set to 99 beforehand.
  struct Case {
    std::string document;
    Switches expect;
  } cases[] = {
      {R"({"AOA_FirstOpen":"true","AOA_SessionStart":"false","AOA_SwitchApps":"false","AOA_SwitchApps_Seconds":"40"})",
       {true, false, false, 40}},
      {R"({"AOA_SwitchApps_Seconds":""})", kStart},
      {R"({"AOA_FirstOpen":"","AOA_SwitchApps":"0","Capping_Inter":"9"})", {false, true, false, 15}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const std::string path = "/rc" + std::to_string(n++) + ".json";
    server.Answer(path, 200, c.document, true);
    Restart();
    GameObject::Create("PluginManager")->AddComponent<PluginManager>();
    pm().AOA_SwitchApps_Seconds = 99;  // a stale value: an empty key must give the default, not keep this
    UseRemoteSource(server.Url(path));
    InitAndFetch();
    EXPECT_TRUE(fb().is_remote_config_success);
    EXPECT_EQ(Read(), c.expect);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "RemoteConfig long: AOA_SwitchApps_Seconds = "));
  }
}

TEST_F(RemoteSwitchesTest, AnEmptyAnswerIsLookedAtThreeTimesThenCountsAsFailed) {
  test::LoopbackServer server;
  server.Answer("/rc.json", 200, "{}", true);
  UseRemoteSource(server.Url("/rc.json"));
  InitAndFetch();
  const double t0 = Time::time();
  EXPECT_EQ(Log::Count("RemoteConfig count0s_0"), 1u);
  // Times count from t0, not from the previous call. A step can overshoot by up to one 1/60 s
  // frame, so 0.45 ends by about 0.467, still short of the look at 0.5.
  auto stepTo = [&](double t) {
    while (Time::time() < t0 + t) Step();
  };
  stepTo(0.45);
  EXPECT_EQ(Log::Count("RemoteConfig count0.5s_0"), 0u);
  stepTo(0.55);
  EXPECT_EQ(Log::Count("RemoteConfig count0.5s_0"), 1u);
  stepTo(1.95);
  EXPECT_EQ(Log::Count("RemoteConfig count2s_0"), 0u);
  // Two empty looks are not yet a failure; the error comes only with the third.
  EXPECT_FALSE(Log::Contains(LogLevel::Error, "fetchTask Firebase Fail"));
  stepTo(2.05);
  EXPECT_EQ(Log::Count("RemoteConfig count2s_0"), 1u);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "fetchTask Firebase Fail"));
  EXPECT_FALSE(fb().is_remote_config_success);
  EXPECT_EQ(Read(), kStart);
}

TEST_F(RemoteSwitchesTest, FailuresLeaveTheStartValuesAndSaySo) {
  test::LoopbackServer server;
  server.Answer("/down", 503, "", true);
  server.Answer("/typo", 200, R"({"AOA_FirstOpen":"true","AOA_SessionStart":"nope"})", true);
  struct Case {
    std::string path;
    const char* error;
  } cases[] = {
      {"/down", "fetchTask Firebase Fail"},
      {"/typo", "Lỗi RemoteConfig: 'nope' is not a boolean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Restart();
    GameObject::Create("PluginManager")->AddComponent<PluginManager>();
    // Without this, an error logged by the previous case could satisfy the check below.
    Log::ClearCapture();
    UseRemoteSource(server.Url(c.path));
    InitAndFetch();
    Step(2);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, c.error));
    EXPECT_FALSE(fb().is_remote_config_success);
  }
  // The typo stopped the reading at its key; the one before it was already read, nothing after.
  EXPECT_TRUE(pm().AOA_FirstOpen);
  // Both checks read the PluginManager of the last case, so /typo must stay last in the list.
  EXPECT_TRUE(pm().AOA_SwitchApps);
}

// A client whose dependencies are missing: nothing is fetched.
class NoDependencies : public LocalAnalyticsClient {
 public:
  bool CheckDependencies() override { return false; }
};

TEST_F(RemoteSwitchesTest, WithoutTheClientsDependenciesNothingIsFetched) {
  Analytics::Set(std::make_unique<NoDependencies>());
  auto rc = std::make_unique<LocalRemoteConfigClient>(std::string(CF_SOURCE_DIR) + "/content/remote_config.json");
  // Taken before the move, because RemoteConfig owns the client afterwards.
  LocalRemoteConfigClient* client = rc.get();
  RemoteConfig::Set(std::move(rc));
  // InitAndFetch would not do here: it waits for is_remote_config_done, which stays false.
  fb().Init();
  EXPECT_TRUE(fb().firebaseIniting);
  Step(5);
  EXPECT_FALSE(fb().firebaseIniting);
  EXPECT_FALSE(fb().fireBaseReady);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Lỗi dependencies của Firebase: Unavailable"));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Ko khởi tạo đc Firebase"));
  EXPECT_EQ(client->fetchRequests(), 0);
  EXPECT_FALSE(fb().is_remote_config_done);
}

}  // namespace
}  // namespace cf
