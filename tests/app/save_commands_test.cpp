#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "core/game_save.h"
#include "platform/consent.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/player_notice.h"
#include "platform/store.h"
#include "services/appsflyer_event_register.h"
#include "test_support.h"

namespace cf {
namespace {
namespace fs = std::filesystem;

class SaveCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    char tmpl[] = "/tmp/cf_data_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  // One app run on the data folder: boots, plays `script`, returns what it printed.
  std::string Run(const std::string& script, const char* clock = "2026-12-23T10:00:00",
                  const std::function<void()>& afterBoot = {}) {
    AppOptions o;
    o.settingsFile = test::OfflineSettings();
    o.headless = true;
    o.seed = 1;
    o.clockIso = clock;
    o.dataDir = dir;
    App app(o, std::make_unique<HeadlessBackend>());
    std::string error;
    EXPECT_TRUE(app.Boot(error)) << error;
    if (afterBoot) afterBoot();
    std::ostringstream out, err;
    Driver d(app, out, err);
    std::istringstream in(script);
    EXPECT_EQ(d.Run(in, "s.txt"), 0) << err.str();
    return out.str();
  }
  // One app run whose script is expected to fail: what it said on the error stream.
  std::string RunFailing(const std::string& script) {
    AppOptions o;
    o.settingsFile = test::OfflineSettings();
    o.headless = true;
    o.seed = 1;
    o.clockIso = "2026-12-23T10:00:00";
    o.dataDir = dir;
    App app(o, std::make_unique<HeadlessBackend>());
    std::string error;
    EXPECT_TRUE(app.Boot(error)) << error;
    std::ostringstream out, err;
    Driver d(app, out, err);
    std::istringstream in(script);
    EXPECT_EQ(d.Run(in, "s.txt"), 1) << script;
    return err.str();
  }
  std::string dir;
};

TEST_F(SaveCommandsTest, ScriptsSetFieldsOrLoadARecordBeforeOrDuringPlay) {
  // Before the first frame: the start finds the record as a returning player's.
  EXPECT_EQ(Run("save set level 7\nsave set allLevelWin 7\nconsent yes\nuntil scene=Main 10\nprint field level\n"
                "save set gold 5000\nprint field gold\nsave set soldiersSaveMatrix "
                "[{\"x\":2,\"y\":1,\"type\":1,\"level\":5}]\n"
                "print field soldiersSaveMatrix\nquit\n"),
            "7\n5000\n[{\"x\":2,\"y\":1,\"type\":1,\"level\":5}]\n");
  // The live change reached the store as well.
  std::string saved = Run("print save\n");
  EXPECT_NE(saved.find("\"gold\":5000"), std::string::npos) << saved;

  // A whole record from a file, as `print save` writes it.
  std::string why;
  auto rec = ReadGameSave(saved, GameSave(), why);
  ASSERT_TRUE(rec) << why;
  rec->level = 12;
  std::ofstream(dir + "/start.json") << WriteGameSave(*rec);
  EXPECT_EQ(Run("save load " + dir + "/start.json\nuntil scene=Main 10\nprint field level\nprint field gold\n"),
            "12\n5000\n");
}

TEST_F(SaveCommandsTest, SaveCommandsRefuseWhatTheRecordWouldDrop) {
  std::ofstream(dir + "/list.json") << "[1, 2]";
  std::ofstream(dir + "/typed.json") << R"({"gold":"lots"})";
  struct Case {
    std::string script, error;
  } cases[] = {
      {"save set nosuch 1\n", "GameSave has no field 'nosuch'"},
      {"save set gold {\n", "'{' is not JSON"},
      {"save set gold \"lots\"\n", "gold"},
      {"save load " + dir + "/none.json\n", "cannot open '" + dir + "/none.json'"},
      {"save load " + dir + "/list.json\n", "not a GameSave record"},
      {"save load " + dir + "/typed.json\n", "gold"},
      {"save\n", "usage: save set FIELD JSON | save load FILE"},
  };
  for (const Case& c : cases) {
    std::string err = RunFailing(c.script);
    EXPECT_NE(err.find(c.error), std::string::npos) << c.script << " said: " << err;
  }
  EXPECT_FALSE(fs::exists(dir + "/store.json") && Run("print save\n").find("lots") != std::string::npos);
}

TEST_F(SaveCommandsTest, AWaitBehindALaterLaunchsAdvertisementSaysSo) {
  // A player's build: development runs never show app-open advertisements.
  struct Release {
    bool was = Device::isDevelopment;
    Release() { Device::isDevelopment = false; }
    ~Release() { Device::isDevelopment = was; }
  } release;
  Run("consent yes\nuntil scene=Main 10\nquit\n");
  // The next launch opens with an app-open advertisement that waits for its
  // viewer, so nothing behind it moves on.
  std::string err = RunFailing("until scene=Main 10\nwait 1\nuntil popup=PopupEndLevel 1\n");
  EXPECT_NE(err.find("an app-open advertisement is showing: script `ad closed`"), std::string::npos) << err;
  err = RunFailing("ad closed\nuntil scene=Main 10\nwait 3\nuntil popup=PopupEndLevel 1\n");
  EXPECT_NE(err.find("timed out"), std::string::npos) << err;
  EXPECT_EQ(err.find("advertisement is showing"), std::string::npos) << err;
}

TEST_F(SaveCommandsTest, PrintersShowTheStoredRecordFieldsAndEvents) {
  std::string out = Run(
      "consent yes\nuntil scene=Main 10\nprint save\nprint field gold\nprint field saveMission\nprint events\nquit\n");
  std::istringstream lines(out);
  std::string saveLine, gold, missions;
  std::getline(lines, saveLine);
  std::getline(lines, gold);
  std::getline(lines, missions);
  std::string why;
  auto rec = ReadGameSave(saveLine, GameSave(), why);
  ASSERT_TRUE(rec) << why << ": " << saveLine;
  EXPECT_FALSE(rec->isNew);
  EXPECT_EQ(gold, "200");
  EXPECT_EQ(missions.rfind("[{\"idMission\":", 0), 0u) << missions;

  // The next start on the next day finds the record the quit saved.
  out = Run("wait 0.1\nprint field totalSession\nprint field daysPlayed\nprint field offLine\n", "2026-12-24T09:00:00");
  EXPECT_EQ(out, "1\n2\ntrue\n");
}

TEST_F(SaveCommandsTest, ADamagedStoreFileIsKeptAsideAndTheBackupRead) {
  Run("consent yes\nuntil scene=Main 10\nquit\n");  // the quit save leaves the first start's file as the backup
  std::ofstream(dir + "/store.json", std::ios::trunc) << "{\"GameSave\":\"{\\\"isNew\\\":fal";
  EXPECT_EQ(Run("wait 0.1\nprint field totalSession\nprint field offLine\n"), "1\nfalse\n");
  EXPECT_TRUE(fs::exists(dir + "/store.json.unreadable-1"));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "is unreadable"));
}

