/*
 * Exercises the canvas UI: layout, hit testing, presses and drags, the stock controls, coordinate
 * conversions and tweens on UI values. Tests build a tree under a canvas with the ui::Add
 * functions, call Refresh to bring rectangles up to date, then read positions or send pointer
 * frames through Press, MoveTo and Release. Pointer positions are in canvas units with y upward;
 * on the default 1080 x 1920 screen the canvas has the same size and its centre is (540, 960). The
 * screen size and the input are shared static state, so the fixture sets the size before and after
 * each test.
 */
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/camera.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "test_support.h"

namespace cf {
namespace {

class UiTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // At this size one canvas unit is one pixel and the canvas starts at (0, 0), which the fixed
    // coordinates in the tests count on.
    Screen::SetSize(1080, 1920);
  }
  void TearDown() override {
    WorldTest::TearDown();
    // Screen is static and outlives the World, so a size chosen by one test would otherwise reach
    // the next.
    Screen::SetSize(1080, 1920);
  }
  // Looked up on each call, so it follows the World the fixture holds at that time.
  UiSystem& Ui() { return world->GetSystem<UiSystem>(); }
  void Refresh() { Ui().Refresh(); }

  // Pointer frames in canvas units, as a backend would poll them.
  void Press(Vec2 c) {
    // BeginFrame has to come before the events of its frame, and Step then lets the UI see them.
    // The pointer is placed before PointerDown so that the press lands on c and not on the last
    // position.
    Input::BeginFrame();
    Input::SetPointerPosition(CanvasSpace::CanvasToScreen(c));
    Input::PointerDown();
    Step();
  }
  void MoveTo(Vec2 c) {
    Input::BeginFrame();
    Input::SetPointerPosition(CanvasSpace::CanvasToScreen(c));
    // Sends no button event, so after a Press this is a drag and otherwise a mere hover.
    Step();
  }
  void Release() {
    Input::BeginFrame();
    // The release happens wherever the pointer was last put.
    Input::PointerUp();
    Step();
  }
  void Tap(Vec2 c) {
    // A tap therefore spans two frames, with the press seen in the first and the release in the
    // second.
    Press(c);
    Release();
  }
  static void ExpectRect(const RectTransform* rt, Vec2 lo, Vec2 hi, const std::string& what) {
    Vec2 c[4];
    rt->GetWorldCorners(c);
    // Minimum and maximum over all four corners give the bounding box whatever their order, which
    // also covers rotated elements.
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    EXPECT_NEAR(x0, lo.x, 1e-3) << what;
    EXPECT_NEAR(y0, lo.y, 1e-3) << what;
    EXPECT_NEAR(x1, hi.x, 1e-3) << what;
    EXPECT_NEAR(y1, hi.y, 1e-3) << what;
  }
};

constexpr Vec2 kCentre{540, 960};

