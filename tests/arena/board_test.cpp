/*
 * Tests the arena as a player meets it, with simulated touches on the board and presses on the buy
 * panel, on top of a real save record and a local ad network. Touches pass through the camera: a
 * world point becomes a screen point, and one world step runs for each pointer phase. Purchases
 * are checked from several sides at once, through gold, purchase counters, units on the board, the
 * visible button faces and the events sent. The fixture's setup must run in order, since the save
 * has to be loaded before a test can change it and the camera exists only once a level is entered.
 */
#include <gtest/gtest.h>

#include "arena/army_shop.h"
#include "arena/scene_flags.h"
#include "arena/trans_pos.h"
#include "boot/persistent_managers.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/scene_controller.h"
#include "hud/form_main.h"
#include "level_fixture.h"
#include "platform/analytics.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/local_ad_network.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "runner/controller.h"
#include "services/ad_switches.h"
#include "services/max_manager.h"

namespace cf {
namespace {

// A level on its arena, with the game's save record, the ad manager on a
// local network, the arena's camera and the buy panel.
class BoardTest : public test::LevelTest {
 protected:
  // The memory store goes in before the managers are created and load, so no test reads a save
  // from the machine. The ad network is likewise set before MaxManager initialises.
  void SetUp() override {
    LevelTest::SetUp();
    Screen::SetSize(1080, 1920);
    Store::Set(std::make_unique<MemoryStore>());
    savedDevelopment_ = Device::isDevelopment;
    Device::isDevelopment = false;  // the reward events are sent outside development
    EventRecorder::Clear();
    CreatePersistentManagers();
    DataManager::instanceOrNull()->LoadData();
    InstallGameSaveLevelRecord();
    auto n = std::make_unique<LocalAdNetwork>();
    // Ads takes ownership on the next line, so this raw pointer is what lets a test choose ad
    // outcomes. It is valid only until TearDown replaces the network.
    net = n.get();
    Ads::Set(std::move(n));
    MaxManager::instanceOrNull()->Init();
    save().allLevelWin = 2;  // past the first level's tutorial unless a test asks for it
  }
  // Takes the network out and restores the global development flag before the base teardown, so
  // neither carries over into other tests.
  void TearDown() override {
    Ads::Set(nullptr);
    Device::isDevelopment = savedDevelopment_;
    LevelTest::TearDown();
  }
  // Returns the live record, so tests edit the same data the shop reads. It needs LoadData to have
  // run first.
  GameSave& save() { return *DataManager::instanceOrNull()->gameSave; }

  // Enters level 2 and builds the canvas and shop around it. The wait comes before the price
  // refresh so that the button faces are chosen with an ad already loaded. Tests that change the
  // save later must call the refresh themselves.
  Arena* EnterWithShop(const std::vector<SavedCell>& army = {}) {
    Arena* a = Enter(2, army);
    cam = Camera::main();  // the arena's own view
    GameObject* canvas = ui::AddCanvas("canvasForm", 0);
    GameObject* form = GameObject::Create("FormMain", canvas->transform());
    shop = form->AddComponent<ArmyShop>();
    BuildArmyShopPanel(canvas->transform(), *shop);
    StepSeconds(1.2);  // the ads load
    shop->UpdatePriceBuyArmyObject();
    return a;
  }

