// Offscreen screenshots of small known scenes: colours at chosen pixels,
// passes that must show, draw calls that must stay batched.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "backends/offscreen/offscreen_renderer.h"
#include "platform/camera.h"
#include "platform/effects.h"
#include "platform/render_scene.h"
#include "platform/ui.h"
#include "presentation/arena_board.h"
#include "presentation/soldier_model.h"
#include "test_support.h"

namespace cf {
namespace {

constexpr int kW = 180, kH = 320;

class RenderTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Screen::SetSize(kW, kH);
    std::string error;
    offscreen = OffscreenRenderer::Create(error);
    ASSERT_TRUE(offscreen) << error;
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0, 6, -10});
    camGo->transform()->LookAt({0, 0, 0});
    cam = camGo->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, 30, 0});
    sun->AddComponent<Light>();
  }
  void TearDown() override {
    world.reset();
    offscreen.reset();
    Screen::SetSize(1080, 1920);
  }
  void Render() {
    Step();
    pixels = offscreen->RenderPixels(*world, kW, kH);
    ASSERT_EQ(pixels.size(), std::size_t(kW * kH * 4));
  }
  // Pixel under a world point (image rows top first).
  Color At(Vec3 world) const {
    Vec3 s = cam->WorldToScreenPoint(world);
    return AtPixel(int(s.x), kH - 1 - int(s.y));
  }
  Color AtPixel(int x, int y) const {
    const uint8_t* p = &pixels[(std::size_t(y) * kW + std::size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
  static bool Dominant(Color c, char channel) {
    float v = channel == 'r' ? c.r : channel == 'g' ? c.g : c.b;
    float o1 = channel == 'r' ? c.g : c.r, o2 = channel == 'b' ? c.g : c.b;
    return v > 0.3f && v > o1 * 1.8f && v > o2 * 1.8f;
  }

  std::unique_ptr<OffscreenRenderer> offscreen;
  Camera* cam = nullptr;
  std::vector<uint8_t> pixels;
};

std::string Describe(Color c) {
  std::ostringstream o;
  o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  return o.str();
}

TEST_F(RenderTest, KnownObjectsShowTheirColours) {
  CreatePrimitive("Red", PrimitiveMesh::Box, nullptr, {-2.5f, 0.5f, 0}, Vec3::One() * 1.5f, {0.9f, 0.1f, 0.1f});
  CreatePrimitive("Green", PrimitiveMesh::Sphere, nullptr, {2.5f, 0.7f, 0}, Vec3::One() * 1.6f, {0.1f, 0.85f, 0.15f});
  auto* glow = CreatePrimitive("Blue", PrimitiveMesh::Capsule, nullptr, {0, 1.0f, 2}, {1, 1, 1}, {0.1f, 0.2f, 1.0f});
  glow->emission = 1.0f;
  auto& rs = RenderRegistry::Of(*world).settings;
  rs.skyTop = {0.1f, 0.1f, 0.6f};
  rs.skyHorizon = {0.1f, 0.1f, 0.6f};
  rs.fog = false;
  Render();

  EXPECT_TRUE(Dominant(At({-2.5f, 0.5f, 0}), 'r')) << Describe(At({-2.5f, 0.5f, 0}));
  EXPECT_TRUE(Dominant(At({2.5f, 0.7f, 0}), 'g')) << Describe(At({2.5f, 0.7f, 0}));
  Color blue = At({0, 1.0f, 2});
  EXPECT_NEAR(blue.b, 1.0f, 0.05f);  // full emission ignores the light
  EXPECT_NEAR(blue.r, 0.1f, 0.05f);
  Color sky = AtPixel(kW / 2, 2);
  EXPECT_NEAR(sky.b, 0.6f, 0.05f);
  EXPECT_NEAR(sky.r, 0.1f, 0.05f);
  // Three meshes of three kinds drawn twice (the sun's shadow map, then the
  // view), the sky with the ground; no contact blobs were asked for.
  EXPECT_EQ(offscreen->stats().drawCalls, 7);
}

TEST_F(RenderTest, TransparencyFogShadowsAndOverlay) {
  auto& rs = RenderRegistry::Of(*world).settings;
  rs.fog = true;
  rs.fogStart = 6;
  rs.fogEnd = 30;
  rs.fogColor = {1, 1, 1};
  rs.shadowStrength = 0.9f;
  rs.shadowDarkness = 0.9f;
  CreatePrimitive("Ground", PrimitiveMesh::Plane, nullptr, {0, 0, 0}, {40, 1, 40}, {0.2f, 0.6f, 0.2f})->castShadows =
      false;
  // A red caster high above the ground at x = -3: its sun shadow falls
  // where the light through it meets the ground, not under it. A second one
  // further back asks for a contact blob, which lies straight below it.
  const Vec3 caster{-3, 3.5f, 0};
  CreatePrimitive("Caster", PrimitiveMesh::Sphere, nullptr, caster, Vec3::One(), {1, 0, 0});
  CreatePrimitive("Footed", PrimitiveMesh::Sphere, nullptr, {-3, 3.5f, 8}, Vec3::One(), {1, 0, 0})->contactShadow =
      true;
  // A half-transparent blue panel in front of a red box.
  CreatePrimitive("Behind", PrimitiveMesh::Box, nullptr, {3, 1, 2}, Vec3::One() * 1.5f, {1, 0, 0})->emission = 1;
  auto* glass = CreatePrimitive("Glass", PrimitiveMesh::RoundedPanel, nullptr, {3, 1, 0}, {2, 2, 1}, {0, 0, 1, 0.5f});
  glass->emission = 1;
  glass->receiveFog = false;
  GameObject* unit = GameObject::Create("Unit");
  unit->transform()->SetPosition({0, 0, -2});
  auto* bar = unit->AddComponent<WorldBar>();
  bar->fill = 0.5f;
  bar->fillColor = {0, 1, 0};
  bar->size = {2, 0.4f};
  bar->offset = {0, 3, 0};
  auto* label = unit->AddComponent<WorldLabel>();
  label->text = "+5";
  label->color = {1, 1, 0};
  label->height = 0.8f;
  label->offset = {0, 4, 0};
  Render();

  if (std::getenv("CF_RENDER_DUMP")) {
    std::string e;
    Renderer::WritePng(std::string(std::getenv("CF_RENDER_DUMP")) + "/shadows.png", kW, kH, pixels, e);
  }
  Vec3 ld = GameObject::Find("Sun")->transform()->forward();
  Vec3 shadowAt = caster + ld * (caster.y / -ld.y);
  // Compared with ground as far from the camera (fog whitens the far ground).
  Color shaded = At(shadowAt), under = At({-3, 0, 0}), beside = At(shadowAt + Vec3{-1.3f, 0, 0});
  EXPECT_LT(shaded.g, beside.g * 0.8f) << Describe(shaded) << " vs " << Describe(beside);
  EXPECT_GT(under.g, At({-4.3f, 0, 0}).g * 0.9f) << "no shadow straight under a sun-lit caster: " << Describe(under);
  Color blob = At({-3, 0, 8}), besideBlob = At({-4.5f, 0, 8});
  EXPECT_LT(blob.g, besideBlob.g * 0.8f) << Describe(blob) << " vs " << Describe(besideBlob);
  EXPECT_GT(offscreen->stats().shadowCasters, 0);
  Color mixed = At({3, 1, 0});  // red seen through blue
  EXPECT_GT(mixed.r, 0.3f);
  EXPECT_GT(mixed.b, 0.3f);
  // Fog pulls the far ground towards white.
  Color near = At({1.5f, 0, -6}), far = At({1.5f, 0, 14});
  EXPECT_GT(far.r, near.r + 0.2f) << Describe(near) << " vs " << Describe(far);
  // Health bar: filled half left of centre, background right of it.
  Vec3 b = cam->WorldToScreenPoint({0, 3, -2});
  Color left = AtPixel(int(b.x) - 8, kH - 1 - int(b.y)), right = AtPixel(int(b.x) + 8, kH - 1 - int(b.y));
  EXPECT_TRUE(Dominant(left, 'g')) << Describe(left);
  EXPECT_LT(right.g, 0.3f) << Describe(right);
  // The label drew yellow pixels somewhere around its anchor.
  Vec3 l = cam->WorldToScreenPoint({0, 4, -2});
  int yellow = 0;
  for (int y = kH - 1 - int(l.y) - 20; y < kH - int(l.y) + 2; ++y)
    for (int x = int(l.x) - 20; x < int(l.x) + 20; ++x) {
      Color c = AtPixel(x, y);
      yellow += c.r > 0.8f && c.g > 0.8f && c.b < 0.3f;
    }
  EXPECT_GT(yellow, 5);
  EXPECT_GT(offscreen->stats().overlayQuads, 2);
}

// White on a pale panel, the way gate values stand: the text must come out
// of the TTF atlas (soft edges, not only hard-edged blocks), ringed by its
// outline colour, centred on its point with the baseline there, capitals as
// tall as asked, and every bar and label of the frame in one draw.
TEST_F(RenderTest, WorldLabelIsSetInTheOutlinedFont) {
  auto& rs = RenderRegistry::Of(*world).settings;
  const Color pale{0.75f, 0.85f, 0.95f};
  rs.skyTop = rs.skyHorizon = pale;
  rs.fog = false;
  Render();
  const int callsWithout = offscreen->stats().drawCalls;

  GameObject* gate = GameObject::Create("Gate");
  auto* label = gate->AddComponent<WorldLabel>();
  label->text = "+6";
  label->color = Color::White();
  label->outlineColor = {0, 0, 0, 1};
  label->height = 1.2f;
  auto* other = GameObject::Create("Count")->AddComponent<WorldLabel>();
  other->text = "12";
  other->offset = {-4, 3, 0};
  GameObject::Create("Unit")->AddComponent<WorldBar>()->offset = {4, 3, 0};
  Render();
  if (std::getenv("CF_RENDER_DUMP")) {
    std::string e;
    Renderer::WritePng(std::string(std::getenv("CF_RENDER_DUMP")) + "/label.png", kW, kH, pixels, e);
  }
  EXPECT_EQ(offscreen->stats().drawCalls, callsWithout + 1) << "bars and labels share one draw";

  Vec3 anchor = cam->WorldToScreenPoint({0, 0, 0});
  Vec3 up = cam->WorldToScreenPoint({0, 1.2f, 0});
  const float capPx = up.y - anchor.y;
  ASSERT_GT(capPx, 15.0f);
  const int ax = int(anchor.x), ay = kH - 1 - int(anchor.y);  // image row of the baseline
  auto near = [](Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.06f && std::fabs(a.g - b.g) < 0.06f && std::fabs(a.b - b.b) < 0.06f;
  };
  int fill = 0, rim = 0, soft = 0;
  int fillTop = kH, fillBottom = -1, inkLeft = kW, inkRight = -1;
  const int reach = int(capPx * 2);
  for (int y = std::max(0, ay - reach); y < std::min(kH, ay + reach / 2); ++y)
    for (int x = std::max(0, ax - reach); x < std::min(kW, ax + reach); ++x) {
      Color c = AtPixel(x, y);
      if (near(c, pale)) continue;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
      if (near(c, Color::White())) {
        ++fill;
        fillTop = std::min(fillTop, y);
        fillBottom = std::max(fillBottom, y);
      } else if (near(c, {0, 0, 0})) {
        ++rim;
      } else {
        ++soft;  // an anti-aliased edge: between fill, rim and panel
      }
    }
  EXPECT_GT(fill, 30);
  EXPECT_GT(rim, 30) << "the outline colour rings the glyphs";
  EXPECT_GT(soft, 20) << "glyph edges are anti-aliased";
  // The ink (fill and rim) is centred on the label's point...
  EXPECT_NEAR((inkLeft + inkRight) * 0.5f, float(ax), 3.0f);
  // ...and the fill stands on the baseline, as tall as a capital of the asked height.
  EXPECT_NEAR(float(fillBottom), float(ay), 2.5f);
  EXPECT_NEAR(float(fillBottom - fillTop + 1), capPx, capPx * 0.15f);
}

TEST_F(RenderTest, UiPanelWithTextAndFills) {
  GameObject* canvas = ui::AddCanvas("canvasTest", 0);
  Image* panel = ui::AddImage(canvas->transform(), "Panel", UiLayout::Centre({0, 300}, {840, 480}), "RoundedRect",
                              {0.9f, 0.2f, 0.1f, 1});
  panel->type = Image::Type::Sliced;
  Text* label = ui::AddText(panel->transform(), "txt_Title", UiLayout::Fill(), "<color=#ffff00>88</color>", 260);
  Image* bar =
      ui::AddImage(canvas->transform(), "img_Bar", UiLayout::Centre({0, -300}, {900, 120}), "", {0.1f, 0.3f, 1.0f, 1});
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0.5f;
  Image* dial =
      ui::AddImage(canvas->transform(), "img_Dial", UiLayout::Centre({0, -650}, {400, 400}), "", {0.1f, 0.9f, 0.2f, 1});
  dial->type = Image::Type::Filled;
  dial->fillMethod = Image::FillMethod::Radial360;
  dial->fillOrigin = Image::kRadialTop;
  dial->fillAmount = 0.25f;  // clockwise from the top: the upper-right quarter
  auto& rs = RenderRegistry::Of(*world).settings;
  rs.skyTop = rs.skyHorizon = {0, 0, 0};
  Render();

  if (std::getenv("CF_RENDER_DUMP")) {
    std::string e;
    Renderer::WritePng(std::string(std::getenv("CF_RENDER_DUMP")) + "/ui.png", kW, kH, pixels, e);
  }
  auto pixelOf = [&](RectTransform* rt, Vec2 offsetCanvas) {
    Vec2 s = CanvasSpace::CanvasToScreen(rt->WorldCenter() + offsetCanvas);
    return AtPixel(int(s.x), kH - 1 - int(s.y));
  };
  auto* prt = panel->GetComponent<RectTransform>();
  Color inside = pixelOf(prt, {-360, -180});  // inside the panel, clear of the text
  EXPECT_TRUE(Dominant(inside, 'r')) << Describe(inside);
  Color corner = pixelOf(prt, {-418, 238});  // the rounded corner leaves the sky
  EXPECT_LT(corner.r, 0.5f) << Describe(corner);
  int yellow = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Color c = AtPixel(x, y);
      yellow += c.r > 0.8f && c.g > 0.8f && c.b < 0.3f;
    }
  EXPECT_GT(yellow, 20) << "the text's markup colour";
  (void)label;
  auto* brt = bar->GetComponent<RectTransform>();
  EXPECT_TRUE(Dominant(pixelOf(brt, {-300, 0}), 'b'));
  EXPECT_LT(pixelOf(brt, {300, 0}).b, 0.2f);
  auto* drt = dial->GetComponent<RectTransform>();
  EXPECT_TRUE(Dominant(pixelOf(drt, {100, 100}), 'g'));
  EXPECT_LT(pixelOf(drt, {-100, 100}).g, 0.2f);
  EXPECT_LT(pixelOf(drt, {100, -100}).g, 0.2f);
  EXPECT_GT(offscreen->stats().uiTriangles, 20);
}

TEST_F(RenderTest, ArenaBattleStaysBatched) {
  GameObject* arena = GameObject::Create("Arena");
  auto* board = BuildArenaBoard(arena->transform())->GetComponent<ArenaBoardView>();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      GameObject* u = GameObject::Create("Unit", nullptr);
      u->transform()->SetPosition(board->CellPosition(x, y));
      BuildSoldierModel(u->transform(), DefaultSoldierLook((x + y) % 2, 1 + x + y, Team::Player));
      u->AddComponent<WorldBar>();
    }
  for (int i = 0; i < 40; ++i) {
    GameObject* u = GameObject::Create("Enemy", nullptr);
    u->transform()->SetPosition({float(i % 8) - 4, 0, 6 + float(i / 8)});
    BuildSoldierModel(u->transform(), DefaultSoldierLook(i % 2, 1 + i % 10, Team::Enemy));
    u->AddComponent<WorldBar>();
  }
  // Hit sparks and a projectile's trail in the middle of it.
  auto* sparks = GameObject::Create("Sparks")->AddComponent<ParticleEmitter>();
  sparks->bursts = {{0, 30}};
  sparks->startSize = 0.2f;
  sparks->rateOverTime = 0;
  sparks->Play();
  GameObject* arrow = GameObject::Create("Arrow");
  arrow->AddComponent<TrailRenderer>();
  for (int i = 0; i < 10; ++i) {
    arrow->transform()->Translate({0, 0.1f, 0.3f});
    Step();
  }
  Render();
  if (std::getenv("CF_RENDER_DUMP")) {
    std::string e;
    Renderer::WritePng(std::string(std::getenv("CF_RENDER_DUMP")) + "/arena.png", kW, kH, pixels, e);
  }
  EXPECT_EQ(offscreen->stats().particles, 30);
  EXPECT_GT(offscreen->stats().trailSegments, 5);
  EXPECT_GT(offscreen->stats().meshInstances, 55 * 8);
  EXPECT_LT(offscreen->stats().drawCalls, 60);
  RecordProperty("drawCalls", offscreen->stats().drawCalls);
}

