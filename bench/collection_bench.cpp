// The collection scene as a player meets it: the shipped row of six statues
// (every block in the scene, hidden or shown), a finished statue turning on
// display. Reports the mean and worst frame in microseconds of thread CPU
// time (budget <= 0.3 ms native) and, with an offscreen GL context, the draw calls of that frame
// (budget <= 60). BM_CollectionBuild plays the whole build of each statue
// and reports its length in game seconds and the worst frame on the way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/bot.h"
#include "backends/offscreen/offscreen_renderer.h"
#include "boot/boot_scenes.h"
#include "boot/persistent_managers.h"
#include "collection/collection.h"
#include "collection/collection_scene.h"
#include "collection/register_collection.h"
#include "collection/statue.h"
#include "collection/statue_table.h"
#include "core/data_manager.h"
#include "core/game_registry.h"
#include "core/game_save.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/world.h"

namespace cf {
namespace {

constexpr int kFrames = 240;

[[gnu::noinline]] void MeasuredFrame(World& w) { w.Step(1.0 / 60.0); }

// The shipped row with the first `done` statues finished; the camera on statue `shown`.
void Setup(World& w, int done, int shown) {
  w.MakeCurrent();
  Store::Set(std::make_unique<MemoryStore>());
  CreatePersistentManagers();
  DataManager* dm = DataManager::instanceOrNull();
  dm->LoadData();
  const StatueTable& table = GameStatueTable();
  dm->gameSave->SaveStatues.clear();
  for (int i = 0; i < done; ++i) {
    SaveStatue e(table.statues[std::size_t(i)].idStatue, table.statues[std::size_t(i)].maxProgress);
    e.isDone = true;
    dm->gameSave->SaveStatues.push_back(e);
  }
  dm->gameSave->idStatueUnlock = done + 1;
  GameRegistry registry;
  RegisterBootScenes(registry);
  RegisterCollection(registry);
  {
    BuildScope scope(w);
    BuildCollectionScene(table);
  }
  for (int i = 0; i < 60; ++i) w.Step(1.0 / 60.0);
  Collection::instanceOrNull()->cameraCollection->MoveToStatue(shown);
  for (int i = 0; i < 120; ++i) w.Step(1.0 / 60.0);
}

void BM_CollectionFinishedStatueOnDisplay(benchmark::State& state) {
  Log::SetEcho(false);
  World w;
  const int shown = int(state.range(0));
  Setup(w, 6, shown);
  double total = 0, worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      const double t0 = ThreadCpuMs();
      MeasuredFrame(w);
      const double us = (ThreadCpuMs() - t0) * 1000.0;
      total += us;
      worst = std::max(worst, us);
    }
  }
  state.counters["mean_us"] = total / (double(kFrames) * double(state.iterations()));
  state.counters["worst_us"] = worst;
  state.counters["blocks"] = double(Collection::instanceOrNull()->statues[std::size_t(shown)]->blockCount());
  std::string error;
  if (auto off = OffscreenRenderer::Create(error)) {
    off->RenderPixels(w, 540, 960);
    state.counters["draw_calls"] = off->stats().drawCalls;
    state.counters["mesh_instances"] = off->stats().meshInstances;
  }
}
BENCHMARK(BM_CollectionFinishedStatueOnDisplay)->Arg(0)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

// Entering the collection: the scene with every block of the row, built and
// past its first frame (the hitch a player meets on the STATUES button).
void BM_CollectionSceneLoad(benchmark::State& state) {
  Log::SetEcho(false);
  double ms = 0, objects = 0;
  for (auto _ : state) {
    World w;
    w.MakeCurrent();
    Store::Set(std::make_unique<MemoryStore>());
    CreatePersistentManagers();
    DataManager::instanceOrNull()->LoadData();
    GameRegistry registry;
    RegisterBootScenes(registry);
    RegisterCollection(registry);
    GameStatueTable();  // the table is read once per run, at the first visit
    auto t0 = std::chrono::steady_clock::now();
    {
      BuildScope scope(w);
      BuildCollectionScene(GameStatueTable());
    }
    w.Step(1.0 / 60.0);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    objects = double(Object::LiveCount());
  }
  state.counters["load_ms"] = ms;
  state.counters["objects"] = objects;
}
BENCHMARK(BM_CollectionSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// The table itself: reading and generating the six statues (once per run).
void BM_StatueTableLoad(benchmark::State& state) {
  for (auto _ : state) {
    ContentReport r{"content/statues.json", {}};
    benchmark::DoNotOptimize(LoadStatueTable(ContentPath("statues.json"), r));
  }
}
BENCHMARK(BM_StatueTableLoad)->Unit(benchmark::kMillisecond);

void BM_CollectionBuild(benchmark::State& state) {
  Log::SetEcho(false);
  const int index = int(state.range(0));
  double seconds = 0, worst = 0;
  for (auto _ : state) {
    World w;
    Setup(w, index, index);
    Collection* c = Collection::instanceOrNull();
    DataManager::instanceOrNull()->gameSave->bricks = 1000;
    const double t0 = Time::time();
    c->Build();
    while (c->isBuilding()) {
      auto f0 = std::chrono::steady_clock::now();
      MeasuredFrame(w);
      worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - f0).count());
    }
    seconds = Time::time() - t0;
  }
  state.counters["game_seconds"] = seconds;
  state.counters["worst_frame_us"] = worst;
  state.counters["blocks"] = double(GameStatueTable().statues[std::size_t(index)].blockCount());
}
BENCHMARK(BM_CollectionBuild)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace cf
