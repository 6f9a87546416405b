// A player with bricks from an earlier session goes from the main scene to
// the statues, builds the first one, takes its reward and goes back: the
// whole app, driven by a script, over a save folder prepared beforehand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "platform/json.h"
#include "platform/log.h"
#include "test_support.h"

namespace cf {
namespace {

class ScenarioCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearCapture();
    dir = std::filesystem::temp_directory_path() /
          ("cf_collection_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    driver.reset();
    app.reset();
    std::filesystem::remove_all(dir);
  }
  // A returning player (consent answered) with this record.
  void Seed(const Json& gameSave) {
    Json store = {{"CDPR/CCPA", 1}, {"IsCalifornia", 0}, {"GameSave", gameSave.dump()}};
    std::ofstream(dir / "store.json") << store.dump();
  }
  int Run(const std::string& script) {
    AppOptions o;
    o.settingsFile = test::OfflineSettings();
    o.headless = true;
    o.seed = 1;
    o.clockIso = "2026-12-23T10:00:00";
    o.dataDir = dir.string();
    app = std::make_unique<App>(o, std::make_unique<HeadlessBackend>());
    std::string error;
    EXPECT_TRUE(app->Boot(error)) << error;
    driver = std::make_unique<Driver>(*app, out, err);
    std::istringstream in(script);
    return driver->Run(in, "collection.txt");
  }
  std::filesystem::path dir;
  std::ostringstream out, err;
  std::unique_ptr<App> app;
  std::unique_ptr<Driver> driver;
};

TEST_F(ScenarioCollection, BuildTheFirstStatueTakeTheRewardAndGoBack) {
  Seed({{"isNew", false}, {"gold", 500}, {"bricks", 34}, {"level", 3}, {"allLevelWin", 3}});
  const int rc = Run(R"(until scene=Main 15
wait 1
tap Btn_Collection
until scene=Collection 5
wait 1
print collection
tap Btn_Build
until built 60
print collection
until popup=PopupRewardCollection 5
wait 1
tap Btn_NoThanks
wait 3
tap Btn_Back
until scene=Main 5
print field gold
print field bricks
print field idStatueUnlock
print field SaveStatues
)");
  ASSERT_EQ(rc, 0) << err.str() << "\n" << out.str();
  const std::string o = out.str();
  EXPECT_NE(o.find("current=1 (Footman)\nstatue 1 Footman: 0/30 blocks 0/377"), std::string::npos) << o;
  EXPECT_NE(o.find("statue 1 Footman: 30/30 done blocks 377/377"), std::string::npos) << o;
  EXPECT_NE(o.find("statue 2 Archer: 0/40 blocks 0/"), std::string::npos) << o;
  EXPECT_NE(o.find("bricks=4 idStatueUnlock=2"), std::string::npos) << o;
  // 200 gold for the first statue (no soldier bought with gold yet), 4 bricks left.
  EXPECT_NE(o.find("\n700\n4\n2\n"), std::string::npos) << o;
  EXPECT_NE(o.find("{\"idStatue\":1,\"progress\":30,\"isDone\":true}"), std::string::npos) << o;
}

}  // namespace
}  // namespace cf
