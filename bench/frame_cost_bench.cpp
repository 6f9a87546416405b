// The worst frames of a normal level, each scene a fixed stretch of frames
// with its events in it: a 300-soldier crowd running through +12 gates,
// traps across its path and barrels (spawn and death frames); a +100 gate
// on a crowd of 500 and a +12 gate on one of 300; plain crowds of 1,000 to
// 3,000; the 15 vs 40 battle and a 220 vs 220 battle (and the same at 60 to
// 440 units, the cost curve), counted only while the battle is live; and the
// frames of a level load (the main scene rebuilt for the next level).
//
// Reported per scene, in microseconds: the mean, the 99th percentile and
// the worst frame, in thread CPU time (budget <= 0.5 ms native for a normal level's worst
// frame, <= 1 ms for a 1,000-soldier crowd and a 440-unit battle, <= 2 ms
// for a level load). The stretches are fixed, so tools/frame_instructions.sh
// counts the same frames under callgrind run after run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "app/bot.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "core/content_report.h"
#include "core/data_manager.h"
#include "core/game_manager.h"
#include "level_scenes.h"
#include "platform/log.h"

namespace cf {
namespace {

// A frame's time is its thread CPU time: on a shared machine a frame that
// the scheduler preempts would otherwise report the other process's slice.
class FrameTimes {
 public:
  template <class F>
  void Time(F&& frame) {
    const double t0 = ThreadCpuMs();
    frame();
    us_.push_back((ThreadCpuMs() - t0) * 1000.0);
  }
  void Report(benchmark::State& state) const {
    if (us_.empty()) return;
    std::vector<double> s = us_;
    std::sort(s.begin(), s.end());
    double total = 0;
    for (double v : s) total += v;
    state.counters["frames"] = double(s.size());
    state.counters["mean_us"] = total / double(s.size());
    state.counters["p99_us"] = s[std::min(s.size() - 1, std::size_t(double(s.size()) * 0.99))];
    state.counters["worst_us"] = s.back();
    state.counters["worst_at"] = double(std::max_element(us_.begin(), us_.end()) - us_.begin());
  }

