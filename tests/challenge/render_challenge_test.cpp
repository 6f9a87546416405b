// The challenge's busiest frame drawn offscreen: 80 enemies, 60 projectiles,
// the field, the wall and the HUD stay within the draw-call budget; and the
// field as a player sees it: no HUD button over a lane between the wall and
// the spawn line, nothing of the HUD over the shooters on their platforms.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../../bench/challenge_frame.h"
#include "backends/offscreen/offscreen_renderer.h"
#include "backends/render/renderer.h"
#include "challenge/challenge_scene.h"
#include "core/scene_controller.h"
#include "platform/camera.h"
#include "platform/sound_bank.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"
#include "test_support.h"

namespace cf {
namespace {

class RenderChallenge : public test::WorldTest {
 protected:
  void TearDown() override {
    world.reset();
    Screen::SetSize(1080, 1920);
  }
};

TEST_F(RenderChallenge, TheBusiestFrameStaysUnderSixtyDrawCalls) {
  Screen::SetSize(540, 960);
  std::string error;
  auto offscreen = OffscreenRenderer::Create(error);
  ASSERT_TRUE(offscreen) << error;
  SoundBank::LoadContent(ContentPath("sounds.json"));
  IngameManager_challenge* m = bench::SetupChallenge80(*world);
  ASSERT_EQ(m->livingEnemies(), 80);
  bench::TopUpBullets(*world, *m);
  world->Step(1.0 / 60.0);
  EXPECT_GE(bench::BulletsInFlight(*world), 55);
  offscreen->RenderPixels(*world, 540, 960);
  const RenderStats& st = offscreen->stats();
  std::printf("challenge frame: %d draw calls, %d mesh instances, %d trail segments\n", st.drawCalls, st.meshInstances,
              st.trailSegments);
  RecordProperty("drawCalls", st.drawCalls);
  EXPECT_GT(st.meshInstances, 80 * 12);
  EXPECT_LE(st.drawCalls, 60);
}

// The HUD element a finger would meet over a world point (null: the field
// itself), and whether it is a button or part of one.
struct UiHit {
  GameObject* go = nullptr;
  bool button = false;
};
UiHit UiOver(World& w, Vec3 world) {
  const Vec3 c = CanvasSpace::WorldToCanvasPoint(*Camera::main(), world);
  const UiDrawItem* hit = w.GetSystem<UiSystem>().Raycast({c.x, c.y});
  if (!hit) return {};
  UiHit h{hit->rect->gameObject(), false};
  for (Transform* t = h.go->transform(); t && !h.button; t = t->parent())
    h.button = t->GetComponent<Button>() != nullptr;
  return h;
}

TEST_F(RenderChallenge, TheLanesAndTheShootersShowClearOfTheHud) {
  using namespace challenge_layout;
  Screen::SetSize(540, 960);
  std::string error;
  auto offscreen = OffscreenRenderer::Create(error);
  ASSERT_TRUE(offscreen) << error;
  SoundBank::LoadContent(ContentPath("sounds.json"));
  LevelRecord::Install(std::make_unique<PlainLevelRecord>());
  bench::EnterStage20WithLevel8Shooters(*world);
  for (int i = 0; i < 180; ++i) world->Step(1.0 / 60.0);  // past the scene's fade, the first enemies out
  // The bench's set-up opens the scene outside the game's scene change and
  // its black fade-in stays up here; what is under test is the field after it.
  if (SceneController* sc = SceneController::instanceOrNull()) sc->img_Black->gameObject()->SetActive(false);
  world->Step(1.0 / 60.0);
  const std::vector<uint8_t> px = offscreen->RenderPixels(*world, 540, 960);
  const std::string path = (std::filesystem::temp_directory_path() / "challenge_field.png").string();
  EXPECT_TRUE(Renderer::WritePng(path, 540, 960, px, error)) << error;
  EXPECT_LE(offscreen->stats().drawCalls, 60);
  // Not one flat colour: count pixels that differ clearly from the top-left one.
  int differing = 0;
  for (std::size_t i = 0; i + 3 < px.size(); i += 4)
    differing +=
        std::abs(int(px[i]) - px[0]) + std::abs(int(px[i + 1]) - px[1]) + std::abs(int(px[i + 2]) - px[2]) > 40;
  EXPECT_GT(differing, 540 * 960 / 2) << path << " is nearly blank";

  // Along every lane, from just in front of the wall to the spawn line.
  int samples = 0;
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (float z = kWallZ + 1.0f; z <= kSpawnZ; z += 1.5f, ++samples) {
      const UiHit h = UiOver(*world, {kLaneX[lane], 0.5f, z});
      EXPECT_FALSE(h.button) << "lane " << lane << " at z " << z << " lies under " << h.go->name;
    }
  EXPECT_GT(samples, 5 * 20);
  // The shooters, feet to head, on their platforms.
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (float y : {0.0f, 0.9f, 1.8f}) {
      const UiHit h = UiOver(*world, {kLaneX[lane], y, kFrontlineZ});
      EXPECT_EQ(h.go, nullptr) << "the shooter of lane " << lane << " at height " << y << " lies under " << h.go->name;
    }
}

}  // namespace
}  // namespace cf
