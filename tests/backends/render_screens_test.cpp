// The game's main screens as a player meets them, played through the driver
// and drawn offscreen: what must be in view is in view and not under the UI
// (judged from the UI's own rectangles and the camera), popups keep their
// title and close button clear, and the busiest frames stay within the draw
// budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/driver.h"
#include "arena/arena.h"
#include "backends/headless/headless_backend.h"
#include "backends/offscreen/offscreen_renderer.h"
#include "canvas_rects.h"
#include "core/game_context.h"
#include "core/popup_base.h"
#include "core/popup_host.h"
#include "level/level_manager.h"
#include "meta/meta_popups.h"
#include "meta/popup_end_level.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "platform/ui_rect.h"
#include "runner/camera_follow.h"
#include "runner/player.h"
#include "runner/road.h"
#include "test_support.h"

namespace cf {
namespace {

constexpr int kDrawBudget = 60;

using test::CanvasRect;
using test::Overlap;

bool IsUnder(const Transform* t, const Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

class RenderScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    AppOptions o;
    o.settingsFile = test::OfflineSettings();
    o.headless = true;
    o.seed = 1;
    o.clockIso = "2026-12-23T10:00:00";
    auto backend = std::make_unique<HeadlessBackend>();
    HeadlessBackend* hb = backend.get();
    std::string error;
    offscreen = OffscreenRenderer::Create(error);
    ASSERT_TRUE(offscreen) << error;
    offscreen->AttachTo(*hb);
    app = std::make_unique<App>(o, std::move(backend));
    ASSERT_TRUE(app->Boot(error)) << error;
    driver = std::make_unique<Driver>(*app, out, err);
  }
  void TearDown() override {
    driver.reset();
    app.reset();
    offscreen.reset();
  }
  void Run(const std::string& script) {
    std::istringstream in(script);
    ASSERT_EQ(driver->Run(in, "t.txt"), 0) << err.str();
  }
  // Draws the frame as it stands; the draw calls it took.
  int Draw() {
    offscreen->RenderPixels(app->world(), Screen::width(), Screen::height());
    return offscreen->stats().drawCalls;
  }
  // The element a finger would meet at the world point, ignoring screen-wide
  // layers (the fade, input blockers) that draw nothing there.
  GameObject* UiOver(Vec3 world) {
    Camera* cam = Camera::main();
    Vec3 c = CanvasSpace::WorldToCanvasPoint(*cam, world);
    const UiDrawItem* hit = app->world().GetSystem<UiSystem>().Raycast({c.x, c.y});
    return hit ? hit->rect->gameObject() : nullptr;
  }
  static Vec3 Viewport(Vec3 world) { return Camera::main()->WorldToViewportPoint(world); }

  // Nothing outside the popup is drawn over its title or its buttons.
  void ExpectPopupClear(const char* name) {
    SCOPED_TRACE(name);
    GameObject* popup = GameObject::Find(name);
    ASSERT_NE(popup, nullptr);
    std::vector<Rect> keep;
    std::vector<std::string> keepNames;
    const auto& items = app->world().GetSystem<UiSystem>().drawList();
    std::size_t popupFirst = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
      GameObject* go = items[i].rect->gameObject();
      if (!IsUnder(go->transform(), popup->transform())) continue;
      popupFirst = std::min(popupFirst, i);
      const std::string& n = go->name;
      if (n.rfind("txt_Title", 0) == 0 || n.rfind("txt_Victory", 0) == 0 || n.rfind("txt_Lose", 0) == 0 ||
          go->GetComponent<Button>()) {
        keep.push_back(CanvasRect(items[i].rect));
        keepNames.push_back(n);
      }
    }
    ASSERT_FALSE(keep.empty());
    const Vec2 canvas = CanvasSpace::Current().size;
    for (std::size_t i = popupFirst; i < items.size(); ++i) {
      GameObject* go = items[i].rect->gameObject();
      if (IsUnder(go->transform(), popup->transform()) || items[i].alpha <= 0.01f) continue;
      Rect r = CanvasRect(items[i].rect);
      if (r.width * r.height > 0.8f * canvas.x * canvas.y) continue;  // screen-wide layers
      for (std::size_t k = 0; k < keep.size(); ++k)
        EXPECT_FALSE(Overlap(r, keep[k])) << go->name << " is drawn over the popup's " << keepNames[k];
    }
  }