TEST_F(UiTest, ExpandKeepsTheReferenceVisibleAndGrowsTheLongerSide) {
  struct Case {
    const char* name;
    int w, h;
    // Pixels per canvas unit.
    float scale;
    Vec2 size, origin;
  };
  // The scale is the smaller of w / 1080 and h / 1920, the size is the screen divided by it, and
  // the origin is half of what exceeds the reference. For 1536 x 2048: min(1.422, 1.067) = 1.067,
  // 1536 / 1.067 = 1440 wide, (1440 - 1080) / 2 = 180.
  const Case cases[] = {
      {"9:16", 1080, 1920, 1.0f, {1080, 1920}, {0, 0}},
      {"9:16 small", 720, 1280, 2.0f / 3.0f, {1080, 1920}, {0, 0}},
      {"9:19.5", 1080, 2340, 1.0f, {1080, 2340}, {0, 210}},
      {"9:19.5 phone", 1170, 2535, 1170.0f / 1080.0f, {1080, 2340}, {0, 210}},
      {"3:4", 1536, 2048, 2048.0f / 1920.0f, {1440, 1920}, {180, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetSize(c.w, c.h);
    CanvasFit f = CanvasSpace::Current();
    EXPECT_NEAR(f.scale, c.scale, 1e-4);
    EXPECT_NEAR(f.size.x, c.size.x, 0.05);
    EXPECT_NEAR(f.size.y, c.size.y, 0.05);
    EXPECT_NEAR(f.referenceOrigin.x, c.origin.x, 0.05);
    EXPECT_NEAR(f.referenceOrigin.y, c.origin.y, 0.05);

    // Edge-anchored elements meet the screen edges; the reference centre is the screen centre.
    GameObject* canvas = ui::AddCanvas("Canvas", 0);
    // The element hangs inside the edge it is anchored to, so its centre lies 50 below the top.
    // Adding those 50 must give the screen's edge.
    Image* top = ui::AddImage(canvas->transform(), "Top", UiLayout::At({0.5f, 1}, {0, 0}, {200, 100}));
    Image* left = ui::AddImage(canvas->transform(), "Left", UiLayout::At({0, 0.5f}, {0, 0}, {50, 50}));
    Refresh();
    Vec2 topEdge = CanvasSpace::CanvasToScreen({0, top->GetComponent<RectTransform>()->WorldCenter().y + 50});
    EXPECT_NEAR(topEdge.y, float(c.h), 0.05);
    Vec2 leftEdge = CanvasSpace::CanvasToScreen({left->GetComponent<RectTransform>()->WorldCenter().x - 25, 0});
    EXPECT_NEAR(leftEdge.x, 0.0f, 0.05);
    Vec2 mid = CanvasSpace::ReferenceToScreen({540, 960});
    EXPECT_NEAR(mid.x, c.w * 0.5f, 0.05);
    EXPECT_NEAR(mid.y, c.h * 0.5f, 0.05);
    // The canvas goes before the next size is tried; Step carries the Destroy out.
    Destroy(canvas);
    Step();
  }
}

TEST_F(UiTest, AnchorsPivotsAndSizesPlaceTheRectangle) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  // A 1000 x 500 panel whose bottom-left sits at (100, 200).
  RectTransform* panel = ui::AddNode(canvas->transform(), "Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {1000, 500}});
  struct Case {
    const char* name;
    UiLayout layout;
    Vec2 lo, hi;
  };
  // Anchors are fractions of the panel, which spans (100, 200) to (1100, 700), and the size is
  // added to the span between them. Stretched with insets: 1000 - 40 = 960 by 500 - 20 = 480
  // around (600, 450), so (120, 210) to (1080, 690). Horizontal stretch: x from 100 + 250 to 100 +
  // 750, y around 450 + 100 with 30 to each side.
  const Case cases[] = {
      {"centred point", UiLayout::Centre({0, 0}, {100, 50}), {550, 425}, {650, 475}},
      {"bottom-left pivot", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {110, 220}, {210, 270}},
      {"stretched with insets", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}}, {120, 210}, {1080, 690}},
      {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}}, {890, 590}, {1090, 690}},
      {"top strip", UiLayout::Top(80, 5), {100, 615}, {1100, 695}},
      {"pivot differs from anchor", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}}, {600, 400}, {700, 450}},
      {"horizontal stretch", {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {0, 60}}, {350, 520}, {850, 580}},
  };
  std::vector<RectTransform*> nodes;
  // Same order as the table, so one index serves both below.
  for (const Case& c : cases) nodes.push_back(ui::AddNode(panel->transform(), c.name, c.layout));
  RectTransform* scaled = ui::AddNode(panel->transform(), "scaled", UiLayout::Centre({0, 0}, {100, 50}));
  // Grows about the pivot in the middle: 200 x 100 around (600, 450).
  scaled->transform()->SetLocalScale({2, 2, 1});
  RectTransform* turned = ui::AddNode(panel->transform(), "turned", UiLayout::Centre({0, 0}, {100, 50}));
  // A quarter turn swaps width and height, giving 50 x 100 around the same centre.
  turned->transform()->SetLocalEulerAngles({0, 0, 90});
  Refresh();
  for (std::size_t i = 0; i < std::size(cases); ++i) ExpectRect(nodes[i], cases[i].lo, cases[i].hi, cases[i].name);
  ExpectRect(scaled, {500, 400}, {700, 500}, "scale 2");
  ExpectRect(turned, {575, 400}, {625, 500}, "z rotation 90");

  // SetSize under a stretched anchor gives the asked size.
  nodes[2]->SetSize({500, 100});
  // nodes[2] is stretched over the 1000 x 500 panel, so its size field would have to become (-500,
  // -400) to give 500 x 100.
  Refresh();
  EXPECT_NEAR(nodes[2]->size().x, 500, 1e-3);
  EXPECT_NEAR(nodes[2]->size().y, 100, 1e-3);
}

TEST_F(UiTest, MovingTheTransformIsKeptAsTheAnchoredPosition) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  RectTransform* rt = ui::AddNode(canvas->transform(), "Icon", UiLayout::Centre({0, 0}, {50, 50}));
  Refresh();
  // A move tween or reward flight moves the Transform in canvas space ...
  rt->transform()->SetPosition({100, 300, 0});
  Refresh();
  // The anchor is the canvas centre, so position (100, 300) becomes the offset (-440, -660). It is
  // read after a Refresh, which takes the move over.
  EXPECT_EQ(rt->anchoredPosition, (Vec2{100 - 540, 300 - 960}));
  EXPECT_NEAR(rt->WorldCenter().x, 100, 1e-3);
  // ... and a later anchoredPosition change moves it again.
  rt->anchoredPosition = {10, 20};
  Refresh();
  // 540 + 10 and 960 + 20: the latest change wins, whichever side it was made on.
  EXPECT_NEAR(rt->transform()->position().x, 550, 1e-3);
  EXPECT_NEAR(rt->transform()->position().y, 980, 1e-3);
}

