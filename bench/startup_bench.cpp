// Start-up cost of the headless app, each run a cold process (see
// cold_process.h): Boot plus the first frame (what a player waits for
// before anything is drawn, budget <= 400 ms native), and the whole
// start-up to the main scene, the first start's consent question answered
// as a player would. The latter is at least 6.7 s of game time by design;
// run headless it is frames of 1/60 s as fast as they go, so the figure is
// the work of those frames, not the designed wait.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/app.h"
#include "app/bot.h"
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

// Every generated asset at once, cold: the sprite atlas's pixels and every
// clip of the sound bank with its samples (what a start would cost if it
// made them all before its first frame).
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

// What a windowed start makes before its sounds and pictures are needed:
// the sprite atlas (the renderer uploads it before the first frame) and the
// clips the first second of the game plays (found by booting the game and
// reading its audio requests: the loading screen's music), then made cold.
// The rest of the bank is made a slice a frame by the mixer (next
// benchmark), before it is played.
void BM_StartUpAssets(benchmark::State& st) {
  double total = 0;
  for (auto _ : st) {
    bench::ColdRun r = bench::RunCold([](std::string& result) {
      Log::SetEcho(false);
      std::vector<std::string> first;
      {
        App app(Options(), std::make_unique<HeadlessBackend>());
        if (!app.Boot(result)) return false;
        // Answered at once, as a returning player's start has it answered:
        // the loading screen's music starts in the first frame.
        std::ostringstream sink;
        Driver d(app, sink, sink);
        if (!d.Execute("consent yes", result)) return false;
        for (int i = 0; i < 60; ++i) app.Frame();
        for (const AudioRequest& q : AudioSystem::Of(app.world()).requests())
          if (q.kind == AudioRequest::Play && std::find(first.begin(), first.end(), q.clip) == first.end())
            first.push_back(q.clip);
      }
      for (const std::string& n : AudioClips::Names())
        if (AudioClips::Find(n)->samplesMade()) {
          result = "clip " + n + " was made by a headless boot";
          return false;
        }
      auto t0 = std::chrono::steady_clock::now();
      std::size_t bytes = SpriteAtlas::Get().pixels().size();
      for (const std::string& name : first)
        if (AudioClipPtr c = AudioClips::Find(name)) bytes += c->samples().size();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      result = std::to_string(ms) + " " + std::to_string(first.size());
      return bytes > 0;
    });
    if (!r.ok) {
      st.SkipWithError(r.error.c_str());
      return;
    }
    double ms = std::stod(r.error);
    st.counters["first_clips"] = std::stod(r.error.substr(r.error.find(' ') + 1));
    total += ms;
    st.SetIterationTime(ms / 1000.0);
  }
  st.counters["wall_ms"] = total / double(st.iterations());
}
BENCHMARK(BM_StartUpAssets)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The whole bank made as a windowed run's mixer makes it, one frame's slice
// (AudioClips::kMakeBudgetPerFrame) at a time, cold: the worst slice is what
// it adds to a frame, `slices` how many frames it takes. Slices are timed
// in thread CPU time: on a shared machine a wall-clock slice of a few
// microseconds' work reads as a preemption.
void BM_SoundBankInSlices(benchmark::State& st) {
  double worst = 0, total = 0, slices = 0;
  for (auto _ : st) {
    bench::ColdRun r = bench::RunCold([](std::string& result) {
      Log::SetEcho(false);
      SoundBank::LoadContent(ContentPath("sounds.json"));
      double worstUs = 0, allMs = 0;
      int n = 0;
      for (bool done = false; !done; ++n) {
        const double t0 = ThreadCpuMs();
        done = AudioClips::MakeSome();
        const double us = (ThreadCpuMs() - t0) * 1000.0;
        worstUs = std::max(worstUs, us);
        allMs += us / 1000.0;
      }
      result = std::to_string(worstUs) + " " + std::to_string(allMs) + " " + std::to_string(n);
      return n > 0;
    });
    if (!r.ok) {
      st.SkipWithError(r.error.c_str());
      return;
    }
    std::istringstream in(r.error);
    double w = 0, a = 0, n = 0;
    in >> w >> a >> n;
    worst = std::max(worst, w);
    total += a;
    slices = n;
    st.SetIterationTime(w / 1e6);
  }
  st.counters["worst_slice_us"] = worst;
  st.counters["all_ms"] = total / double(st.iterations());
  st.counters["slices"] = slices;
}
BENCHMARK(BM_SoundBankInSlices)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(10);

}  // namespace
