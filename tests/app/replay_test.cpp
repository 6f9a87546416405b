#include "app/replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "platform/device.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/replay_log.h"
#include "test_support.h"

namespace cf {
namespace {
namespace fs = std::filesystem;

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    char tmpl[] = "/tmp/cf_replay_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    ReplayLog::Stop();
    fs::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  }
  std::string dir;
};

const char* const kHeader =
    R"({"seed":1,"clock":1798020000.0,"screen":[1080,1920,160.0],"platform":2,"development":true,)"
    R"("network":true,"settings":null,"store":{},"replay":1})";

TEST_F(ReplayTest, MalformedReplaysAreRefusedNamingTheLine) {
  struct Case {
    std::string text, expect;
  };
  const Case cases[] = {
      {"", "no header"},
      {"{\"replay\":7}\n", ":1: not a replay of this game"},
      {"not json\n", ":1: not a replay line"},
      {std::string(kHeader) + "\n{\"f\":2,\"dt\":0.016}\n", ":2: frames out of order"},
      {std::string(kHeader) + "\n{\"f\":1,\"dt\":1e9}\n", ":2: a frame time outside"},
      {std::string(kHeader) + "\n{\"f\":1,\"dt\":0.016,\"e\":[7]}\n", ":2: an event is not"},
      {std::string(kHeader) + "\n{\"f\":1,\"dt\":0.016,\"e\":[[\"move\",\"x\",1]]}\n", "malformed replay"},
      {std::string(kHeader) + "\n{\"f\":1}\n", "malformed replay"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunReplay(Write("r.replay", c.text), out, err), 1) << c.text;
    EXPECT_NE(err.str().find(c.expect), std::string::npos) << c.text << " -> " << err.str();
  }
  std::ostringstream out, err;
  EXPECT_EQ(RunReplay(dir, out, err), 1);
  EXPECT_NE(err.str().find("is a folder"), std::string::npos) << err.str();
}

// A short recorded play, replayed: the same frames, the same state.
TEST_F(ReplayTest, ARecordedPlayReplaysToTheSameState) {
  std::string replay = dir + "/play.replay";
  std::string recordedHash;
  {
    AppOptions o;
    o.headless = true;
    o.seed = 5;
    o.clockIso = "2026-12-23T10:00:00";
    o.settingsFile = test::OfflineSettings();
    o.recordFile = replay;
    App app(o, std::make_unique<HeadlessBackend>());
    std::string error;
    ASSERT_TRUE(app.Boot(error)) << error;
    std::ostringstream out, err;
    Driver d(app, out, err);
    // Commands a replay cannot carry are refused while recording.
    EXPECT_FALSE(d.Execute("arena 2", error));
    EXPECT_NE(error.find("cannot be part of a recorded play"), std::string::npos) << error;
    std::istringstream script(
        "consent yes\nuntil scene=Main 10\nclock +3600\nnet off\nwait 1\ntap Btn_Start\nwait 2\n");
    ASSERT_EQ(d.Run(script, "play.txt"), 0) << err.str();
    recordedHash = HashText(GameStateHash(app.world()));
    ReplayLog::Stop();
  }
  std::ostringstream out, err;
  ASSERT_EQ(RunReplay(replay, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("state hash " + recordedHash), std::string::npos) << out.str();
  // The log carries the outside changes it needs.
  std::ifstream in(replay);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* event : {"[\"clock\",", "[\"net\",false]", "[\"down\"]", "[\"http\","})
    EXPECT_NE(text.find(event), std::string::npos) << event;
}

// A recording that began on the system clock keeps telling the real time: a frame after the
// clock fell behind (a hidden tab's frames are clamped to a third of a second) takes the
// system's time, and the replay lands on the same value after the same frame.
TEST_F(ReplayTest, ARecordingOnTheSystemClockFollowsItAndTheReplayAgrees) {
  std::string error;
  ASSERT_TRUE(ReplayLog::Start(OrderedJson::object(), "", error)) << error;
  Clock::UseSystemClock();
  const double now = Clock::LocalEpochSeconds();
  Clock::InjectSeconds(now - 600);  // ten minutes behind, as after a long hidden stretch
  Clock::FollowSystemClock(true);
  Clock::AdvanceInjected(1.0 / 3.0);
  const double live = Clock::LocalEpochSeconds();
  EXPECT_NEAR(live, now, 2.0);
  ReplayLog::FrameEnd(1.0 / 3.0);
  EXPECT_NE(ReplayLog::Text().find("[\"clockAt\","), std::string::npos) << ReplayLog::Text();
  // Moving the clock by hand stops following: a driver's clock stays where it was put.
  Clock::Move(-3600);
  Clock::AdvanceInjected(1.0 / 60.0);
  EXPECT_NEAR(Clock::LocalEpochSeconds(), live - 3600, 1.0);
  ReplayLog::Stop();
  // The replay's side.
  Clock::InjectSeconds(now - 600);
  Clock::SetAfterNextAdvance(live);
  Clock::AdvanceInjected(1.0 / 3.0);
  EXPECT_EQ(Clock::LocalEpochSeconds(), live);
  Clock::UseSystemClock();
}

}  // namespace
}  // namespace cf
