// The challenge's busiest frame (80 enemies on five lanes, 60 projectiles in
// flight, five shooters): 240 frames of it, mean and worst in microseconds
// of thread CPU time (a frame the scheduler preempts would report the other
// process's slice; budget <= 0.5 ms native). tools/challenge_instructions.sh
// counts the same frames under callgrind (budget <= 1.0 M instructions a frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/bot.h"
#include "challenge/space_stone_manager.h"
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
      const double t0 = ThreadCpuMs();
      bench::MeasuredFrame(w);
      const double us = (ThreadCpuMs() - t0) * 1000.0;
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

// The same field under the meteor booster: a volley of 20 stones out of
// the sky every 2 s, each a trigger the physics meets with the enemies'
// volumes on its way down (the enemies outlive the stones here, so the
// field stays at 80 and every frame carries falling stones).
void BM_ChallengeFrame80Meteors(benchmark::State& state) {
  Log::SetEcho(false);
  SoundBank::LoadContent(ContentPath("sounds.json"));
  World w;
  IngameManager_challenge* m = bench::SetupChallenge80(w);
  SpaceStoneManager* stones = SpaceStoneManager::ins();
  double total = 0, worst = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      state.PauseTiming();
      bench::TopUpBullets(w, *m);
      if (i % 120 == 0 && stones) stones->Attack(20, false);
      state.ResumeTiming();
      auto t0 = std::chrono::steady_clock::now();
      bench::MeasuredFrame(w);
      double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      total += us;
      worst = std::max(worst, us);
    }
  }
  state.counters["mean_us"] = total / (double(kFrames) * double(state.iterations()));
  state.counters["worst_us"] = worst;
  state.counters["enemies"] = m->livingEnemies();
}
BENCHMARK(BM_ChallengeFrame80Meteors)->Unit(benchmark::kMillisecond)->Iterations(1);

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
      const double t0 = ThreadCpuMs();
      bench::MeasuredFrame(w);
      const double us = (ThreadCpuMs() - t0) * 1000.0;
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
