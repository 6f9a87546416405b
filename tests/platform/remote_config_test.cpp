// The local remote-config client against a loopback server and local files.
#include "platform/remote_config.h"

#include <cstdio>
#include <fstream>

#include "loopback_server.h"
#include "test_support.h"

namespace cf {
namespace {

// Exercises typed readings of config values, the parsing of config documents, and a client that
// fetches them from a loopback server or a local file. A fetch passes through three stages:
// FetchAsync starts it, repeated Step and Deliver calls bring its answer to the callback, and
// ActivateAsync makes the fetched values readable. The fixture's Fetch helper wraps the first two
// stages, so each test activates for itself. Failed fetches must report a reason and leave nothing
// to activate.
TEST(RemoteConfigValueTest, TypedReadingsAcceptTheUsualSpellingsAndRefuseTheRest) {
  struct Case {
    const char* text;
    int boolean;  // 1 true, 0 false, -1 refused
    bool isLong;
    int64_t number;
  } cases[] = {
      {"true", 1, false, 0},
      {"TRUE", 1, false, 0},
      {"1", 1, true, 1},
      {"off", 0, false, 0},
      {"0", 0, true, 0},
      {"maybe", -1, false, 0},
      {"15", -1, true, 15},
      {"-3", -1, true, -3},
      {"15s", -1, false, 0},
      {"", -1, false, 0},
      {"9223372036854775807", -1, true, INT64_MAX},
      {"9223372036854775808", -1, false, 0},
  };
  for (const Case& c : cases) {
    RemoteConfigValue v{c.text, true};
    if (c.boolean < 0)
      EXPECT_THROW(v.BooleanValue(), std::invalid_argument) << c.text;
    else
      EXPECT_EQ(v.BooleanValue(), c.boolean == 1) << c.text;
    // The two readings are judged independently: "1" passes as both, "15" only as a number and
    // "off" only as a boolean. One past INT64_MAX must throw rather than wrap or clamp.
    if (c.isLong)
      EXPECT_EQ(v.LongValue(), c.number) << c.text;
    else
      EXPECT_THROW(v.LongValue(), std::invalid_argument) << c.text;
  }
}

TEST(RemoteConfigValueTest, DocumentsMustBeAnObjectAndNonTextValuesAreSkipped) {
  // Empties the captured log so that the message looked for at the end can only come from this
  // test.
  Log::ClearCapture();
  std::map<std::string, std::string> v;
  std::string error;
  EXPECT_FALSE(LocalRemoteConfigClient::ParseValues("[1,2]", v, error));
  EXPECT_NE(error.find("expected an object"), std::string::npos) << error;
  EXPECT_FALSE(LocalRemoteConfigClient::ParseValues("{\"a\":", v, error));
  EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
  ASSERT_TRUE(
      LocalRemoteConfigClient::ParseValues(R"({"AOA_FirstOpen":"true","AOA_SwitchApps_Seconds":20})", v, error));
  // Comparing the whole map also catches entries left behind by the two failed parses, since v is
  // reused.
  EXPECT_EQ(v, (std::map<std::string, std::string>{{"AOA_FirstOpen", "true"}}));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "'AOA_SwitchApps_Seconds' is an integer, not text; skipped"));
}

class RemoteConfigClientTest : public test::WorldTest {
 protected:
  struct Result {
    bool done = false;
    // Starts as a status no test here expects, so an unanswered fetch cannot pass for a completed
    // or faulted one.
    RemoteFetchStatus status = RemoteFetchStatus::Cancelled;
    std::string error;
  };
  Result Fetch(LocalRemoteConfigClient& c, double cache = 0) {
    RemoteConfig::Set(nullptr);
    Result r;
    c.FetchAsync(cache, [&r](RemoteFetchStatus s, const std::string& e) {
      r.done = true;
      r.status = s;
      r.error = e;
    });
    // Callers may rely on FetchAsync returning before its callback runs, even when the source is
    // bad or the cache could answer at once.
    EXPECT_FALSE(r.done) << "answered inside the call";
    test::StepUntil(
        [&] {
          Step();
          c.Deliver();
        },
        [&] { return r.done; });
    return r;
  }
};