  // Drops the depth and keeps the pixel position. It needs cam, so EnterWithShop must have run.
  Vec2 ScreenOf(Vec3 world) {
    Vec3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Plays one frame of touch. The position is set before the press or release so that either lands
  // on the new point, and the single step lets the game react before the next phase.
  void Pointer(Vec2 screen, int phase) {  // 0 press, 1 hold, 2 release
    Input::BeginFrame();
    Input::SetPointerPosition(screen);
    if (phase == 0) Input::PointerDown();
    if (phase == 2) Input::PointerUp();
    Step();
  }
  // A finger from the unit on cell (x, y) to the floor at `to`.
  void Drag(Arena* a, int x, int y, Vec3 to) {
    // Aims 0.9 above the height at which units stand, so the press meets the unit's body and not
    // the floor around its base.
    Vec3 from = a->CellPosition(x, y) + Vec3{0, a->heightAdd + 0.9f, 0};
    Pointer(ScreenOf(from), 0);
    // Five moves, each a fifth of the way. The start point is raised and the target lies on the
    // floor, so the path also slopes down to it.
    for (int i = 1; i <= 5; ++i) Pointer(ScreenOf(from + (to - from) * (i / 5.0f)), 1);
    // The unit trails the finger by a frame: the finger rests a moment before it lifts.
    for (int i = 0; i < 3; ++i) Pointer(ScreenOf(to), 1);
    Pointer(ScreenOf(to), 2);
    // Gives the slide or merge after the release time to finish, so callers can check the board at
    // once.
    StepSeconds(0.4);
  }
  // Counts only entries that still refer to a living unit, since the list itself may hold emptied
  // references.
  int Units(Arena* a) const {
    int n = 0;
    for (auto& u : a->soldiersInArena)
      if (u) ++n;
    return n;
  }
  // A reference that is not set reads as off, so a false result does not prove that the object
  // exists.
  static bool On(const Ref<GameObject>& g) { return g && g->activeSelf(); }

  bool savedDevelopment_ = true;
  LocalAdNetwork* net = nullptr;
  Camera* cam = nullptr;
  ArmyShop* shop = nullptr;
};

TEST_F(BoardTest, DraggingASoldierMovesItAndDroppingOnItsTwinMerges) {
  Arena* a = EnterWithShop({{0, 2, SoldierType::Melee, 1}, {1, 2, SoldierType::Melee, 1}});
  ASSERT_TRUE(a);
  // First a move to an empty cell, then a drop on the twin from there. The second drag works only
  // if the unit can be picked up at its new place.
  Drag(a, 0, 2, a->CellPosition(3, 1));
  EXPECT_EQ(a->matrixArena[0][2].level, 0);
  EXPECT_EQ(a->matrixArena[3][1].level, 1);
  EXPECT_FALSE(a->matrixArena[3][1].transPos->GreenBorder->activeSelf()) << "borders go off on the drop";
  Drag(a, 3, 1, a->CellPosition(1, 2));
  EXPECT_EQ(a->matrixArena[3][1].level, 0);
  EXPECT_EQ(a->matrixArena[1][2].level, 2);
  EXPECT_EQ(Units(a), 1);
  // A press on empty ground picks nothing.
  Log::ClearCapture();
  // The first drag moved the unit away and (3,2) was never filled, so the press finds no soldier
  // and leaves its trace in the log.
  Pointer(ScreenOf(a->CellPosition(3, 2)), 0);
  Pointer(ScreenOf(a->CellPosition(3, 2)), 2);
  EXPECT_TRUE(Log::Contains("Did not hit"));
}

TEST_F(BoardTest, ADropExactlyBetweenTwoCellsGoesToTheCellVisitedLater) {
  Arena* a = EnterWithShop({{0, 0, SoldierType::Melee, 1}});
  SoldierBase* u = a->ReturnSoldierByCoordinate(0, 0);
  ASSERT_TRUE(u);
  // Anchors on whole units, so a midpoint is exactly as far from both cells.
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) a->matrixPos[x][y]->SetPosition({2.0f * x, 0, 2.0f * y});
  struct Case {
    Cell first, second, expected;
  };
  // Visits run y = 2 down to 0, x = 0 up to 4 inside each: later is lower y, then higher x.
  const Case cases[] = {{{1, 2}, {2, 2}, {2, 2}}, {{3, 2}, {3, 1}, {3, 1}}, {{2, 1}, {1, 1}, {2, 1}}};
  // For the first case the anchors are (2,0,4) and (4,0,4), so the midpoint (3,0,4) is exactly 1
  // from both. Whole numbers keep the tie exact in floating point. The third case names the higher
  // x first, which shows that the order within the pair has no effect.
  for (const Case& c : cases) {
    Vec3 mid = (a->CellPosition(c.first.x, c.first.y) + a->CellPosition(c.second.x, c.second.y)) * 0.5f;
    u->transform()->SetPosition(mid);
    // Called directly on the placed unit, because a finger dragged through the camera could not
    // hit an exact tie.
    CheckPosNearestInMatrix(*u);
    EXPECT_EQ(u->coordinateNearestInMatrix, c.expected) << c.first.x << "," << c.first.y;
    // Exactly one border may be lit, so the one left from the case before must have gone out.
    for (int x = 0; x < kArenaWidth; ++x)
      for (int y = 0; y < kArenaHeight; ++y)
        EXPECT_EQ(a->matrixArena[x][y].transPos->GreenBorder->activeSelf(), (Cell{x, y}) == c.expected);
  }
}

TEST_F(BoardTest, TheBoardIgnoresTouchesWhilePopupsFightsOrBlocksHoldIt) {
  Arena* a = EnterWithShop({{0, 2, SoldierType::Melee, 1}});
  Controller* c = Controller::ins();
  ASSERT_TRUE(c);
  struct Case {
    const char* what;
    std::function<void(bool)> set;
  };
  // Each case raises one block and lowers it again. The last is inverted, because isStartGame is
  // true when play is allowed.
  const Case cases[] = {
      {"a popup is open", [](bool on) { Game().isBlockMergeControl = on; }},
      {"the battle runs", [c](bool on) { c->isFightMode = on; }},
      {"input is blocked", [](bool on) { SceneFlags::Current().isBlockControl = on; }},
      {"the level has not started", [](bool on) { SceneFlags::Current().isStartGame = !on; }},
  };
  // Follows the unit, which moves one cell to the right after each case: from x = 0 to 4 over the
  // four cases. Each case therefore starts where the last free drag ended.
  int x = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.set(true);
    // The target (x, 0) is empty, so a drag that got through would move the unit and fail both
    // checks below.
    Drag(a, x, 2, a->CellPosition(x, 0));
    EXPECT_EQ(a->matrixArena[x][2].level, 1);
    EXPECT_EQ(a->matrixArena[x][0].level, 0);
    k.set(false);
    const int next = (x + 1) % kArenaWidth;
    Drag(a, x, 2, a->CellPosition(next, 2));
    EXPECT_EQ(a->matrixArena[next][2].level, 1) << "after it is over the board answers again";
    ++x;
  }
  // The battle's start switches the board off.
  a->StartBattle();
  EXPECT_TRUE(c->isFightMode);
}

TEST_F(BoardTest, APressOnAButtonOverASoldierPressesOnlyTheButton) {
  Arena* a = EnterWithShop({{0, 2, SoldierType::Melee, 1}});
  // The same point from which Drag starts, so the button covers exactly the spot where the soldier
  // is picked up.
  Vec2 over = ScreenOf(a->CellPosition(0, 2) + Vec3{0, a->heightAdd + 0.9f, 0});
  int clicks = 0;
  GameObject* canvas = ui::AddCanvas("canvasTop", 5);
  // Moving the corner back by 150 on each axis centres the 300 by 300 button on that point. The
  // canvas gets order 5, above the shop's 0.
  ui::AddButton(canvas->transform(), "Btn_Over", UiLayout::At({0, 0}, over - Vec2{150, 150}, {300, 300}), {},
                [&clicks] { ++clicks; });
  Step();
  Pointer(over, 0);
  Pointer(over, 2);
  StepSeconds(0.4);
  EXPECT_EQ(clicks, 1);
  // Cleared here so that the log check below sees only what this drag writes.
  Log::ClearCapture();
  Drag(a, 0, 2, a->CellPosition(3, 0));
  EXPECT_EQ(a->matrixArena[0][2].level, 1) << "the soldier under the button stays on its cell";
  EXPECT_EQ(a->matrixArena[3][0].level, 0);
  EXPECT_FALSE(Log::Contains("Check")) << "no drop reached the arena";
  // Off the button the same soldier drags as ever.
  canvas->SetActive(false);
  Drag(a, 0, 2, a->CellPosition(3, 0));
  EXPECT_EQ(a->matrixArena[3][0].level, 1);
}

TEST_F(BoardTest, APopupLeftOpenByTheLastLevelDoesNotFreezeTheNextBoard) {
  // The end-of-level popup loads the next level without closing itself.
  Game().isBlockMergeControl = true;
  // The flag goes up before the level is entered, so it is the entry that must lower it. If it
  // stayed up, this drag would be ignored.
  Arena* a = EnterWithShop({{0, 2, SoldierType::Melee, 1}, {1, 2, SoldierType::Melee, 1}});
  Drag(a, 0, 2, a->CellPosition(1, 2));
  EXPECT_EQ(a->matrixArena[1][2].level, 2);
  EXPECT_EQ(a->matrixArena[0][2].level, 0);
}

TEST_F(BoardTest, GoldPricesRiseByTheStepAndTypesCountApart) {
  Arena* a = EnterWithShop();
  // The scene's input blocker, which a purchase leaving the gold short raises.
  SceneController* sc = GameObject::Create("SceneController")->AddComponent<SceneController>();
  GameObject* blocker = GameObject::Create("obj_BlockInput");
  blocker->SetActive(false);
  sc->obj_BlockInput = blocker;
  test::Heard<ArmyBoughtWithGold> bought;
  // The starting 200 pays for exactly one soldier of each type at the first price of 100, which
  // the later gold checks rely on.
  ASSERT_EQ(save().gold, 200);
  EXPECT_EQ(shop->goldMeleePrice(), 100);
  EXPECT_TRUE(On(shop->obj_UseGoldMelee));
  shop->Btn_BuyMelee();
  EXPECT_EQ(save().gold, 100);
  EXPECT_EQ(save().countBuyMeleeGold, 1);
  // One purchase moves the melee price from 100 to 405, while the ranged price keeps its own
  // counter and stays at 100.
  EXPECT_EQ(shop->goldMeleePrice(), 405);
  EXPECT_EQ(shop->goldRangerPrice(), 100);
  EXPECT_TRUE(On(shop->obj_WatchAds_Melee)) << "100 gold cannot pay 405";
  EXPECT_TRUE(On(shop->obj_UsegoldRanger));
  EXPECT_EQ(shop->txt_GoldRanger->text, "100");
  EXPECT_EQ(Units(a), 1);
  ASSERT_EQ(bought.count(), 1u);
  EXPECT_EQ(bought.events[0].type, SoldierType::Melee);
  EXPECT_EQ(bought.events[0].price, 100);
  EXPECT_FALSE(blocker->activeSelf()) << "100 left is not below the 100 paid";
  shop->Btn_BuyRanger();
  EXPECT_EQ(save().gold, 0);
  EXPECT_EQ(bought.count(), 2u);
  EXPECT_TRUE(blocker->activeSelf()) << "0 left is below the 100 paid";
  // The extra 0.05 carries the clock past the end of the step, so the check does not depend on
  // frame rounding.
  StepSeconds(SceneController::kBlockStep + 0.05);
  EXPECT_FALSE(blocker->activeSelf()) << "for the shop's 0.3 s, one step of the countdown";
  EXPECT_EQ(Units(a), 2);
}

TEST_F(BoardTest, TheHudsBuyButtonsReachTheShop) {
  Arena* a = EnterWithShop();
  // The HUD's handlers alone (a bare form: no scene controller takes over the board's switches).
  FormMain* hud = GameObject::Create("hud")->AddComponent<FormMain>();
  hud->Btn_BuyMelee();
  hud->Btn_BuyRanger();
  EXPECT_EQ(Units(a), 2);
  EXPECT_EQ(save().gold, 0);
  // Written straight into the record, so the faces need a refresh. 500 covers the 405 and brings
  // the gold face back.
  save().gold = 500;
  shop->UpdatePriceBuyArmyObject();
  EXPECT_TRUE(On(shop->obj_UseGoldMelee));
  EXPECT_EQ(shop->txt_goldMelee->text, "405");
}

TEST_F(BoardTest, FreeSoldiersComeFirstAndCostNothing) {
  Arena* a = EnterWithShop();
  save().countFreeMelee = 2;
  shop->UpdatePriceBuyArmyObject();
  EXPECT_TRUE(On(shop->obj_FreeMelee));
  EXPECT_EQ(shop->txt_countFreeMelee->text, "2");
  shop->Btn_BuyMelee();
  shop->Btn_BuyMelee();
  // Both presses used free credit: gold stays at 200 and the purchase counter at 0, so the third
  // press still costs the first price of 100.
  EXPECT_EQ(Units(a), 2);
  EXPECT_EQ(save().gold, 200);
  EXPECT_EQ(save().countBuyMeleeGold, 0);
  EXPECT_TRUE(On(shop->obj_UseGoldMelee));
  shop->Btn_BuyMelee();
  EXPECT_EQ(save().gold, 100) << "the third press pays the current price";
}

TEST_F(BoardTest, ShortOfGoldASoldierComesOnlyWithAWatchedAdAndThePriceStays) {
  Arena* a = EnterWithShop();
  save().gold = 300;
  // One earlier purchase puts the price at 405, above the 300 held, which leaves the ad as the way
  // to get a soldier.
  save().countBuyMeleeGold = 1;
  shop->UpdatePriceBuyArmyObject();
  ASSERT_TRUE(On(shop->obj_WatchAds_Melee));
  struct Case {
    AdOutcome outcome;
    int placed;
  };
  // The closed ad runs first: it must place nothing and yet leave the button usable for the
  // granted one.
  for (Case c : {Case{AdOutcome::Closed, 0}, Case{AdOutcome::Granted, 1}}) {
    // Set before the press, because the press is what starts the ad.
    net->SetNextOutcome(c.outcome);
    const int before = Units(a);
    shop->Btn_BuyMelee();
    EXPECT_EQ(Units(a), before) << "nothing is placed before the ad ends";
    StepSeconds(6);
    EXPECT_EQ(Units(a), before + c.placed);
    EXPECT_EQ(save().gold, 300);
    // An ad soldier does not count as a gold purchase; if it did, the next price would rise above
    // 405.
    EXPECT_EQ(save().countBuyMeleeGold, 1);
    StepSeconds(1.2);  // the next ad loads
  }
  shop->UpdatePriceBuyArmyObject();
  EXPECT_EQ(shop->goldMeleePrice(), 405);
  // These events are sent because the fixture turned development mode off. The last entry belongs
  // to the granted round.
  const auto clicks = EventRecorder::Events("analytics", "ads_reward_click");
  ASSERT_FALSE(clicks.empty());
  EXPECT_EQ(clicks.back()["params"]["scene"], "Btn_BuyMelee");
  EXPECT_EQ(clicks.back()["params"]["button_name"], "BuyMelee");
}

TEST_F(BoardTest, AFullBoardTakesAndPaysNothing) {
  // Levels run from 1 to 3 by (x + y) % 3, never 0, so every cell is occupied.
  std::vector<SavedCell> army;
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) army.push_back({x, y, SoldierType::Melee, 1 + (x + y) % 3});
  Arena* a = EnterWithShop(army);
  ASSERT_TRUE(a->CheckFullMatrix());
  save().countFreeMelee = 1;
  save().countFreeRanger = 1;
  shop->UpdatePriceBuyArmyObject();
  // A marker: a refresh would replace it with the count, so finding it intact shows that the press
  // stopped before that point.
  shop->txt_countFreeMelee->text = "untouched";
  for (int i = 0; i < 2; ++i) {
    shop->Btn_BuyMelee();
    shop->Btn_BuyRanger();
  }
  EXPECT_EQ(save().countFreeMelee, 1);
  EXPECT_EQ(save().countFreeRanger, 1);
  EXPECT_EQ(save().gold, 200);
  EXPECT_EQ(shop->txt_countFreeMelee->text, "untouched") << "the faces are not refreshed";
  EXPECT_EQ(Units(a), 15);
}