TEST_F(RenderTest, DriverScreenshotWritesThePng) {
  // The whole path: crowdforge --headless --offscreen runs a script whose
  // screenshot lands as a non-blank PNG; without --offscreen it fails clearly.
  std::string dir = testing::TempDir();
  std::string png = dir + "cf_render_shot.png", script = dir + "cf_render_shot.txt";
  std::remove(png.c_str());
  std::ofstream(script) << "wait 0.1\nscreenshot " << png << "\n";
  std::string base = std::string(CF_CROWDFORGE_BIN) + " --headless --seed 1 --script " + script;
  ASSERT_EQ(std::system((base + " --offscreen > /dev/null 2>&1").c_str()), 0);
  int w = 0, h = 0, n = 0;
  unsigned char* img = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 1080);
  EXPECT_EQ(h, 1920);
  int differ = 0;
  for (int i = 1; i < w * h; i += 997) differ += std::memcmp(img, img + i * 4, 3) != 0;
  stbi_image_free(img);
  EXPECT_GT(differ, 0) << "the screenshot is one flat colour";

  std::string out = dir + "cf_render_shot.err";
  EXPECT_NE(std::system((base + " > " + out + " 2>&1").c_str()), 0);
  std::stringstream msg;
  msg << std::ifstream(out).rdbuf();
  EXPECT_NE(msg.str().find("--offscreen"), std::string::npos) << msg.str();
}

}  // namespace
}  // namespace cf
