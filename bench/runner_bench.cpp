// The run stage: one frame of a 300- and a 1,000-soldier crowd running a
// long road among gates and traps, and one gate's SpawnSoldier(100) on a
// crowd of 500.
#include <benchmark/benchmark.h>

#include "level_scenes.h"
#include "platform/log.h"
#include "runner/camera_follow.h"

namespace cf {
namespace {

Player* Setup(World& w, int crowd) { return bench::SetupCrowdRun(w, crowd); }

void BM_RunFrame(benchmark::State& state) {
  Log::SetEcho(false);
  World w;
  Player* p = Setup(w, int(state.range(0)));
  for (auto _ : state) bench::MeasuredFrame(w);
  state.counters["crowd"] = double(p->baseSoldiers.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunFrame)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SpawnSoldier100On500(benchmark::State& state) {
  Log::SetEcho(false);
  for (auto _ : state) {
    state.PauseTiming();
    World w;
    Player* p = Setup(w, 500);
    if (CameraFollow* f = CameraFollow::instanceOrNull()) f->CalculateCenterOfCrowd();
    state.ResumeTiming();
    p->SpawnSoldier(100);
    benchmark::DoNotOptimize(p->baseSoldiers.size());
  }
}
BENCHMARK(BM_SpawnSoldier100On500)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace cf
