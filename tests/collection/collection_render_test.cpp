// Offscreen shots of the collection: the first statue half built and
// finished. The statue must show (more of it when finished), and the whole
// frame, screen and counters included, must stay within the draw budget.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "backends/offscreen/offscreen_renderer.h"
#include "backends/render/renderer.h"
#include "collection/collection.h"
#include "collection/collection_scene.h"
#include "collection/statue.h"
#include "collection/statue_table.h"
#include "collection_fixture.h"
#include "platform/camera.h"
#include "platform/device.h"

namespace cf {
namespace {

constexpr int kW = 540, kH = 960;

class RenderCollection : public test::CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    std::string error;
    offscreen = OffscreenRenderer::Create(error);
    ASSERT_TRUE(offscreen) << error;
  }
  void TearDown() override {
    world.reset();
    offscreen.reset();
    CollectionTest::TearDown();
  }
  // The shipped row with statue 1 at `pieces`, seen from the front once the fade is over.
  std::vector<uint8_t> Shot(int pieces, const char* png) {
    if (Collection::instanceOrNull()) {
      SceneManager::Register("Empty", [] {});
      world->RequestSceneLoad("Empty");
      world->ApplyPendingSceneLoad();
    }
    SaveStatue e(1, pieces);
    e.isDone = pieces >= GameStatueTable().statues[0].maxProgress;
    save().SaveStatues = {e};
    {
      BuildScope scope(*world);
      BuildCollectionScene(GameStatueTable());
    }
    Step();  // Start: the camera heads for the first unfinished statue
    Collection* c = Collection::instanceOrNull();
    // A finished first statue sends the camera on to the second: bring it back.
    EXPECT_TRUE(c->cameraCollection->MoveToStatue(0));
    StepSeconds(1);
    c->statues[0]->StopSpin();  // face the camera for the shot
    Step();
    std::vector<uint8_t> px = offscreen->RenderPixels(*world, kW, kH);
    drawCalls = offscreen->stats().drawCalls;
    instances = offscreen->stats().meshInstances;
    std::string error;
    // Beside the other test output, never in the source tree: the temp folder.
    const std::string path = (std::filesystem::temp_directory_path() / png).string();
    EXPECT_TRUE(Renderer::WritePng(path, kW, kH, px, error)) << error;
    std::cout << path << ": " << drawCalls << " draw calls, " << instances << " mesh instances\n";
    RecordProperty(std::string(png) + " draw calls", drawCalls);
    return px;
  }
  static std::size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
      if (std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
              std::abs(int(a[i + 2]) - int(b[i + 2])) >
          30)
        ++n;
    return n;
  }
  std::unique_ptr<OffscreenRenderer> offscreen;
  int drawCalls = 0, instances = 0;
};

TEST_F(RenderCollection, HalfBuiltAndFinishedStatuesShowWithinTheDrawBudget) {
  const auto locked = Shot(0, "collection_locked.png");
  const auto half = Shot(15, "collection_half.png");
  EXPECT_LE(drawCalls, 60);
  const auto done = Shot(30, "collection_finished.png");
  EXPECT_LE(drawCalls, 60);
  const int statueBlocks = int(GameStatueTable().statues[0].blockCount());
  EXPECT_GE(instances, statueBlocks);  // every block drawn, in a handful of calls
  const std::size_t halfShows = Differing(locked, half), doneShows = Differing(locked, done);
  // A few per cent of the frame is the statue; the finished one clearly more.
  EXPECT_GT(halfShows, std::size_t(kW * kH / 50));
  EXPECT_GT(doneShows, halfShows + std::size_t(kW * kH / 100));
}

}  // namespace
}  // namespace cf
