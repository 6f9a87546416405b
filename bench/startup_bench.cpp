// Start-up cost of the headless app: Boot plus the first frame (what a
// player waits for before anything is drawn), and the whole start-up
// sequence to the main scene. The latter is at least 6.7 s of game time by
// design; run headless it is frames of 1/60 s as fast as they go, so the
// figure is the work of those frames, not the designed wait.
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "backends/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/store.h"

using namespace cf;

namespace {

std::unique_ptr<App> BootApp() {
  AppOptions o;
  o.headless = true;
  o.seed = 1;
  o.clockIso = "2026-12-23T10:00:00";
  auto app = std::make_unique<App>(o, std::make_unique<HeadlessBackend>());
  std::string error;
  if (!app->Boot(error)) return nullptr;
  return app;
}

void BM_BootToFirstFrame(benchmark::State& st) {
  Log::SetEcho(false);
  for (auto _ : st) {
    auto app = BootApp();
    if (!app) {
      st.SkipWithError("boot failed");
      return;
    }
    app->Frame();
    benchmark::DoNotOptimize(app.get());
  }
}
BENCHMARK(BM_BootToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BootToMainScene(benchmark::State& st) {
  Log::SetEcho(false);
  int frames = 0;
  for (auto _ : st) {
    auto app = BootApp();
    if (!app) {
      st.SkipWithError("boot failed");
      return;
    }
    frames = 0;
    while (app->world().activeSceneName() != "Main" && frames < 1200) {
      app->Frame();
      ++frames;
    }
  }
  st.counters["frames"] = frames;
  st.counters["game_seconds"] = frames / 60.0;
}
BENCHMARK(BM_BootToMainScene)->Unit(benchmark::kMillisecond);

}  // namespace