TEST_F(RemoteConfigClientTest, FetchesOverHttpAndActivatesOnRequest) {
  test::LoopbackServer server;
  server.Answer("/rc.json", 200, R"({"AOA_FirstOpen":"true","AOA_SwitchApps_Seconds":"20"})", true);
  LocalRemoteConfigClient c(server.Url("/rc.json"));
  Result r = Fetch(c);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.status, RemoteFetchStatus::Completed) << r.error;
  EXPECT_TRUE(c.allValues().empty()) << "fetched values wait for activation";
  bool activated = false;
  c.ActivateAsync([&](bool a) { activated = a; });
  // Read before Deliver, so the values must already be active when ActivateAsync returns; its
  // callback is checked only after Deliver.
  EXPECT_EQ(c.GetValue("AOA_SwitchApps_Seconds").LongValue(), 20);
  EXPECT_FALSE(c.GetValue("AOA_SessionStart").present);
  c.Deliver();
  EXPECT_TRUE(activated);
  // A young cache answers without asking again; expiration 0 always asks.
  EXPECT_EQ(Fetch(c, 3600).status, RemoteFetchStatus::Completed);
  EXPECT_EQ(c.fetchRequests(), 1);
  EXPECT_EQ(Fetch(c, 0).status, RemoteFetchStatus::Completed);
  EXPECT_EQ(c.fetchRequests(), 2);
}

TEST_F(RemoteConfigClientTest, BadSourcesFailTheFetchWithTheirReason) {
  test::LoopbackServer server;
  server.Answer("/err", 500, "{}", true);
  server.Answer("/list", 200, "[]", true);
  // The body is valid JSON of 100008 bytes, so size is the only reason to refuse it.
  server.Answer("/huge", 200, "{\"k\":\"" + std::string(100000, 'x') + "\"}", true);
  const std::string file = ::testing::TempDir() + "/cf_rc_bad.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before a
  // client reads it.
  std::ofstream(file) << "{\"AOA_FirstOpen\":";
  struct Case {
    std::string source;
    std::string error;
  } cases[] = {
      {server.Url("/err"), "HTTP 500"},
      {server.Url("/list"), "expected an object"},
      {server.Url("/huge"), "larger than 65536 bytes"},
      {"http://config.example.com/rc.json", "use HTTPS"},
      {file, "not JSON"},
      {"file:/nonexistent/cf_rc.json", "/nonexistent/cf_rc.json"},
      {"", "no remote-config source"},
  };
  for (const Case& c : cases) {
    LocalRemoteConfigClient client(c.source);
    Result r = Fetch(client);
    ASSERT_TRUE(r.done) << c.source;
    EXPECT_EQ(r.status, RemoteFetchStatus::Faulted) << c.source;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.source << ": " << r.error;
    // Activating after a failed fetch must not bring in any values.
    client.ActivateAsync();
    EXPECT_TRUE(client.allValues().empty());
  }
  std::remove(file.c_str());
}

TEST_F(RemoteConfigClientTest, AnOfflineFileServesLikeTheService) {
  LocalRemoteConfigClient c(std::string(CF_SOURCE_DIR) + "/content/remote_config.json");
  Result r = Fetch(c);
  ASSERT_EQ(r.status, RemoteFetchStatus::Completed) << r.error;
  c.ActivateAsync();
  // Tied to the shipped file: adding or removing a key there, or turning AOA_FirstOpen on, means
  // updating these checks.
  EXPECT_EQ(c.allValues().size(), 4u);
  EXPECT_FALSE(c.GetValue("AOA_FirstOpen").BooleanValue());
}

TEST_F(RemoteConfigClientTest, AClientDroppedBeforeItsAnswerIsNeverCalled) {
  test::LoopbackServer server;
  server.Answer("/rc.json", 200, R"({"a":"1"})", true);
  // Declared outside the block so that the callback's reference would still be valid if it ran
  // after the client is gone.
  bool called = false;
  {
    LocalRemoteConfigClient c(server.Url("/rc.json"));
    c.FetchAsync(0, [&](RemoteFetchStatus, const std::string&) { called = true; });
  }
  // Allows at least 250 ms (50 passes of 5 ms) for a late answer to arrive and be dispatched by
  // Step.
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Step();
  }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace cf