// Two canvases with overlapping buttons: "Back" (400 wide, order 0) under "Front" (200 wide, order 5).
struct HitScreen {
  GameObject* canvasA;
  GameObject* canvasB;
  Button* back;
  Button* front;
  // Names in click order, joined by commas, so a second or unwanted click shows up in the
  // comparison.
  std::string clicked;
};

HitScreen BuildHitScreen() {
  HitScreen s{};
  s.canvasA = ui::AddCanvas("CanvasA", 0);
  s.canvasB = ui::AddCanvas("CanvasB", 5);
  auto add = [&s](Transform* parent, const char* name, float size) {
    return ui::AddButton(parent, name, UiLayout::Centre({0, 0}, {size, size}), {},
                         [&s, name] { s.clicked += std::string(s.clicked.empty() ? "" : ",") + name; });
  };
  s.back = add(s.canvasA->transform(), "Back", 400);
  s.front = add(s.canvasB->transform(), "Front", 200);
  return s;
}

TEST_F(UiTest, TheTopmostInteractableElementTakesThePress) {
  struct Case {
    const char* name;
    // Applied to a freshly built screen, before the tap.
    std::function<void(HitScreen&)> change;
    // Empty means that something took the press without clicking. The pointer still counts as over
    // the UI in these rows.
    const char* clicked;
  };
  // Two effects are told apart. An element that is inactive, no raycast target or in a group with
  // blocksRaycasts off lets the press fall through to Back. A button or group that is merely not
  // interactable still catches it, and nothing is clicked.
  const Case cases[] = {
      {"higher sorting order wins", [](HitScreen&) {}, "Front"},
      {"lower the front canvas", [](HitScreen& s) { s.canvasB->GetComponent<Canvas>()->sortingOrder = -1; }, "Back"},
      {"group lets touches through", [](HitScreen& s) { ui::AddGroup(s.front->gameObject())->blocksRaycasts = false; },
       "Back"},
      {"non-interactable group swallows", [](HitScreen& s) { ui::AddGroup(s.canvasB)->interactable = false; }, ""},
      {"a group that ignores its parents",
       [](HitScreen& s) {
         // This group alone would swallow the press, as the row before shows. The button's own
         // group, set to ignore its parents, takes it out of that rule.
         ui::AddGroup(s.canvasB)->interactable = false;
         ui::AddGroup(s.front->gameObject())->ignoreParentGroups = true;
       },
       "Front"},
      {"not a raycast target", [](HitScreen& s) { s.front->GetComponent<Image>()->raycastTarget = false; }, "Back"},
      {"inactive", [](HitScreen& s) { s.front->gameObject()->SetActive(false); }, "Back"},
      {"non-interactable button swallows", [](HitScreen& s) { s.front->interactable = false; }, ""},
      {"later sibling on top",
       [](HitScreen& s) {
         // Same canvas and same centre as Front, so only the order of the siblings decides.
         ui::AddButton(s.canvasB->transform(), "Sibling", UiLayout::Centre({0, 0}, {100, 100}), {},
                       [&s] { s.clicked += "Sibling"; });
       },
       "Sibling"},
      {"nested canvas overriding its sorting",
       [](HitScreen& s) {
         // The last argument gives the nested canvas its own place in the sorting: 10 beats
         // CanvasB's 5 although the parent, CanvasA, has 0.
         GameObject* raised = ui::AddCanvas("Raised", 10, s.canvasA->transform(), true);
         ui::AddButton(raised->transform(), "Counter", UiLayout::Centre({0, 0}, {100, 100}), {},
                       [&s] { s.clicked += "Counter"; });
       },
       "Counter"},
      {"nested canvas without override stays in its parent's layer",
       [](HitScreen& s) {
         // Without the override the 10 has no effect: the button sorts with CanvasA at 0, below
         // Front.
         GameObject* nested = ui::AddCanvas("Nested", 10, s.canvasA->transform(), false);
         ui::AddButton(nested->transform(), "Counter", UiLayout::Centre({0, 0}, {100, 100}), {},
                       [&s] { s.clicked += "Counter"; });
       },
       "Front"},
      {"a full-screen blocker swallows", [](HitScreen& s) { ui::AddBlocker(s.canvasB->transform(), "obj_BlockInput"); },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitScreen s = BuildHitScreen();
    c.change(s);
    Tap(kCentre);
    EXPECT_EQ(s.clicked, c.clicked);
    EXPECT_TRUE(Ui().pointerOverUI());
    // Both canvases must be gone before the next row, or their buttons would catch its tap.
    Destroy(s.canvasA);
    Destroy(s.canvasB);
    Step();
  }
}

TEST_F(UiTest, ReleasingOutsideThePressedButtonDoesNotClick) {
  HitScreen s = BuildHitScreen();
  Press(kCentre);
  // 860 units below the press and clear of both buttons, since even Back reaches down only to y =
  // 760.
  MoveTo({kCentre.x, 100});
  Release();
  EXPECT_EQ(s.clicked, "");
  // A press off every element is no press at all.
  Tap({10, 10});
  EXPECT_EQ(s.clicked, "");
  // (10, 10) lies off Back, which covers x 340 to 740 and y 760 to 1160.
  EXPECT_FALSE(Ui().pointerOverUI());
}

TEST_F(UiTest, CanvasGroupAlphaMultipliesDownTheTree) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  ui::AddGroup(canvas, 0.5f);
  RectTransform* panel = ui::AddNode(canvas->transform(), "Panel", UiLayout::Fill());
  ui::AddGroup(panel->gameObject(), 0.5f);
  Image* img = ui::AddImage(panel->transform(), "Img", UiLayout::Fill());
  RectTransform* own = ui::AddNode(panel->transform(), "Own", UiLayout::Fill());
  // Starts the product anew: 0.8 instead of 0.5 * 0.5 * 0.8 = 0.2.
  ui::AddGroup(own->gameObject(), 0.8f)->ignoreParentGroups = true;
  Image* ownImg = ui::AddImage(own->transform(), "OwnImg", UiLayout::Fill());
  Refresh();
  // No alpha is negative, so an image missing from the draw list fails the checks below.
  float a = -1, b = -1;
  for (const UiDrawItem& d : Ui().drawList()) {
    if (d.graphic == img) a = d.alpha;
    if (d.graphic == ownImg) b = d.alpha;
  }
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_FLOAT_EQ(b, 0.8f);
}

