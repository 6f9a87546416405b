// The board input: one frame of a finger holding a soldier over a full
// board (two ray casts, the soldier's follow tween, the nearest-cell scan
// and its borders), and the same frame with the finger still.
#include <benchmark/benchmark.h>

#include "arena/arena.h"
#include "boot/arena_stage.h"
#include "core/level_record.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/world.h"
#include "runner/controller.h"

namespace cf {
namespace {

void BM_BoardDragFrame(benchmark::State& state) {
  Log::SetEcho(false);
  RegisterLevelContent();
  World w;
  w.MakeCurrent();
  Random::InitState(1);
  std::vector<SavedCell> army;
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) army.push_back({x, y, SoldierType::Melee, 1 + (x + 2 * y) % 4});
  EnterArenaStage(2, army);
  Arena* a = Arena::ins();
  Camera* cam = Camera::main();  // the arena's own view
  w.Step(1.0 / 60.0);
  auto screen = [cam](Vec3 p) {
    Vec3 s = cam->WorldToScreenPoint(p);
    return Vec2{s.x, s.y};
  };
  Input::Reset();
  Input::BeginFrame();
  Input::SetPointerPosition(screen(a->CellPosition(2, 1) + Vec3{0, 0.9f, 0}));
  Input::PointerDown();
  w.Step(1.0 / 60.0);
  if (!Controller::ins() || !Controller::ins()->chosenSoldier()) {
    state.SkipWithError("the press picked no soldier");
    return;
  }
  const bool moving = state.range(0) != 0;
  int i = 0;
  for (auto _ : state) {
    Input::BeginFrame();
    float t = moving ? float(i++ % 60) / 60.0f : 0.5f;
    Input::SetPointerPosition(screen(a->CellPosition(0, 2) + (a->CellPosition(4, 0) - a->CellPosition(0, 2)) * t));
    w.Step(1.0 / 60.0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoardDragFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cf
