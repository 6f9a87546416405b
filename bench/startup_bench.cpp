// Start-up cost of the headless app, each run a cold process (see
// cold_process.h): Boot plus the first frame (what a player waits for
// before anything is drawn, budget <= 400 ms native), and the whole
// start-up to the main scene, the first start's consent question answered
// as a player would. The latter is at least 6.7 s of game time by design;
// run headless it is frames of 1/60 s as fast as they go, so the figure is
// the work of those frames, not the designed wait.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "app/app.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "cold_process.h"
#include "core/content_report.h"
#include "level_scenes.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/sound_bank.h"
#include "platform/ui_sprites.h"

using namespace cf;

namespace {

AppOptions Options() { return bench::OfflineAppOptions(); }

template <class Work>
void Cold(benchmark::State& st, Work work) {
  double wall = 0, rss = 0;
  for (auto _ : st) {
    bench::ColdRun r = bench::RunCold(work);
    if (!r.ok) {
      st.SkipWithError(r.error.c_str());
      return;
    }
    wall += r.wallSeconds;
    rss = std::max(rss, r.peakRssMb);
    st.SetIterationTime(r.wallSeconds);
  }
  st.counters["wall_ms"] = 1000.0 * wall / double(st.iterations());
  st.counters["peak_rss_mb"] = rss;
}

void BM_BootToFirstFrame(benchmark::State& st) {
  Cold(st, [](std::string& error) {
    Log::SetEcho(false);
    App app(Options(), std::make_unique<HeadlessBackend>());
    if (!app.Boot(error)) return false;
    app.Frame();
    return true;
  });
}
BENCHMARK(BM_BootToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_BootToMainScene(benchmark::State& st) {
  Cold(st, [](std::string& error) {
    Log::SetEcho(false);
    App app(Options(), std::make_unique<HeadlessBackend>());
    if (!app.Boot(error)) return false;
    std::ostringstream sink;
    Driver d(app, sink, sink);
    if (!d.Execute("consent yes", error)) return false;
    if (!d.Execute("until scene=Main 20", error)) return false;
    return true;
  });
}
BENCHMARK(BM_BootToMainScene)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The generated assets a windowed start needs: the sprite atlas's pixels
// (uploaded by the renderer on its first frame) and every clip of the
// sound bank with its samples (what the mixer plays), in a cold process.
void BM_AtlasAndSoundBank(benchmark::State& st) {
  double total = 0;
  for (auto _ : st) {
    bench::ColdRun r = bench::RunCold([](std::string& result) {
      Log::SetEcho(false);
      auto t0 = std::chrono::steady_clock::now();
      std::size_t bytes = SpriteAtlas::Get().pixels().size();
      SoundBank::LoadContent(ContentPath("sounds.json"));
      for (const std::string& name : AudioClips::Names())
        if (AudioClipPtr c = AudioClips::Find(name)) bytes += c->samples().size();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      result = std::to_string(ms);
      return bytes > 0;
    });
    if (!r.ok) {
      st.SkipWithError(r.error.c_str());
      return;
    }
    double ms = std::stod(r.error);
    total += ms;
    st.SetIterationTime(ms / 1000.0);
  }
  st.counters["wall_ms"] = total / double(st.iterations());
}
BENCHMARK(BM_AtlasAndSoundBank)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