 private:
  std::vector<double> us_;
};

void Quiet() {
  Log::SetEcho(false);
  RegisterLevelContent();
}

// `burstAt` >= 0: in that frame a gate's SpawnSoldier(burst) runs inside the measured frame.
void RunScene(benchmark::State& state, int crowd, const bench::RoadPlan& plan, int frames, int burstAt = -1,
              int burst = 0) {
  Quiet();
  FrameTimes t;
  Player* p = nullptr;
  int most = 0, least = 1 << 30;
  for (auto _ : state) {
    World w;
    p = bench::SetupCrowdRun(w, crowd, plan);
    for (int i = 0; i < frames; ++i) {
      if (i == burstAt)
        t.Time([&] { bench::MeasuredFrame(w, [&] { p->SpawnSoldier(burst); }); });
      else
        t.Time([&] { bench::MeasuredFrame(w); });
      int n = int(p->baseSoldiers.size());
      most = std::max(most, n);
      least = std::min(least, n);
    }
  }
  t.Report(state);
  state.counters["crowd_min"] = least;
  state.counters["crowd_max"] = most;
}

void BM_CrowdRun300(benchmark::State& state) {
  // A gate row every 6 units, a trap across the path between them, a
  // barrel pair every 18: ten seconds hold a spawn or a death every second.
  RunScene(state, 300, {6, 12, 6, 18, 4}, 600);
}
BENCHMARK(BM_CrowdRun300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GateBurst500(benchmark::State& state) {
  // A +100 gate met by a crowd of 500: its SpawnSoldier(100) in frame 30,
  // the newcomers' first frames after it. The gate stands far down the road
  // (the crowd never reaches it here), so the crowd knows what it may meet.
  RunScene(state, 500, {1000, 100, 0, 0, 600}, 120, 30, 100);
}
BENCHMARK(BM_GateBurst500)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Gate12On300(benchmark::State& state) {
  // A gate of the size the shipped levels have (up to +13) met by a big crowd: SpawnSoldier(12) in frame 30.
  RunScene(state, 300, {1000, 12, 0, 0, 600}, 120, 30, 12);
}
BENCHMARK(BM_Gate12On300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Crowd(benchmark::State& state) { RunScene(state, int(state.range(0)), {}, 240); }
BENCHMARK(BM_Crowd)->Arg(1000)->Arg(2000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The plain crowd played three times over. Every play runs the same frames
// (same instructions, frame by frame), so a frame's least time over the
// plays is its own cost and the rest is the machine: a neighbour's cache
// traffic, or the host taking the core while the thread clock runs. A real
// hitch is in every play and survives the least; noise does not.
void BM_CrowdLeast(benchmark::State& state) {
  Quiet();
  constexpr int kFrames = 240;
  std::vector<double> least(kFrames, 1e300);
  for (auto _ : state) {
    World w;
    Player* p = bench::SetupCrowdRun(w, int(state.range(0)));
    benchmark::DoNotOptimize(p);
    for (int i = 0; i < kFrames; ++i) {
      const double t0 = ThreadCpuMs();
      bench::MeasuredFrame(w);
      least[std::size_t(i)] = std::min(least[std::size_t(i)], (ThreadCpuMs() - t0) * 1000.0);
    }
  }
  double total = 0;
  for (double v : least) total += v;
  const auto worst = std::max_element(least.begin(), least.end());
  state.counters["mean_least_us"] = total / kFrames;
  state.counters["worst_least_us"] = *worst;
  state.counters["worst_least_at"] = double(worst - least.begin());
}
BENCHMARK(BM_CrowdLeast)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

template <class Setup>
void RunBattle(benchmark::State& state, Setup setup, int maxFrames) {
  Quiet();
  FrameTimes t;
  int live = 0;
  for (auto _ : state) {
    World w;
    Ref<LevelManager> lm(setup(w));
    for (live = 0; live < maxFrames && lm && !lm->decided(); ++live) t.Time([&] { bench::MeasuredFrame(w); });
  }
  t.Report(state);
  state.counters["decided"] = live < maxFrames ? 1 : 0;
}

void BM_Battle15v40(benchmark::State& state) { RunBattle(state, bench::SetupBattle15v40, 60 * 90); }
BENCHMARK(BM_Battle15v40)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Battle220v220(benchmark::State& state) {
  RunBattle(
      state, [](World& w) { return bench::SetupBigBattle(w, 220); }, 600);
}
BENCHMARK(BM_Battle220v220)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same battle at 60, 120, 240 and 440 units: the cost of a unit should
// not grow with the size of the battle.
void BM_BattleCurve(benchmark::State& state) {
  const int perSide = int(state.range(0));
  RunBattle(
      state, [perSide](World& w) { return bench::SetupBigBattle(w, perSide); }, 600);
  state.counters["units"] = 2 * perSide;
}
BENCHMARK(BM_BattleCurve)->Arg(30)->Arg(60)->Arg(120)->Arg(220)->Unit(benchmark::kMillisecond)->Iterations(1);

// The main scene rebuilt for the next level, as after a won level: every
// frame from the request until the level stands and a second after.
void BM_LevelLoad(benchmark::State& state) {
  Log::SetEcho(false);
  FrameTimes t;
  // The crowd scenes above put their own one-level table in; the app plays the real one.
  ContentReport report;
  SetLevelData(LoadLevelData(ContentPath("levels.json"), report));
  for (auto _ : state) {
    AppOptions o = bench::OfflineAppOptions();
    App app(o, std::make_unique<HeadlessBackend>());
    std::string error;
    std::ostringstream sink;
    Driver d(app, sink, sink);
    if (!app.Boot(error) || !d.Execute("consent yes", error) || !d.Execute("until scene=Main 20", error)) {
      state.SkipWithError(("boot: " + error).c_str());
      return;
    }
    d.AdvanceSeconds(1);
    for (int level : {2, 12, 45}) {
      GameManager* gm = GameManager::instanceOrNull();
      DataManager* dm = DataManager::instanceOrNull();
      if (!gm || !dm) {
        state.SkipWithError("no GameManager or DataManager at the main scene");
        return;
      }
      dm->gameSave->level = level;
      gm->ChangeScene(Scene::Main);
      for (int i = 0; i < 90; ++i) t.Time([&] { bench::MeasuredAppFrame(app); });
    }
  }
  t.Report(state);
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace cf
