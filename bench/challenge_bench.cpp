// The challenge's busiest frame (80 enemies on five lanes, 60 projectiles in
// flight, five shooters): 240 frames of it, mean and worst in microseconds
// (budget <= 0.5 ms native). tools/challenge_instructions.sh counts the same
// frames under callgrind (budget <= 1.0 M instructions a frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "challenge_frame.h"
#include "core/content_report.h"
#include "level_scenes.h"
#include "platform/log.h"
#include "platform/sound_bank.h"

namespace cf {
namespace {

constexpr int kFrames = 240;

void BM_ChallengeFrame80(benchmark::State& state) {
  Log::SetEcho(false);
  SoundBank::LoadContent(ContentPath("sounds.json"));
  World w;
  IngameManager_challenge* m = bench::SetupChallenge80(w);
  double total = 0, worst = 0;
  int living = 0, flying = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      state.PauseTiming();
      bench::TopUpBullets(w, *m);
      state.ResumeTiming();
      auto t0 = std::chrono::steady_clock::now();
      bench::MeasuredFrame(w);
      double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      total += us;
      worst = std::max(worst, us);
    }
  }
  living = m->livingEnemies();
  flying = bench::BulletsInFlight(w);
  state.counters["frames"] = kFrames;
  state.counters["mean_us"] = total / (double(kFrames) * double(state.iterations()));
  state.counters["worst_us"] = worst;
  state.counters["enemies"] = living;
  state.counters["projectiles"] = flying;
}
BENCHMARK(BM_ChallengeFrame80)->Unit(benchmark::kMillisecond)->Iterations(1);

// A played stretch with its events: stage 20 against a board of level-8
// shooters, 40 s of spawns, kills, bosses and chests (the level-up popup
// held off so the battle never freezes), worst frame and mean.
void BM_ChallengeStage20Played(benchmark::State& state) {
  Log::SetEcho(false);
  SoundBank::LoadContent(ContentPath("sounds.json"));
  World w;
  bench::EnterStage20WithLevel8Shooters(w);
  ModeGameManager::ins()->amoutNeedKillToLevelUp = {1 << 20};
  ModeGameManager::ins()->canCountCapping = false;
  double total = 0, worst = 0;
  int most = 0;
  constexpr int kPlayed = 60 * 40;
  for (auto _ : state) {
    for (int i = 0; i < kPlayed; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      bench::MeasuredFrame(w);
      double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      total += us;
      worst = std::max(worst, us);
      if (IngameManager_challenge* m = IngameManager_challenge::ins()) most = std::max(most, m->livingEnemies());
    }
  }
  state.counters["mean_us"] = total / double(kPlayed);
  state.counters["worst_us"] = worst;
  state.counters["most_enemies"] = most;
  state.counters["kills"] = IngameManager_challenge::ins() ? IngameManager_challenge::ins()->countDied : 0;
}
BENCHMARK(BM_ChallengeStage20Played)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace cf
