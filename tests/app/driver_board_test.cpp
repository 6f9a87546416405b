/*
 * Drives a booted headless app through text scripts and checks what they did to the arena, the
 * army shop and the rewarded ads. The fixture's tests start from an arena holding two soldiers,
 * while the last test boots its own app and lets it reach the Main scene. A script's return code
 * is part of each check: 0 when it ran through, 1 when a command was refused.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/app.h"
#include "app/driver.h"
#include "arena/arena.h"
#include "arena/army_shop.h"
#include "backends/headless/headless_backend.h"
#include "core/data_manager.h"
#include "core/game_manager.h"
#include "core/scene_controller.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "services/max_manager.h"
#include "test_support.h"

namespace cf {
namespace {

// The booted app on a level's arena, with the buy
// panel and the ad manager started (the pieces later issues put in the scene).
class DriverBoardTest : public ::testing::Test {
 protected:
  // The arena script places two level 1 Melee soldiers, at matrixArena[0][2] and [1][2], which the
  // tests count from. The shop component must exist before BuildArmyShopPanel, which is handed a
  // reference to it.
  void SetUp() override {
    Log::SetEcho(false);
    Screen::SetSize(1080, 1920);
    AppOptions o;
    o.settingsFile = test::OfflineSettings();
    o.headless = true;
    o.seed = 1;
    app = std::make_unique<App>(o, std::make_unique<HeadlessBackend>());
    std::string error;
    ASSERT_TRUE(app->Boot(error)) << error;
    driver = std::make_unique<Driver>(*app, out, err);
    ASSERT_EQ(Run("consent yes\narena 2 0,2,Melee,1 1,2,Melee,1\nuntil state=ArenaMode 1\n"), 0) << err.str();
    ASSERT_TRUE(Camera::main()) << "the arena brings its own view";
    GameObject* canvas = ui::AddCanvas("canvasForm", 0);
    shop = GameObject::Create("FormMain", canvas->transform())->AddComponent<ArmyShop>();
    BuildArmyShopPanel(canvas->transform(), *shop);
    DataManager::instanceOrNull()->gameSave->allLevelWin = 2;
    MaxManager::instanceOrNull()->Init();
    app->AdvanceSeconds(1.2);
  }
  // The driver was built on *app, so it goes first.
  void TearDown() override {
    driver.reset();
    app.reset();
  }
  // Clears err before each script, so a failure message printed by a test belongs to the latest
  // script; out keeps growing.
  int Run(const std::string& script) {
    std::istringstream in(script);
    err.str("");
    return driver->Run(in, "t.txt");
  }
  int Units() const {
    int n = 0;
    // The list can hold empty entries, so its size is not the number of soldiers.
    for (auto& u : Arena::instanceOrNull()->soldiersInArena)
      if (u) ++n;
    return n;
  }
  std::ostringstream out, err;
  std::unique_ptr<App> app;
  std::unique_ptr<Driver> driver;
  ArmyShop* shop = nullptr;
};

// Two level 1 soldiers merge into one of level 2 on the target cell, and the source cell drops to
// level 0.
TEST_F(DriverBoardTest, DragCellMergesThroughTheCameraAndTheBoardInput) {
  EXPECT_EQ(Run("drag-cell 0 2 1 2\n"), 0) << err.str();
  Arena* a = Arena::instanceOrNull();
  EXPECT_EQ(a->matrixArena[0][2].level, 0);
  EXPECT_EQ(a->matrixArena[1][2].level, 2);
  // Refused in turn: three numbers instead of four, a target index of 9, a source index of 4, and
  // a letter for a number.
  for (const char* bad : {"drag-cell 0 2 1\n", "drag-cell 0 2 9 2\n", "drag-cell 4 0 1 2\n", "drag-cell a 2 1 2\n"})
    EXPECT_EQ(Run(bad), 1) << bad;
}

// With no gold a buy has to go through an ad. The count starts at 2 and must go 2, 3, 3, 4 for an
// ad closed early, granted, unavailable and closed by hand.
TEST_F(DriverBoardTest, AdOutcomesDecideWhatABuyForAnAdGives) {
  DataManager::instanceOrNull()->gameSave->gold = 0;
  shop->UpdatePriceBuyArmyObject();
  EXPECT_EQ(Run("ad closed\ntap Btn_BuyMelee\nwait 2\n"), 0) << err.str();
  EXPECT_EQ(Units(), 2);
  EXPECT_EQ(Run("wait 1.2\nad granted\ntap Btn_BuyMelee\nwait 6\n"), 0) << err.str();
  EXPECT_EQ(Units(), 3);
  EXPECT_EQ(Run("ad unavailable\ntap Btn_BuyMelee\n"), 0) << err.str();
  EXPECT_TRUE(Log::Contains("Lỗi chưa load đc Video Ads"));
  EXPECT_EQ(Units(), 3);
  // An ad left to the viewer waits for the close button, which a script can tap.
  EXPECT_EQ(Run("wait 1.2\ntap Btn_BuyMelee\nwait 6\nuntil active=AdCloseButton 1\ntap AdCloseButton\n"), 0)
      << err.str();
  // This script names no outcome, so the earlier "ad unavailable" must not have carried over to
  // this tap.
  EXPECT_EQ(Units(), 4);
  EXPECT_EQ(Run("ad maybe\n"), 1);
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

TEST(MainSceneNoticeTest, TheSceneControllersNoticeShowsWhenNoAdIsLoadedAndHidesAfterTwoSeconds) {
  Log::SetEcho(false);
  Screen::SetSize(1080, 1920);
  AppOptions o;
  o.settingsFile = test::OfflineSettings();
  o.headless = true;
  o.seed = 1;
  App app(o, std::make_unique<HeadlessBackend>());
  std::string error;
  ASSERT_TRUE(app.Boot(error)) << error;
  std::ostringstream out, err;
  Driver driver(app, out, err);
  // Start-up starts the ad manager; with no network no advertisement ever loads.
  std::istringstream in("net off\nconsent yes\nuntil scene=Main 15\n");
  ASSERT_EQ(driver.Run(in, "t.txt"), 0) << err.str();
  SceneController* sc = SceneController::instanceOrNull();
  ASSERT_TRUE(sc && sc->obj_RewardAdsNotAvailable);
  int failed = 0;
  // The failure callback has to run before the call returns, since failed is checked with no time
  // advanced.
  EXPECT_FALSE(MaxManager::instanceOrNull()->ShowRewardedAd("Btn_ExtraCoin", "ExtraCoin", {}, [&] { ++failed; }));
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(sc->obj_RewardAdsNotAvailable->activeSelf());
  app.AdvanceSeconds(2.1);
  EXPECT_FALSE(sc->obj_RewardAdsNotAvailable->activeSelf());
  // The debug panel's switch lives on GameManager, and the ad manager reads it there.
  GameManager::instanceOrNull()->isRemoveRewardAds = true;
  // Still no ad is loaded, yet the switch makes the same request succeed and grant within the
  // call.
  int finished = 0;
  EXPECT_TRUE(MaxManager::instanceOrNull()->ShowRewardedAd("Btn_ExtraCoin", "ExtraCoin", [&] { ++finished; }));
  EXPECT_EQ(finished, 1);
  // The network state is set through a static call rather than on this App, so it is put back for
  // later tests in the process.
  Device::SetNetworkAvailable(true);
}

}  // namespace
}  // namespace cf
