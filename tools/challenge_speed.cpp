// challenge_speed: the challenge's busiest frame (bench/challenge_frame.h:
// 80 enemies, 60 projectiles, five shooters) natively and as WebAssembly
// under Node, to compare the two builds; prints mean and worst microseconds
// over 1,200 frames (or the count given).
//
//   build/release/cf_challenge_speed
//   node --no-experimental-fetch build/web/challenge_speed.js
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/content_report.h"
#include "../bench/challenge_frame.h"
#include "platform/effects.h"
#include "platform/log.h"
#include "platform/sound_bank.h"

using namespace cf;

int main(int argc, char** argv) {
  const int kFrames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1200;
  Log::SetEcho(false);
  SoundBank::LoadContent(ContentPath("sounds.json"));
  World w;
  IngameManager_challenge* m = bench::SetupChallenge80(w);
  // CF_NO_TRAILS=1: the same frame without the projectiles' trails (to see what they cost).
  if (std::getenv("CF_NO_TRAILS"))
    for (const auto& go : w.objects())
      if (Bullet* b = go->GetComponent<Bullet>())
        if (b->particleSys) b->particleSys->SetEnabled(false);
  double total = 0, worst = 0;
  for (int i = 0; i < kFrames; ++i) {
    bench::TopUpBullets(w, *m);
    auto t0 = std::chrono::steady_clock::now();
    w.Step(1.0 / 60.0);
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    total += us;
    worst = std::max(worst, us);
  }
  int animated = 0;
  for (auto& lane : m->matrixEnemy)
    for (auto& e : lane)
      if (e && e->animator && e->animator->controller()) ++animated;
  std::printf(
      "challenge_speed: %d enemies (%d animated), %d projectiles, %zu stages, %d frames, %.1f us/frame mean, "
      "%.1f us worst\n",
      m->livingEnemies(), animated, bench::BulletsInFlight(w), Challenge().levels.size(), kFrames, total / kFrames,
      worst);
  return 0;
}
