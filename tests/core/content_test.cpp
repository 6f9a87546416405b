/*
 * Runs the content loaders and the game's own content check over tables, many of them written into
 * a temporary folder. Faulty rows and patches go through LoadMissionData or LoadGameSettings,
 * which fill a ContentReport that the tests search for the expected text. The last two tests start
 * the game binary with its content folder redirected and read its exit code and output instead. A
 * fresh folder for each test keeps their files apart.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "boot/game.h"
#include "core/content_report.h"
#include "core/game_settings.h"
#include "core/mission_data.h"
#include "platform/log.h"

namespace cf {
namespace {
namespace fs = std::filesystem;

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and dir is copied from it only after the call.
    char tmpl[] = "/tmp/cf_content_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a loader or a child process opens the returned path.
    std::ofstream(path) << text;
    return path;
  }
  // The game's own `--check-content` over `folder`: its exit code (-1 when it
  // did not exit) and everything it printed.
  static std::pair<int, std::string> CheckContentIn(const std::string& folder) {
    // The shell sets the variable for this one command only, and 2>&1 folds the error stream into
    // the pipe, since popen reads just standard output.
    std::string cmd = "CROWDFORGE_CONTENT=" + folder + " " + CF_CROWDFORGE_BIN + " --check-content 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return {-1, "could not start " + cmd};
    std::string output;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), int(buf.size()), f)) output += buf.data();
    int status = pclose(f);
    // pclose gives a wait status, not an exit code; the code can be taken from it only if the
    // process exited normally.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }
  static bool Has(const ContentReport& r, const std::string& needle) {
    for (const auto& e : r.errors)
      if (e.find(needle) != std::string::npos) return true;
    return false;
  }
  std::string dir;
};

TEST_F(ContentTest, TheShippedTablesAreSound) {
  std::ostringstream out, err;
  EXPECT_EQ(RunContentChecks(out, err), 0) << err.str();
  ContentReport r{"content/missions.json", {}};
  MissionData m = LoadMissionData(ContentPath("missions.json"), r);
  EXPECT_GE(m.missions.size(), kFixedMissionRows);
}

TEST_F(ContentTest, MissionTableErrorsNameFilePathAndReason) {
  const std::string row = R"({"id":1,"missionDes":"d","rewardBrick":5,"progressMission":3})";
  // Puts goodRows copies of the sound row ahead of extra, so with the default of 6 the faulty row
  // is missions[6] in the expected messages. The commas depend on the counts so that the text
  // stays valid JSON when extra is empty or goodRows is 0.
  auto table = [&](const std::string& extra, int goodRows = 6) {
    std::string rows;
    for (int i = 0; i < goodRows; ++i) rows += (i ? "," : "") + row;
    if (!extra.empty()) rows += (goodRows ? "," : "") + extra;
    return R"({"missions":[)" + rows + "]}";
  };
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {table(R"({"id":9,"missionDes":"d","rewardBrick":5,"progressMission":3})"),
       "m.json: missions[6].id: 9 is not a mission event (1..6)"},
      {table(R"({"id":2,"missionDes":"","rewardBrick":5,"progressMission":3})"),
       "m.json: missions[6].missionDes: must not be empty"},
      {table(R"({"id":2,"missionDes":"d","rewardBrick":5,"progressMission":0})"),
       "m.json: missions[6].progressMission: the target must be at least 1"},
      {table(R"({"id":2,"missionDes":"d","rewardBrick":5})"), "m.json: missions[6].progressMission: missing"},
      {table(R"({"id":"2","missionDes":"d","rewardBrick":5,"progressMission":1})"),
       "m.json: missions[6].id: expected a whole number, found a string"},
      {table("", 5), "m.json: missions: needs at least 6 rows"},
      {R"({"missions":{}})", "m.json: missions: expected an array"},
      {R"([])", "m.json: missions: missing"},
      {R"({"missions":[)", "m.json: (top): not valid JSON"},
  };
  for (const Case& c : cases) {
    ContentReport r{"m.json", {}};
    MissionData d = LoadMissionData(Write("m.json", c.text), r);
    EXPECT_TRUE(Has(r, c.error)) << c.text << "\n got: " << ::testing::PrintToString(r.errors);
  }
  // The same six rows without a faulty one must load cleanly, which shows that the errors above
  // come from the added row and that a repeated id is accepted.
  ContentReport r{"m.json", {}};
  EXPECT_EQ(LoadMissionData(Write("m.json", table("")), r).missions.size(), 6u);
  EXPECT_TRUE(r.ok());
}

TEST_F(ContentTest, SettingsAreValidatedAndOverridable) {
  struct Case {
    std::string patch;
    std::string error;  // "" when the patched settings are sound
  };
  // The first entry is loaded again after the loop to check its values, so it has to stay first.
  const Case cases[] = {
      {R"({"flags":{"isCheat":true},"privacyPolicyUrl":"http://127.0.0.1:8080/p"})", ""},
      {R"({"privacyPolicyUrl":"http://example.com/p"})",
       "patch.json): privacyPolicyUrl: 'http://example.com/p' is not an https"},
      {R"({"geolocationUrl":"ftp://x"})", "geolocationUrl: 'ftp://x' is not an https"},
      {R"({"ads":{"android":{"rewarded":"xyz"}}})", "ads.android.rewarded: an ad-unit id is 16 hexadecimal"},
      {R"({"ads":{"sdkKey":"short"}})", "ads.sdkKey: the SDK key is 86 characters, found 5"},
      {R"({"ads":{"mediationPlatformName":"Local"}})",
       "ads.mediationPlatformName: analytics get the platform name in lower case"},
      {R"({"flags":{"isIOS":"yes"}})", "flags.isIOS: expected true or false, found a string"},
      {R"({"flags":{"isCheet":true}})", "flags.isCheet: unknown setting"},
      {R"({"adUnit":"x"})", "adUnit: unknown setting"},
      {R"({"storePage":null})", "storePage: missing"},
      {R"({"remoteConfigSource":"file:remote.json"})", ""},
      {R"({"remoteConfigSource":"remote.json"})", "remoteConfigSource: 'remote.json' is neither"},
      // "localhost" followed by credentials is another host: the HTTP client's rule, not a prefix match.
      {R"({"geolocationUrl":"http://localhost:80@geo.example.com/json"})", "geolocationUrl: 'http://localhost:80@"},
      {R"({"remoteConfigSource":"http://127.0.0.9:8080/rc.json"})", ""},
  };
  for (const Case& c : cases) {
    ContentReport r{"s.json", {}};
    GameSettings s = LoadGameSettings(ContentPath("settings.json"), Write("patch.json", c.patch), r);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.patch << ": " << ::testing::PrintToString(r.errors);
    } else {
      EXPECT_TRUE(Has(r, c.error)) << c.patch << "\n got: " << ::testing::PrintToString(r.errors);
    }
  }
  ContentReport r{"s.json", {}};
  GameSettings s = LoadGameSettings(ContentPath("settings.json"), Write("patch.json", cases[0].patch), r);
  EXPECT_TRUE(s.isCheat);
  EXPECT_EQ(s.privacyPolicyUrl, "http://127.0.0.1:8080/p");
  EXPECT_FALSE(s.sdkKey.empty());  // the rest comes from the table
  ContentReport bad{"s.json", {}};
  // For an array at the top, the error is tied to the patch file and its top level, not to a
  // single setting.
  LoadGameSettings(ContentPath("settings.json"), Write("patch.json", "[1]"), bad);
  EXPECT_TRUE(Has(bad, "patch.json: (top): expected an object of settings"));
}

// One bad row yields two errors, an id outside 1..6 and a count of 1 where 6 are needed, and both
// must be printed: checking goes on past the first fault. The messages carry the content/ name
// although the file lies in the temporary folder.
TEST_F(ContentTest, CheckContentExitsNonZeroListingTheErrors) {
  fs::copy_file(ContentPath("settings.json"), dir + "/settings.json");
  Write("missions.json", R"({"missions":[{"id":0,"missionDes":"d","rewardBrick":5,"progressMission":3}]})");
  auto [exitCode, output] = CheckContentIn(dir);
  EXPECT_EQ(exitCode, 1) << output;
  EXPECT_NE(output.find("content/missions.json: missions[0].id: 0 is not a mission event"), std::string::npos)
      << output;
  EXPECT_NE(output.find("content/missions.json: missions: needs at least 6 rows"), std::string::npos) << output;
}

// Every table is checked from the override folder, each broken its own way,
// and the count printed is the number of tables checked.
TEST_F(ContentTest, CheckContentRunsEveryTableFromTheGamesFolder) {
  for (const auto& e : fs::directory_iterator(std::string(CF_SOURCE_DIR) + "/content"))
    if (e.path().extension() == ".json") fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
  std::string notes = "[\"A4\"";
  // The first note is already in the text, so counting from 1 adds 199,999 more and gives the
  // 200,000 named in the expected message.
  for (int i = 1; i < 200000; ++i) notes += ",\"A4\"";
  notes += "]";
  struct Case {
    const char* file;
    std::string text, expected;
  };
  // The pools entry opens 200,000 nested arrays; it must come back as an ordinary parse error, and
  // the exit code of 1 below shows the process survived it.
  const Case cases[] = {
      {"level_rise.json", R"({"milestones":[{"level":4,"coin":-1}]})", "content/level_rise.json: milestones[0].coin"},
      {"lucky_box.json", R"({"rewardPercent":[1,2]})", "content/lucky_box.json: rewardPercent: needs at least nine"},
      {"animations.json", "{\"controllers\": 3}", "content/animations.json"},
      {"remote_config.json", R"({"AOA_FirstOpen":false})",
       "content/remote_config.json: AOA_FirstOpen: expected a text"},
      {"sounds.json", R"({"effects":{},"music":{"Long":{"bpm":120,"melody":)" + notes + "}}}",
       "content/sounds.json: music.Long.melody: 200000 notes, over the limit of 1024"},
      {"pools.json", std::string(200000, '[') + std::string(200000, ']'), "content/pools.json: (top): not valid JSON"},
  };
  // copy_file refuses an existing target by default while Write replaces one, so the real tables
  // have to be copied before the broken ones are written.
  for (const Case& c : cases) Write(c.file, c.text);
  auto [exitCode, output] = CheckContentIn(dir);
  EXPECT_EQ(exitCode, 1) << output;
  for (const Case& c : cases) EXPECT_NE(output.find(c.expected), std::string::npos) << c.file << "\n" << output;
  EXPECT_NE(output.find("in " + std::to_string(ContentTableCount()) + " table(s)"), std::string::npos) << output;
}

}  // namespace
}  // namespace cf