class OverUiProbe : public Component {
 public:
  void Update() override {
    // Asks during the component updates of the press frame itself, so the UI must have looked at
    // the pointer before that.
    if (Input::GetMouseButtonDown()) sawOverUi = IsPointerOverUI() ? 1 : 0;
  }
  // -1 means that no press was seen, which tells a missed press from one beside the UI.
  int sawOverUi = -1;
};

TEST_F(UiTest, PointerOverUiIsKnownInUpdateOfThePressFrame) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  ui::AddImage(canvas->transform(), "Panel", UiLayout::At({0.5f, 0}, {0, 0}, {1080, 300}));
  // Covers the centre but is no raycast target, so the second case has to read as not over the UI.
  ui::AddImage(canvas->transform(), "Label", UiLayout::Centre({0, 0}, {300, 300}))->raycastTarget = false;
  OverUiProbe* probe = GameObject::Create("Probe")->AddComponent<OverUiProbe>();
  struct Case {
    Vec2 at;
    int over;
  };
  // The panel is the bottom strip up to y = 300, so 100 hits it. The centre meets only the label,
  // and 1800 meets nothing.
  for (Case c : {Case{{540, 100}, 1}, Case{kCentre, 0}, Case{{540, 1800}, 0}}) {
    probe->sawOverUi = -1;
    Tap(c.at);
    EXPECT_EQ(probe->sawOverUi, c.over) << c.at.x << "," << c.at.y;
  }
}

