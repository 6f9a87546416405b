// The challenge's busiest frame drawn offscreen: 80 enemies, 60 projectiles,
// the field, the wall and the HUD stay within the draw-call budget.
#include <gtest/gtest.h>

#include <cstdio>

#include "../../bench/challenge_frame.h"
#include "backends/offscreen/offscreen_renderer.h"
#include "backends/render/renderer.h"
#include "platform/sound_bank.h"
#include "platform/ui.h"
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

}  // namespace
}  // namespace cf