TEST_F(BoardTest, TheFirstLevelsFirstMeleePressSwitchesToTheMergeTutorial) {
  // Set before entering, and it replaces the fixture's 2, so that the first level's tutorial
  // applies.
  save().allLevelWin = 1;
  Arena* a = EnterWithShop();
  SceneFlags::Current().isBlockControl = true;  // the first level blocks the board on arrival
  GameObject* fight = GameObject::Create("obj_FightButton");
  // Wired by hand so the test can see the press hide it; the same goes for the tutorial object
  // switched on next.
  shop->obj_FightButton = fight;
  shop->obj_BuyTutorial->SetActive(true);
  test::Heard<MergeTutorialStarted> tutorial;
  shop->Btn_BuyMelee();
  EXPECT_FALSE(On(shop->obj_BuyTutorial));
  EXPECT_TRUE(On(shop->obj_MergeTutorial));
  EXPECT_FALSE(On(shop->obj_BuyMeleeButton));
  EXPECT_FALSE(fight->activeSelf());
  EXPECT_FALSE(SceneFlags::Current().isBlockControl);
  ASSERT_EQ(tutorial.count(), 1u);
  // The event carries world positions for the hint's path, from the first marker to the second.
  EXPECT_TRUE(ApproxEqual(tutorial.events[0].from, a->s1Transform->position()));
  EXPECT_TRUE(ApproxEqual(tutorial.events[0].to, a->s2Transform->position()));
  EXPECT_EQ(Units(a), 1);
  // The ranged button has no tutorial step.
  shop->obj_MergeTutorial->SetActive(false);
  // The merge tutorial was switched off just before, so finding it on again could only come from
  // this press.
  shop->Btn_BuyRanger();
  EXPECT_FALSE(On(shop->obj_MergeTutorial));
}

}  // namespace
}  // namespace cf