TEST_F(UiTest, RectMaskClipsHitsOutsideTheViewport) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  // The viewport covers y 760 to 1160, room for two rows of 200.
  ScrollRect* list = ui::AddScrollList(canvas->transform(), "List", UiLayout::Centre({0, 0}, {600, 400}));
  int clicks = 0;
  for (int i = 0; i < 5; ++i)
    ui::AddButton(list->content->transform(), "Row" + std::to_string(i), UiLayout::Top(200), {}, [&] { ++clicks; });
  Refresh();
  Refresh();
  // Row 2 lies below the viewport (rows 0 and 1 fill it): a tap there misses.
  RectTransform* row2 = GameObject::Find("Row2")->GetComponent<RectTransform>();
  // Row 2 spans 760 down to 560, centre 660. The tap is inside the button's own rectangle and
  // misses only because the mask cuts it off.
  EXPECT_LT(row2->WorldCenter().y, 760.0f);
  Tap(row2->WorldCenter());
  EXPECT_EQ(clicks, 0);
  // Row 0 is inside the viewport, so the same callback does count here.
  Tap(GameObject::Find("Row0")->GetComponent<RectTransform>()->WorldCenter());
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ScrollListPositionRunsFromBottomToTop) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  ScrollRect* list = ui::AddScrollList(canvas->transform(), "List", UiLayout::Centre({0, 0}, {600, 400}), 50);
  for (int i = 0; i < 5; ++i) ui::AddImage(list->content->transform(), "Row" + std::to_string(i), UiLayout::Top(160));
  Refresh();
  Refresh();
  // 5 rows of 160 with 4 gaps of 50: 1000 high in a 400 viewport.
  EXPECT_NEAR(list->content->size().y, 1000, 1e-3);
  // Content height less viewport height: 1000 - 400.
  EXPECT_NEAR(list->scrollRange(), 600, 1e-3);
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f);
  RectTransform* row1 = GameObject::Find("Row1")->GetComponent<RectTransform>();
  EXPECT_NEAR(row1->WorldCenter().y, 1160 - 210 - 80, 1e-3);  // top 1160, row 0 and a gap above

  struct Case {
    float set, expect, contentY;
  };
  // 1 is the top and 0 the bottom, and the content is raised by (1 - position) * 600, so 0.5 gives
  // 300. Values beyond the ends are held to 0..1: 1.5 acts as 1 and -2 as 0.
  const Case cases[] = {{0, 0, 600}, {0.5f, 0.5f, 300}, {1, 1, 0}, {1.5f, 1, 0}, {-2, 0, 600}};
  for (Case c : cases) {
    list->SetVerticalNormalizedPosition(c.set);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), c.expect) << c.set;
    EXPECT_FLOAT_EQ(list->content->anchoredPosition.y, c.contentY) << c.set;
  }
  list->SetVerticalNormalizedPosition(0.5f);
  // NaN is ignored and the old position stays.
  list->SetVerticalNormalizedPosition(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0.5f);

  // Dragging up by 120 shows content further down; a drag past the end stops there.
  list->SetVerticalNormalizedPosition(1);
  // The pointer travels from 900 to 1020. These 120 units are a fifth of the 600 range, so the
  // position goes from 1 to 0.8.
  Press({540, 900});
  MoveTo({540, 960});
  MoveTo({540, 1020});
  MoveTo({540, 1020});  // held still: no glide after the release
  Release();
  // Thirty frames give any leftover speed time to show.
  Step(30);
  EXPECT_NEAR(list->verticalNormalizedPosition(), 1.0f - 120.0f / 600.0f, 1e-4);
  // A flick glides on, slows down and comes to rest.
  list->SetVerticalNormalizedPosition(1);
  Press({540, 900});
  MoveTo({540, 920});
  // The pointer is still moving 20 units per frame when it lets go, and that speed is what carries
  // the list on.
  MoveTo({540, 940});
  Release();
  float atRelease = list->verticalNormalizedPosition();
  // Further down means a smaller position, so gliding on must lower it.
  Step(10);
  float gliding = list->verticalNormalizedPosition();
  EXPECT_LT(gliding, atRelease);
  StepSeconds(5);
  // Exactly 0, not merely small: a rest of speed would keep moving the list, which the next five
  // frames check.
  EXPECT_EQ(list->velocity(), 0.0f);
  float rest = list->verticalNormalizedPosition();
  Step(5);
  EXPECT_EQ(list->verticalNormalizedPosition(), rest);
  // The flick ran out before the bottom, so it was slowing down that stopped it and not the end of
  // the list.
  EXPECT_GT(rest, 0.0f);
  Press({540, 800});
  MoveTo({540, 1100});
  // 700 units in all, more than the range of 600, so the position has to stop at 0.
  MoveTo({540, 1500});
  Release();
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0.0f);

  // Content that fits reads as the top and does not move.
  ScrollRect* small = ui::AddScrollList(canvas->transform(), "Small", UiLayout::Centre({0, 700}, {600, 400}));
  ui::AddImage(small->content->transform(), "Only", UiLayout::Top(100));
  Refresh();
  // A row of 100 in a viewport of 400 leaves nothing to scroll, so setting the bottom changes
  // nothing.
  small->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(small->verticalNormalizedPosition(), 1.0f);
  EXPECT_FLOAT_EQ(small->content->anchoredPosition.y, 0.0f);
}

TEST_F(UiTest, DraggingAListCancelsThePressOnItsButton) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  ScrollRect* list = ui::AddScrollList(canvas->transform(), "List", UiLayout::Centre({0, 0}, {600, 400}));
  int clicks = 0;
  Button* row = nullptr;
  for (int i = 0; i < 4; ++i)
    row =
        ui::AddButton(list->content->transform(), "Row" + std::to_string(i), UiLayout::Top(200), {}, [&] { ++clicks; });
  (void)row;
  Refresh();
  Refresh();
  Vec2 at = GameObject::Find("Row0")->GetComponent<RectTransform>()->WorldCenter();
  // A wobble under the threshold is still a tap.
  Press(at);
  MoveTo(at + Vec2{0, UiSystem::kDragThreshold - 2});
  Release();
  EXPECT_EQ(clicks, 1);
  // A real drag scrolls and does not click, even when released over the same row.
  Press(at);
  // The row travels along with the content, so the finger is still on it at the release. The
  // missing click is due to the drag alone.
  MoveTo(at + Vec2{0, 60});
  Release();
  EXPECT_EQ(clicks, 1);
  EXPECT_LT(list->verticalNormalizedPosition(), 1.0f);
  // The drag has to take the press away from the button as well, or it would go on looking
  // pressed.
  EXPECT_FALSE(GameObject::Find("Row0")->GetComponent<Button>()->pressed());
}