  // Every label of every shown button under `root` sits on one line inside
  // its button; how many labels there were.
  static int ExpectLabelsInsideButtons(GameObject* root) {
    if (!root) {
      ADD_FAILURE() << "no such screen";
      return 0;
    }
    std::vector<Button*> buttons;
    root->GetComponentsInChildren(buttons);
    int labels = 0;
    for (Button* b : buttons) {
      Rect br = CanvasRect(b->GetComponent<RectTransform>());
      std::vector<Text*> texts;
      b->gameObject()->GetComponentsInChildren(texts);
      for (Text* t : texts) {
        if (t->text.empty()) continue;
        ++labels;
        SCOPED_TRACE(b->gameObject()->name + ": " + t->text);
        const TextLayout& l = t->layout();
        EXPECT_EQ(l.lineWidths.size(), 1u);
        Rect tr = CanvasRect(t->GetComponent<RectTransform>());
        float centre = tr.x + tr.width * 0.5f;
        float left = t->alignment == TextAlignment::MiddleLeft ? tr.x : centre - l.width * 0.5f;
        EXPECT_GE(left, br.x - 1);
        EXPECT_LE(left + l.width, br.x + br.width + 1);
        EXPECT_GE(tr.y, br.y - 1);
        EXPECT_LE(tr.y + tr.height, br.y + br.height + 1);
      }
    }
    return labels;
  }

  std::unique_ptr<OffscreenRenderer> offscreen;
  std::ostringstream out, err;
  std::unique_ptr<App> app;
  std::unique_ptr<Driver> driver;
};

TEST_F(RenderScreensTest, RunBoardBattleAndRewardAsThePlayerSeesThem) {
  Run("consent yes\nuntil scene=Main 10\nwait 1\ntap Btn_Start\nwait 1.5\n");

  // The run: the crowd in the lower part of the frame, the road ahead above
  // it, and the next gate in view with nothing of the HUD over its number.
  const int runCalls = Draw();
  CameraFollow* follow = CameraFollow::instanceOrNull();
  ASSERT_NE(follow, nullptr);
  Vec3 crowd = follow->centerpoint;
  Vec3 vc = Viewport(crowd);
  EXPECT_GT(vc.y, 0.08f);
  EXPECT_LT(vc.y, 0.30f) << "the crowd stands in the lower third of the screen";
  GameObject* obstacles = GameObject::Find("Obstacles");
  ASSERT_NE(obstacles, nullptr);
  std::vector<MultiGate*> gates;
  obstacles->GetComponentsInChildren(gates);
  const MultiGate* next = nullptr;
  for (const MultiGate* g : gates) {
    float z = g->transform()->position().z;
    if (z < crowd.z - 1 && (!next || z > next->transform()->position().z)) next = g;
  }
  ASSERT_NE(next, nullptr);
  Vec3 label = next->transform()->position() + Vec3{0, 1.65f, 0};
  Vec3 vg = Viewport(label);
  EXPECT_GT(vg.y, vc.y);
  EXPECT_LT(vg.y, 0.85f) << "the next gate is below the counters";
  GameObject* overGate = UiOver(label);
  EXPECT_EQ(overGate, nullptr) << "the next gate's number lies under " << overGate->name;

  // The board: all fifteen cells inside the frame and under no UI.
  Run("steer -250\nuntil state=ArenaMode 30\nwait 1.5\n");
  Arena* arena = Arena::instanceOrNull();
  ASSERT_NE(arena, nullptr);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 3; ++y) {
      Vec3 cell = arena->CellPosition(x, y);
      Vec3 v = Viewport(cell);
      EXPECT_TRUE(v.x > 0.02f && v.x < 0.98f && v.y > 0.05f && v.y < 0.9f) << "cell " << x << "," << y;
      GameObject* over = UiOver(cell);
      EXPECT_EQ(over, nullptr) << "cell " << x << "," << y << " lies under " << over->name;
    }
  const int boardCalls = Draw();
  EXPECT_GE(ExpectLabelsInsideButtons(GameObject::Find("obj_Battle")), 3);

  // The battle at its busiest: both armies, bars, hit sparks.
  // The first merge brings up the new soldier's card; closed, the board is the player's again.
  Run("tap Btn_BuyMelee\nwait 1\ndrag-cell 0 2 1 2\nuntil popup=PopupNewCharacter 3\nwait 1\ntap Btn_Ok\nwait 0.5\ntap "
      "Btn_Fight\nwait 1.6\n");
  const int battleCalls = Draw();

  // The reward popup: no HUD element drawn over its title or its buttons.
  Run("until battle=won 60\nuntil popup=PopupEndLevel 10\nwait 1.2\n");
  const int popupCalls = Draw();
  ExpectPopupClear("PopupEndLevel");
  EXPECT_GE(ExpectLabelsInsideButtons(GameObject::Find("PopupEndLevel")), 2);
  for (int calls : {runCalls, boardCalls, battleCalls, popupCalls}) EXPECT_LE(calls, kDrawBudget);
  RecordProperty("drawCallsRun", runCalls);
  RecordProperty("drawCallsBattle", battleCalls);
  RecordProperty("drawCallsPopup", popupCalls);
}