TEST_F(SaveCommandsTest, PrintEventsShowsTheLinesSinceTheLastPrint) {
  std::string out = Run("print events\nprint events\n", "2026-12-23T10:00:00", [] {
    DataConsent::Set(ConsentState::Granted);  // a player who agreed
    AppsflyerEventRegister::af_inters_displayed(2);
  });
  EXPECT_EQ(out,
            "{\"service\":\"attribution\",\"event\":\"af_inters_displayed\",\"values\":{}}\n"
            "{\"service\":\"attribution\",\"event\":\"inter_ad_displayed_2\",\"values\":{}}\n");
}

TEST_F(SaveCommandsTest, BootRefusesBadSettings) {
  std::ofstream(dir + "/bad.json") << R"({"flags":{"isCheat":"on"}})";
  struct Case {
    std::string settings, error;
  };
  const Case cases[] = {
      {dir + "/bad.json",
       "settings: content/settings.json (with " + dir + "/bad.json): flags.isCheat: expected true or false"},
      {dir + "/none.json", "settings: " + dir + "/none.json: (top): cannot open"},
      {dir, "settings: " + dir + ": (top): is a folder, not a file"},
  };
  for (const Case& c : cases) {
    AppOptions o;
    o.headless = true;
    o.settingsFile = c.settings;
    App app(o, std::make_unique<HeadlessBackend>());
    std::string error;
    EXPECT_FALSE(app.Boot(error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// A data folder that cannot be used never stops play: the run keeps its progress in memory and says so.
TEST_F(SaveCommandsTest, AnUnusableDataFolderStillBoots) {
  std::ofstream(dir + "/file") << "x";
  AppOptions o;
  o.headless = true;
  o.dataDir = dir + "/file";
  o.settingsFile = test::OfflineSettings();
  App app(o, std::make_unique<HeadlessBackend>());
  std::string error;
  ASSERT_TRUE(app.Boot(error)) << error;
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "--data: data folder '" + dir + "/file' cannot be used"));
  EXPECT_FALSE(Store::Get().writable());
  EXPECT_FALSE(Store::Get().Save());
  // Play goes on, and the player is told the progress is not kept.
  PlayerNotice::Clear();
  std::ostringstream out, err;
  Driver d(app, out, err);
  // The banner shows the notice on the main scene, and a tap through it still reaches Start.
  std::istringstream script(
      "consent yes\nuntil scene=Main 10\nuntil active=obj_PlayerNotice 2\nwait 1\ntap Btn_Start\nwait 1\n");
  EXPECT_EQ(d.Run(script, "play.txt"), 0) << err.str();
  bool told = false;
  for (const auto& n : PlayerNotice::History()) told = told || n.find("cannot be saved") != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace cf
