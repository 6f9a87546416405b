// The bot's wall time for all sixty levels from a fresh save (one run: the
// whole campaign is the unit), and for the first level alone.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/bot.h"
#include "platform/log.h"

namespace cf {
namespace {

void RunLevels(benchmark::State& state, int last) {
  Log::SetEcho(false);
  for (auto _ : state) {
    std::ostringstream out, err;
    BotOptions o;
    o.lastLevel = last;
    int rc = RunBot(o, out, err);
    if (rc != 0) state.SkipWithError(("the bot did not win: " + err.str()).c_str());
    benchmark::DoNotOptimize(out.str().size());
  }
}

void BM_BotSixtyLevels(benchmark::State& state) { RunLevels(state, 60); }
void BM_BotFirstLevel(benchmark::State& state) { RunLevels(state, 1); }

BENCHMARK(BM_BotSixtyLevels)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BotFirstLevel)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cf