// The press is held on a button two levels down when its panel is shut:
// the button is told the press is over, and the release clicks nothing.
TEST_F(UiTest, APressHeldInAPanelThatIsShutEndsWithoutAClick) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  Image* panel = ui::AddImage(canvas->transform(), "Panel", UiLayout::Centre({0, 0}, {600, 400}));
  int clicks = 0;
  Button* b = ui::AddButton(panel->transform(), "Btn", UiLayout::Centre({0, 0}, {300, 120}), {}, [&] { ++clicks; });
  Refresh();
  Press(kCentre);
  ASSERT_TRUE(b->pressed());
  // No pointer event or step follows before the check, so SetActive itself must reach the button
  // inside the panel and end its press.
  panel->gameObject()->SetActive(false);
  EXPECT_FALSE(b->pressed());
  // The button is back under the finger before the release, so a press kept by mistake would click
  // now.
  panel->gameObject()->SetActive(true);
  Refresh();
  Release();
  EXPECT_EQ(clicks, 0);
  // A later tap on the same button still clicks.
  Press(kCentre);
  Release();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ButtonPressScaleReturnsExactlyToItsScale) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  Button* b = ui::AddButton(canvas->transform(), "Btn", UiLayout::Centre({0, 0}, {300, 120}), {}, {});
  // A scale other than 1 shows that the press effect multiplies the button's own scale and later
  // restores it.
  b->transform()->SetLocalScale({1.5f, 1.5f, 1});
  world->time().timeScale = 0;  // the press scale runs in real time
  Press(kCentre);
  // Ten frames are enough for the effect to arrive at its pressed size, and ten more below for the
  // way back.
  Step(10);
  EXPECT_NEAR(b->transform()->localScale().x, 1.5f * b->pressedScale, 1e-4);
  Release();
  Step(10);
  // Compared exactly, because a small error left by each press would add up over many of them.
  EXPECT_EQ(b->transform()->localScale(), (Vec3{1.5f, 1.5f, 1}));
}

TEST_F(UiTest, TogglesAndSlidersChangeAndNotify) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  std::vector<bool> seen;
  Toggle* t = ui::AddToggle(canvas->transform(), "toggle_Sound", UiLayout::Centre({0, 400}, {120, 120}), false,
                            [&](bool on) { seen.push_back(on); });
  // The mark is shown only while the toggle is on.
  EXPECT_FALSE(t->graphic->activeSelf());
  // The toggle sits 400 above the centre, at y = 960 + 400.
  Tap({540, 1360});
  Tap({540, 1360});
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // Updates the mark without calling the listener, so seen keeps its two entries.
  t->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(t->graphic->activeSelf());
  EXPECT_EQ(seen.size(), 2u);

  // A 0..10 whole-number slider 800 wide, from x = 140 to 940.
  Slider* s = ui::AddSlider(canvas->transform(), "Volume", UiLayout::Centre({0, 0}, {800, 40}), 0, 10, 2);
  s->wholeNumbers = true;
  float last = -1;
  s->onValueChanged.AddListener([&](float v) { last = v; });
  // A press on the track sets the value at once: 0.26 of the width is 2.6 on the 0 to 10 scale.
  Press({140 + 800 * 0.26f, 960});
  EXPECT_FLOAT_EQ(s->value(), 3);  // 2.6 rounds to 3
  // Far right of the track. The drag stays with the slider although the pointer has left it, and
  // the value stops at 10.
  MoveTo({2000, 960});
  Release();
  EXPECT_FLOAT_EQ(s->value(), 10);
  EXPECT_FLOAT_EQ(last, 10);
  Refresh();
  // The fill ends at the value's share of the range, here 10 / 10.
  EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 1.0f);
  // NaN is refused and the last good value stays.
  s->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(s->value(), 10);
  // A read-only bar (the loading bar) ignores the finger.
  Slider* bar =
      ui::AddSlider(canvas->transform(), "sliderLoading", UiLayout::Centre({0, -400}, {800, 40}), 0, 1, 0, false);
  // The bar covers x 140 to 940 around y = 560, so a slider that took input would jump to 0.95
  // here.
  Tap({900, 560});
  EXPECT_FLOAT_EQ(bar->value(), 0);
}

