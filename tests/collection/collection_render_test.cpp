// Offscreen shots of the collection: the first statue locked, half built,
// being built and finished. The statue must show (more of it when
// finished), the whole frame must stay within the draw budget, and no block
// (standing, turning or falling) may pass behind the screen's title, its
// progress text or its buttons, judged from the UI's own rectangles and the
// camera's projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "backends/offscreen/offscreen_renderer.h"
#include "backends/render/renderer.h"
#include "collection/collection.h"
#include "collection/collection_scene.h"
#include "collection/form_collection.h"
#include "collection/statue.h"
#include "collection/statue_table.h"
#include "collection_fixture.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/ui_rect.h"
#include "platform/ui_text.h"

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
  // The shipped row with these records, after the scene's first frame.
  Collection& OpenRow(std::vector<SaveStatue> entries) {
    if (Collection::instanceOrNull()) {
      SceneManager::Register("Empty", [] {});
      world->RequestSceneLoad("Empty");
      world->ApplyPendingSceneLoad();
    }
    save().SaveStatues = std::move(entries);
    {
      BuildScope scope(*world);
      BuildCollectionScene(GameStatueTable());
    }
    Step();  // Start: the camera heads for the first unfinished statue
    return *Collection::instanceOrNull();
  }
  // The shipped row with statue 1 at `pieces`, seen from the front once the fade is over.
  std::vector<uint8_t> Shot(int pieces, const char* png) {
    SaveStatue e(1, pieces);
    e.isDone = pieces >= GameStatueTable().statues[0].maxProgress;
    Collection* c = &OpenRow({e});
    // A finished first statue sends the camera on to the second: bring it back.
    EXPECT_TRUE(c->cameraCollection->MoveToStatue(0));
    StepSeconds(1);
    c->statues[0]->StopSpin();  // face the camera for the shot
    Step();
    return Draw(png);
  }
  std::vector<uint8_t> Draw(const std::string& png) {
    std::vector<uint8_t> px = offscreen->RenderPixels(*world, kW, kH);
    drawCalls = offscreen->stats().drawCalls;
    instances = offscreen->stats().meshInstances;
    std::string error;
    // Beside the other test output, never in the source tree: the temp folder.
    const std::string path = (std::filesystem::temp_directory_path() / png).string();
    EXPECT_GT(Differing(px, std::vector<uint8_t>(px.size(), 0)), std::size_t(kW * kH / 2)) << png << " is blank";
    EXPECT_TRUE(Renderer::WritePng(path, kW, kH, px, error)) << error;
    std::cout << path << ": " << drawCalls << " draw calls, " << instances << " mesh instances\n";
    RecordProperty(png + " draw calls", drawCalls);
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

// The axis-aligned canvas rectangle of a laid-out element.
Rect CanvasRect(const RectTransform* rt) {
  Vec2 c[4];
  rt->GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The canvas rectangle a world box covers as the main camera shows it.
Rect ProjectedBox(Vec3 lo, Vec3 hi) {
  const Camera& cam = *Camera::main();
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    const Vec3 c = CanvasSpace::WorldToCanvasPoint(cam, p);
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

struct Keep {
  std::string name;
  Rect rect;
};

// What must stay readable and pressable over the statue: its title and
// progress text, Back, the arrows and the Build / More bricks button. Each
// is taken whether it shows now or not (a hidden element has no layout, so
// all are shown for one frame and put back).
std::vector<Keep> ScreenToKeep(Collection& c, const std::function<void()>& step) {
  FormCollection& f = *c.formCollection;
  GameObject* shown[] = {f.obj_BtnLeft.get(), f.obj_BtnRight.get(), f.obj_btnBuild.get(), f.obj_btnGetMoreBricks.get()};
  bool was[4];
  for (int i = 0; i < 4; ++i) {
    was[i] = shown[i]->activeSelf();
    shown[i]->SetActive(true);
  }
  step();
  std::vector<Keep> keep;
  auto add = [&](const char* name, GameObject* go) {
    if (!go) return;
    if (auto* rt = go->GetComponent<RectTransform>()) keep.push_back({name, CanvasRect(rt)});
  };
  add("the title", f.txt_statueName->gameObject());
  add("the progress text", f.txt_progress->gameObject());
  add("Back", GameObject::Find("Btn_Back"));
  add("the left arrow", f.obj_BtnLeft.get());
  add("the right arrow", f.obj_BtnRight.get());
  add("Build", f.obj_btnBuild.get());
  add("More bricks", f.obj_btnGetMoreBricks.get());
  for (int i = 0; i < 4; ++i) shown[i]->SetActive(was[i]);
  return keep;
}

// Every block now shown (falling ones included) clear of what must be kept.
void ExpectBlocksClear(const Statue& s, const std::vector<Keep>& keep, const std::string& when) {
  for (const Part& part : s.parts)
    for (const Ref<GameObject>& ref : part.blocks) {
      const GameObject* b = ref.get();
      if (!b || !b->activeInHierarchy()) continue;
      const Vec3 p = b->transform()->position(), h = b->transform()->lossyScale() * 0.5f;
      const Rect r = ProjectedBox(p - h, p + h);
      for (const Keep& k : keep)
        if (Overlap(r, k.rect)) {
          ADD_FAILURE() << when << ": a block at y " << p.y << " of " << s.statueName << " shows behind " << k.name
                        << " (block " << r.x << "," << r.y << " " << r.width << "x" << r.height << ", " << k.rect.x
                        << "," << k.rect.y << " " << k.rect.width << "x" << k.rect.height << ")";
          return;
        }
    }
}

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

namespace cf {
namespace {

TEST_F(RenderCollection, FallingBlocksNeverPassBehindTheTitleOrTheButtons) {
  save().bricks = 40;
  Collection& c = OpenRow({});
  StepSeconds(1);
  const std::vector<Keep> keep = ScreenToKeep(c, [this] { Step(); });
  ASSERT_EQ(keep.size(), 7u);
  ASSERT_TRUE(c.formCollection->obj_btnBuild->activeSelf());
  Statue& s = *c.statues[0];
  c.formCollection->Btn_Build();
  // Every frame of the whole build, and a shot now and then as a player would see it.
  int frame = 0, shots = 0;
  for (; c.isBuilding() && frame < 60 * 40; ++frame) {
    Step();
    ExpectBlocksClear(s, keep, "frame " + std::to_string(frame));
    if (HasFailure()) break;
    if (frame % 300 == 150) {
      Draw("collection_building_" + std::to_string(++shots) + ".png");
      EXPECT_LE(drawCalls, 60);
    }
  }
  EXPECT_FALSE(c.isBuilding()) << "the build did not end";
  EXPECT_TRUE(s.isDone);
  EXPECT_GE(shots, 3);
}

// Every statue of the row, finished and seen from its stop, turning: its
// blocks and the band its drops start from stay between the title and the
// Build button, and off the arrows.
TEST_F(RenderCollection, EveryStatueAndItsDropsFitBetweenTheTitleAndTheButtons) {
  const StatueTable& table = GameStatueTable();
  std::vector<SaveStatue> done;
  for (const StatueDef& d : table.statues) {
    SaveStatue e(d.idStatue, d.maxProgress);
    e.isDone = true;
    done.push_back(e);
  }
  Collection& c = OpenRow(done);
  for (std::size_t i = 0; i < c.statues.size(); ++i) {
    Statue& s = *c.statues[i];
    SCOPED_TRACE(s.statueName);
    ASSERT_TRUE(c.cameraCollection->MoveToStatue(int(i)));
    StepSeconds(3);
    const std::vector<Keep> keep = ScreenToKeep(c, [this] { Step(); });
    // The turning statue sweeps a cylinder: its widest block sets the radius.
    float radius = 0, bottom = 1e9f;
    const Vec3 centre = s.transform()->position();
    for (const Part& part : s.parts)
      for (const Ref<GameObject>& b : part.blocks) {
        const Vec3 p = b->transform()->position() - centre;
        radius = std::max(radius, std::sqrt(p.x * p.x + p.z * p.z) + 0.1f);
        bottom = std::min(bottom, p.y);
      }
    const Rect band =
        ProjectedBox(centre + Vec3{-radius, bottom, -radius}, centre + Vec3{radius, s.dropCeilingY, radius});
    for (const Keep& k : keep) EXPECT_FALSE(Overlap(band, k.rect)) << "its band shows behind " << k.name;
    for (float yaw : {0.0f, 60.0f, 90.0f, 135.0f}) {
      s.obj_Statue->SetEulerAngles({0, 180 + yaw, 0});
      ExpectBlocksClear(s, keep, "turned " + std::to_string(int(yaw)));
    }
  }
}

}  // namespace
}  // namespace cf