// The run's framing at several moments of an early, a middle and a later
// level (a different road and theme each): the crowd in the lower third of
// the frame and under no UI, and the next gate or trap ahead above it,
// inside the frame and under no UI either.
class RunFramingTest : public RenderScreensTest, public ::testing::WithParamInterface<int> {};

TEST_P(RunFramingTest, CrowdInTheLowerThirdAndTheRoadAheadInView) {
  const int level = GetParam();
  std::string start;
  if (level > 1)
    start = "save set level " + std::to_string(level) + "\nsave set allLevelWin " + std::to_string(level) + "\n";
  start += "consent yes\nuntil scene=Main 10\n";
  // Past level 7 the rating request and the challenge's first unlock come up first.
  if (level >= 7)
    start +=
        "until popup=PopupRateGame 10\nwait 1\ntap Btn_Below5Stars\nuntil popup=PopupDailyChallenge 10\nwait "
        "1\ntap Btn_Close\n";
  Run(start + "wait 1\ntap Btn_Start\n");
  int moments = 0;
  for (float step : {1.0f, 1.5f, 2.0f, 2.5f}) {
    Run("wait " + std::to_string(step) + "\n");
    LevelManager* lm = LevelManager::instanceOrNull();
    Player* player = Player::instanceOrNull();
    CameraFollow* follow = CameraFollow::instanceOrNull();
    if (!lm || lm->levelState != LevelState::RunMode || !player || player->baseSoldiers.empty() || !follow) break;
    ++moments;
    SCOPED_TRACE("level " + std::to_string(level) + ", moment " + std::to_string(moments));
    Draw();
    const Vec3 crowd = follow->centerpoint;
    const Vec3 vc = Viewport(crowd);
    EXPECT_LT(vc.y, 0.30f) << "the crowd stands in the lower third";
    EXPECT_GT(vc.x, 0.15f);
    EXPECT_LT(vc.x, 0.85f);
    GameObject* overCrowd = UiOver(crowd);
    EXPECT_EQ(overCrowd, nullptr) << "the crowd lies under " << overCrowd->name;

    // The nearest gate or trap ahead, at the height a player reads it.
    const Vec3 fwd = player->transform()->forward();
    Vec3 next{};
    float nearest = 1e9f;
    auto consider = [&](GameObject* go, float height) {
      if (!go->activeInHierarchy()) return;
      Vec3 p = go->transform()->position();
      float ahead = Dot(p - crowd, fwd);
      if (ahead > 2.0f && ahead < nearest) {
        nearest = ahead;
        next = p + Vec3{0, height, 0};
      }
    };
    for (GameObject* g : GameObject::FindGameObjectsWithTag("Gate")) consider(g, 1.65f);
    for (GameObject* t : GameObject::FindGameObjectsWithTag("Trap")) consider(t, 0.3f);
    if (nearest > 40.0f) continue;  // the road's last stretch: the arena is what lies ahead
    const Vec3 vn = Viewport(next);
    EXPECT_GT(vn.y, vc.y) << "what comes next is above the crowd";
    EXPECT_LT(vn.y, 0.88f) << "what comes next is below the counters";
    EXPECT_GT(vn.x, 0.02f);
    EXPECT_LT(vn.x, 0.98f);
    GameObject* overNext = UiOver(next);
    EXPECT_EQ(overNext, nullptr) << "what comes next lies under " << overNext->name;
  }
  EXPECT_GE(moments, 3) << "the run ended before the framing was seen";
}