TEST_F(UiTest, NumberInputFiltersTypingAndEndsOnEnter) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  InputField* in = ui::AddNumberInput(canvas->transform(), "inputLevel", UiLayout::Centre({0, 0}, {400, 100}), "Level");
  in->characterLimit = 4;
  std::string ended;
  in->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  GameObject* placeholder = in->placeholder.get();
  EXPECT_TRUE(placeholder->activeSelf());
  Tap(kCentre);
  ASSERT_TRUE(in->isFocused());
  // Plays one frame with typed text and, if asked, a key. The key goes up after Step, so it is
  // down for that frame only and the next call can press it again.
  auto type = [&](const char* text, Key key = Key::None) {
    Input::BeginFrame();
    Input::AppendText(text);
    if (key != Key::None) Input::KeyDown(key);
    Step();
    if (key != Key::None) Input::KeyUp(key);
  };
  // The letter is dropped and the rest is kept in order.
  type("-1a2");
  EXPECT_EQ(in->text(), "-12");
  EXPECT_EQ(in->textComponent->text, "-12");
  EXPECT_FALSE(placeholder->activeSelf());
  type("-345");  // a second minus is refused, the limit stops at four characters
  // From "-12" only the 3 still fits: the minus is refused, and 4 and 5 would be the fifth and
  // sixth characters.
  EXPECT_EQ(in->text(), "-123");
  type("", Key::Backspace);
  EXPECT_EQ(in->text(), "-12");
  // Enter ends the edit and passes the final text to onEndEdit.
  type("", Key::Enter);
  EXPECT_FALSE(in->isFocused());
  EXPECT_EQ(ended, "-12");

  struct Number {
    const char* text;
    std::optional<int> value;
  };
  // 0 means no limit. With the limit of 4 the long number below could not be held in full, and its
  // overflow would go untested.
  in->characterLimit = 0;
  // No text, a lone minus and a number too large for int have no value, while leading zeros are
  // accepted.
  for (Number n : {Number{"", std::nullopt}, Number{"-", std::nullopt}, Number{"42", 42}, Number{"-7", -7},
                   Number{"99999999999", std::nullopt}, Number{"007", 7}}) {
    in->SetText(n.text);
    EXPECT_EQ(in->intValue(), n.value) << n.text;
  }
  in->SetText("-12");

  // A backend's own text entry is opened on focus and its answer filtered the same way.
  InputField* opened = nullptr;
  // The editor is static and shared by the input fields, and this one captures a local. It is
  // taken out again right after the tap that opens it.
  InputField::SetPlatformEditor([&](InputField& f) { opened = &f; });
  Tap(kCentre);
  InputField::SetPlatformEditor({});
  ASSERT_EQ(opened, in);
  // The text replaces the old "-12" instead of adding to it, and the true ends the edit, which is
  // why ended changes too.
  in->ReceivePlatformText("7x8", true);
  EXPECT_EQ(in->text(), "78");
  EXPECT_EQ(ended, "78");
  // Tapping elsewhere ends an edit as well.
  Tap(kCentre);
  EXPECT_TRUE(in->isFocused());
  Tap({10, 10});
  EXPECT_FALSE(in->isFocused());
}

