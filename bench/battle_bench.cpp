// The arena battle: one frame of 15 player units against 40 enemies, and a
// whole battle simulated headless (frames per second of wall time).
#include <benchmark/benchmark.h>

#include <memory>

#include "level_scenes.h"
#include "platform/log.h"

namespace cf {
namespace {

LevelManager* Setup(World& w) { return bench::SetupBattle15v40(w); }

void BM_BattleFrame15v40(benchmark::State& state) {
  Log::SetEcho(false);
  RegisterLevelContent();
  World w;
  Setup(w);
  for (int i = 0; i < 30; ++i) w.Step(1.0 / 60.0);  // into the fight
  for (auto _ : state) bench::MeasuredFrame(w);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BattleFrame15v40)->Unit(benchmark::kMicrosecond);

void BM_WholeBattleHeadless(benchmark::State& state) {
  Log::SetEcho(false);
  RegisterLevelContent();
  long frames = 0;
  int decided = 0;
  for (auto _ : state) {
    state.PauseTiming();  // building the level is not the battle
    auto w = std::make_unique<World>();
    Ref<LevelManager> ref(Setup(*w));
    state.ResumeTiming();
    for (int i = 0; i < 60 * 120 && ref && !ref->decided(); ++i, ++frames) w->Step(1.0 / 60.0);
    if (ref && ref->decided()) ++decided;
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["frames_per_battle"] = double(frames) / double(state.iterations());
  state.counters["decided"] = double(decided) / double(state.iterations());
}
BENCHMARK(BM_WholeBattleHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace cf