INSTANTIATE_TEST_SUITE_P(Levels, RunFramingTest, ::testing::Values(1, 8, 25));

// The other end of a level: a lost battle's popup, and the busiest battle
// the board allows (fifteen high-level soldiers against level 45's army).
TEST_F(RenderScreensTest, DefeatAndAFullBattle) {
  Run("consent yes\narena 5 2,0,Melee,1\nhud\nfight\nuntil battle=lost 60\nuntil popup=PopupEndLevel 10\nwait 1.2\n");
  const int defeatCalls = Draw();
  ExpectPopupClear("PopupEndLevel");
  EXPECT_GE(ExpectLabelsInsideButtons(GameObject::Find("PopupEndLevel")), 2);

  std::string army = "arena 45";
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      army += " " + std::to_string(x) + "," + std::to_string(y) + (y == 1 ? ",Range,6" : ",Melee,6");
  Run(army + "\nfight\nwait 2.5\n");
  const int battleCalls = Draw();
  EXPECT_GT(offscreen->stats().meshInstances, 800);
  for (int calls : {defeatCalls, battleCalls}) EXPECT_LE(calls, kDrawBudget);
  RecordProperty("drawCallsDefeat", defeatCalls);
  RecordProperty("drawCallsFullBattle", battleCalls);
}

// The side popups over the main scene, some with the counters raised over
// them so a payout can be watched: none may hide a title or a button.
TEST_F(RenderScreensTest, PopupsKeepTitlesAndButtonsClearOfTheHud) {
  Run("consent yes\nuntil scene=Main 10\nwait 1\n");
  struct Case {
    const char* name;
    PopupBase* (*show)(PopupHost&);
  };
  const Case cases[] = {
      {"PopupLose", [](PopupHost& h) -> PopupBase* { return h.Show<PopupLose>(); }},
      {"PopupLevelRise", [](PopupHost& h) -> PopupBase* { return h.Show<PopupLevelRise>(); }},
      {"PopupLuckyBox", [](PopupHost& h) -> PopupBase* { return h.Show<PopupLuckyBox>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupHost* host = Game().popups();
    ASSERT_NE(host, nullptr);
    PopupBase* p = c.show(*host);
    ASSERT_NE(p, nullptr);
    Run("wait 1\n");
    EXPECT_LE(Draw(), kDrawBudget);
    ExpectPopupClear(c.name);
    ExpectLabelsInsideButtons(p->gameObject());
    p->Close();
    Run("wait 0.5\n");
  }
}

}  // namespace
}  // namespace cf