TEST_F(UiTest, ImageFillCoversTheFilledPart) {
  struct Case {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    // Points as fractions of the image. An in point with negative x or an out point with x above 1
    // means that this side is not checked.
    Vec2 in, out;
  };
  using M = Image::FillMethod;
  // A clockwise quarter from the top covers the upper right, so (0.75, 0.75) is in. Three quarters
  // clockwise from the bottom pass left, top and right and leave the lower right open, where (0.6,
  // 0.1) lies.
  const Case cases[] = {
      {"horizontal from left", M::Horizontal, Image::kOriginLeft, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
      {"horizontal from right", M::Horizontal, Image::kOriginRight, true, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
      {"vertical from bottom", M::Vertical, Image::kOriginBottom, true, 0.3f, {0.5f, 0.2f}, {0.5f, 0.4f}},
      {"radial from top clockwise", M::Radial360, Image::kRadialTop, true, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
      {"radial from top anticlockwise", M::Radial360, Image::kRadialTop, false, 0.25f, {0.25f, 0.75f}, {0.75f, 0.75f}},
      {"radial from bottom, three quarters",
       M::Radial360,
       Image::kRadialBottom,
       true,
       0.75f,
       {0.9f, 0.5f},
       {0.6f, 0.1f}},
      {"amount above 1 is full", M::Horizontal, Image::kOriginLeft, true, 3.0f, {0.99f, 0.5f}, {2.0f, 2.0f}},
      {"NaN is empty",
       M::Radial360,
       Image::kRadialTop,
       true,
       std::numeric_limits<float>::quiet_NaN(),
       {-1, -1},
       {0.5f, 0.9f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No object or canvas is needed: FillContains answers from the fill fields set here.
    Image img;
    img.type = Image::Type::Filled;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.fillAmount = c.amount;
    if (c.in.x >= 0) {
      EXPECT_TRUE(img.FillContains(c.in));
    }
    if (c.out.x <= 1) {
      EXPECT_FALSE(img.FillContains(c.out));
    }
  }
}

TEST_F(UiTest, ConversionsRoundTrip) {
  Camera* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
  cam->transform()->SetPosition({0, 12, -10});
  cam->transform()->SetEulerAngles({40, 0, 0});
  for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1170, 2535}, std::pair{1536, 2048}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Screen::SetSize(w, h);
    for (Vec2 s : {Vec2{0, 0}, Vec2{123.5f, 987.25f}, Vec2{float(w), float(h)}}) {
      Vec2 c = CanvasSpace::ScreenToCanvas(s);
      Vec2 back = CanvasSpace::CanvasToScreen(c);
      EXPECT_NEAR(back.x, s.x, 1e-3);
      EXPECT_NEAR(back.y, s.y, 1e-3);
      Vec2 v = CanvasSpace::CanvasToViewport(c);
      // The camera's own conversion is the yardstick: going through the canvas must give the same
      // viewport point.
      Vec2 vs = Camera::ScreenToViewportPoint(s);
      EXPECT_NEAR(v.x, vs.x, 1e-5);
      EXPECT_NEAR(v.y, vs.y, 1e-5);
      // Viewport to canvas to reference must agree with the direct way from the screen, including
      // the offset of the reference area on longer or wider screens.
      Vec2 r = CanvasSpace::CanvasToReference(CanvasSpace::ViewportToCanvas(v));
      Vec2 rs = CanvasSpace::ScreenToReference(s);
      EXPECT_NEAR(r.x, rs.x, 1e-2);
      EXPECT_NEAR(r.y, rs.y, 1e-2);
    }
    for (Vec3 p : {Vec3{0, 0, 5}, Vec3{-2.5f, 1, 12}, Vec3{3, 0.5f, 20}}) {
      // z carries the depth that the way back needs, so it has to be positive before it is used.
      Vec3 c = CanvasSpace::WorldToCanvasPoint(*cam, p);
      ASSERT_GT(c.z, 0);
      Vec3 back = CanvasSpace::CanvasToWorldPoint(*cam, {c.x, c.y}, c.z);
      EXPECT_NEAR(back.x, p.x, 1e-3);
      EXPECT_NEAR(back.y, p.y, 1e-3);
      EXPECT_NEAR(back.z, p.z, 1e-3);
      // The counters' formula: screen point scaled by the expanded width, minus half the canvas.
      Vec3 s = cam->WorldToScreenPoint(p);
      float bw = 1080, bh = 1920, a = float(w) / float(h);
      // Expands the side that is too short for the screen's shape. 1170 x 2535 has a = 0.4615, so
      // bh = 1080 / 0.4615 = 2340; 1536 x 2048 has a = 0.75, so bw = 0.75 * 1920 = 1440.
      if (a < bw / bh) bh = bw / a;
      if (a > bw / bh) bw = a * bh;
      Vec2 centred = CanvasSpace::WorldToCanvasCentred(*cam, p);
      EXPECT_NEAR(centred.x, s.x * bw / float(w) - bw / 2, 1e-2);
      // Divides by w here too, since the canvas uses one scale for both axes.
      EXPECT_NEAR(centred.y, s.y * bw / float(w) - bh / 2, 1e-2);
    }
  }
}

TEST_F(UiTest, UiTweensDriveTheirPropertyAndEndWithTheElement) {
  GameObject* canvas = ui::AddCanvas("Canvas", 0);
  CanvasGroup* group = ui::AddGroup(canvas, 1.0f);
  Image* img = ui::AddImage(canvas->transform(), "img_Fill", UiLayout::Centre({0, 0}, {100, 100}));
  img->type = Image::Type::Filled;
  img->fillAmount = 0;
  Text* text = ui::AddText(canvas->transform(), "txt_UIMoney", UiLayout::Centre({0, 300}, {400, 100}), "0");
  RectTransform* moving = ui::AddNode(canvas->transform(), "Moving", UiLayout::Centre({0, 0}, {10, 10}));
  Slider* bar =
      ui::AddSlider(canvas->transform(), "sliderLoading", UiLayout::Centre({0, -300}, {800, 40}), 0, 1, 0, false);
  Image* fadeAway = ui::AddImage(canvas->transform(), "img_Black", UiLayout::Fill(), "", Color::Black());
  DOFade(group, 0.25f, 0.5f);
  DOFillAmount(img, 0.75f, 0.5f);
  // The converter divides whole numbers, so the end value 150000 is shown as 150.
  DOTextInt(text, 0, 150000, 0.5f, [](int v) { return std::to_string(v / 1000) + " <color=white>K</color>"; });
  DOAnchorPos(moving, {100, -50}, 0.5f);
  // The bar does not take the finger, but code may still move it.
  DOValue(bar, 1.0f, 0.5f);
  // The second tween on this image. Fill and colour are separate values, so both must reach their
  // ends.
  DOColor(img, Color{1, 0, 0, 1}, 0.5f);
  DOFade(fadeAway, 0.0f, 0.5f);
  StepSeconds(0.25);
  fadeAway->gameObject()->SetActive(false);  // ends its fade where it was
  // Read right after the object was switched off, halfway through the fade. The last check
  // compares against this to show that nothing wrote the alpha afterwards.
  float halfway = fadeAway->color.a;
  // 0.6 s in all, a little more than the 0.5 s the tweens take.
  StepSeconds(0.35);
  EXPECT_FLOAT_EQ(group->alpha, 0.25f);
  EXPECT_FLOAT_EQ(img->fillAmount, 0.75f);
  EXPECT_EQ(text->text, "150 <color=white>K</color>");
  EXPECT_EQ(moving->anchoredPosition, (Vec2{100, -50}));
  // 540 + 100: the tweened offset has reached the rectangle without a call to Refresh.
  EXPECT_NEAR(moving->WorldCenter().x, 640, 1e-3);
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  EXPECT_EQ(img->color, (Color{1, 0, 0, 1}));
  EXPECT_GT(halfway, 0.0f);
  EXPECT_LT(halfway, 1.0f);
  EXPECT_FLOAT_EQ(fadeAway->color.a, halfway);
}

}  // namespace
}  // namespace cf
