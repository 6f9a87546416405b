// The worst frames of a normal level, a fixed stretch of each: 240 frames
// (4 s) of a 300-soldier crowd running among gates and traps, and 240 frames
// of the 15 vs 40 battle from its start. Reports the mean and the worst
// frame in microseconds (budget <= 0.5 ms native).
//
// The same frames are what tools/frame_instructions.sh counts under
// callgrind (budget <= 1.5 M instructions a frame); the stretch is fixed so
// both figures describe the same frames run after run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "level_scenes.h"
#include "platform/log.h"

namespace cf {
namespace {

constexpr int kFrames = 240;

void Measure(benchmark::State& state, World& w) {
  double total = 0, worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      bench::MeasuredFrame(w);
      double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      total += us;
      worst = std::max(worst, us);
    }
  }
  state.counters["frames"] = kFrames;
  state.counters["mean_us"] = total / (double(kFrames) * double(state.iterations()));
  state.counters["worst_us"] = worst;
}

void BM_CrowdRun300(benchmark::State& state) {
  Log::SetEcho(false);
  LevelRecord::Install(nullptr);
  World w;
  bench::SetupCrowdRun(w, 300);
  Measure(state, w);
}
BENCHMARK(BM_CrowdRun300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Battle15v40(benchmark::State& state) {
  Log::SetEcho(false);
  RegisterLevelContent();
  LevelRecord::Install(nullptr);
  World w;
  bench::SetupBattle15v40(w);
  Measure(state, w);
}
BENCHMARK(BM_Battle15v40)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace cf
