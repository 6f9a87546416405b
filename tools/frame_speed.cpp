// frame_speed: the real game's frames, run both natively and as WebAssembly
// under Node, to compare the two builds on what a player meets. Two scenes
// of bench/level_scenes.h: a 300-soldier crowd running through gates, traps
// and barrels, and the 15 vs 40 battle from its start. For each it prints
// the first 240 frames after the scene is built (where a browser's code is
// still being compiled up) and the steady state after them: mean and worst
// microseconds a frame.
//
// `--warm-up` first runs the code warm-up the page can run behind its
// loading screen (presentation/code_warm_up.h, the page's ?warmup=1) and
// prints what it took, to see what it does to the first frames. A page
// runs it behind its loading screen and the player then spends seconds on
// the loading screen, the consent question and the main scene before the
// crowd first runs: the browser compiles the optimised code of what the
// warm-up ran in those seconds, on its own threads. `--idle MS` waits that
// long after the warm-up (the thread sleeps, so a background compiler pinned
// to the same core gets it) before the measured frames.
//
// `--warm-up-frames N` makes the warm-up N scratch frames long.
//
//   build/release/cf_frame_speed [frames] [--warm-up | --warm-up-frames N] [--idle MS]
//   node --no-experimental-fetch build/web/frame_speed.js [frames] [--warm-up | --warm-up-frames N] [--idle MS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "../bench/level_scenes.h"
#include "platform/log.h"
#include "presentation/code_warm_up.h"

using namespace cf;

namespace {

struct Stretch {
  double mean = 0, worst = 0;
};

Stretch Summarise(const std::vector<double>& us, std::size_t from, std::size_t to) {
  Stretch s;
  to = std::min(to, us.size());
  if (from >= to) return s;
  for (std::size_t i = from; i < to; ++i) {
    s.mean += us[i];
    s.worst = std::max(s.worst, us[i]);
  }
  s.mean /= double(to - from);
  return s;
}

template <class Setup>
void MeasureScene(const char* name, Setup setup, int frames) {
  RegisterLevelContent();
  auto t0 = std::chrono::steady_clock::now();
  World w;
  setup(w);
  double setupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::vector<double> us;
  us.reserve(std::size_t(frames));
  for (int f = 0; f < frames; ++f) {
    auto a = std::chrono::steady_clock::now();
    bench::MeasuredFrame(w);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
  }
  Stretch first = Summarise(us, 0, 240), steady = Summarise(us, 240, us.size());
  std::printf(
      "frame_speed %-9s setup %.1f ms | first 240: mean %.1f us worst %.1f us | steady (%d): mean %.1f us worst %.1f "
      "us\n",
      name, setupMs, first.mean, first.worst, std::max(0, frames - 240), steady.mean, steady.worst);
}

// Sleeps the thread without spinning: Node's main thread may block in
// Atomics.wait, and the engine's compiler threads then have the core.
void Idle(int ms) {
  if (ms <= 0) return;
#ifdef __EMSCRIPTEN__
  EM_ASM({ Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, $0); }, ms);
#else
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#endif
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 1000;
  int idleMs = 0, warmFrames = CodeWarmUp::kDefaultFrames;
  bool warm = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--warm-up")
      warm = true;
    else if (std::string(argv[i]) == "--warm-up-frames" && i + 1 < argc)
      warm = true, warmFrames = std::max(1, std::atoi(argv[++i]));
    else if (std::string(argv[i]) == "--idle" && i + 1 < argc)
      idleMs = std::max(0, std::atoi(argv[++i]));
    else
      frames = std::max(241, std::atoi(argv[i]));
  }
  Log::SetEcho(false);
  if (warm) {
    auto t0 = std::chrono::steady_clock::now();
    CodeWarmUp warmUp(warmFrames);
    warmUp.RunToEnd();
    std::printf("frame_speed warm-up %d frames %.1f ms\n", warmUp.framesRun(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  Idle(idleMs);
  MeasureScene(
      "crowd300",
      [](World& w) {
        bench::SetupCrowdRun(w, 300, {6, 12, 6, 18, 4});
      },
      frames);
  MeasureScene(
      "battle", [](World& w) { bench::SetupBattle15v40(w); }, frames);
  return 0;
}
