// One whole normal level played headless through the real game, the way the
// driver scenarios play it: boot to the main scene, Start, the run with a
// steer, the arena, buying, Fight, the battle to its end and the end popup.
//
// Each play is a cold process: the benchmark forks before anything of the
// game is loaded, the child boots and plays, and the parent times it from
// the fork to the child's exit. Nothing a first play builds (the level
// table, the sprite atlas, the sound bank, the font) is left for the next.
// A level that is lost, or a play that goes wrong, fails the benchmark.
//
// Reported per level: game seconds per wall second (the real-time factor,
// budget >= 1,000x), frames per second and the child's peak resident set
// (wait4's rusage, budget <= 64 MB). `*_ms` / `*_fps` split the last play
// into its stretches.
//
// Level 1 is a first start (the tutorial: buy one, merge, fight). The bigger
// level (45 of 60) is played by a returning player: at the main scene the
// record is moved to that level with the army such a player has by then
// (merged soldiers of levels 6 and 7 on ten cells) and gold to spare, and the
// main scene is loaded afresh, as after a won level; the arena then buys
// three soldiers of each type onto the free cells.
//
//   CF_BENCH_ECHO=1 shows the driver's output, CF_LOG_ECHO=1 the game's log.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/driver.h"
#include "arena/arena.h"
#include "backends/headless/headless_backend.h"
#include "cold_process.h"
#include "core/data_manager.h"
#include "core/game_manager.h"
#include "core/game_save.h"
#include "core/level_data.h"
#include "level/level_manager.h"
#include "level_scenes.h"
#include "platform/log.h"
#include "platform/time.h"

using namespace cf;

namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

struct LevelPlan {
  int level = 1;
  int gold = 0;                         // the record's gold for a returning player
  std::string steer;                    // the one steer of the run (empty: none)
  std::vector<std::string> arena;       // driver lines between the arrival and Fight
  std::vector<SoldiersaveMatrix> army;  // the returning player's board
};

struct LevelOutcome {
  bool ok = false;
  std::string error;
  uint64_t frames = 0;
  bool won = false;
  int army = 0, enemies = 0;
  // Wall milliseconds and frames of each stretch, to see where a level's time goes.
  struct Phase {
    const char* name;
    double ms;
    uint64_t frames;
  };
  std::vector<Phase> phases;
};

// Marks the end of one stretch of the level.
class PhaseClock {
 public:
  PhaseClock(LevelOutcome& out, World& world) : out_(out), world_(world) {}
  void Mark(const char* name) {
    auto now = std::chrono::steady_clock::now();
    uint64_t f = world_.time().frameCount;
    out_.phases.push_back({name, std::chrono::duration<double, std::milli>(now - t_).count(), f - frames_});
    t_ = now;
    frames_ = f;
  }

 private:
  LevelOutcome& out_;
  World& world_;
  std::chrono::steady_clock::time_point t_ = std::chrono::steady_clock::now();
  uint64_t frames_ = 0;
};

bool Run(Driver& d, const std::string& line, LevelOutcome& out) {
  std::string error;
  if (d.Execute(line, error)) return true;
  out.error = line + ": " + error;
  return false;
}

LevelOutcome PlayLevel(const LevelPlan& plan) {
  LevelOutcome out;
  AppOptions o = bench::OfflineAppOptions();
  App app(o, std::make_unique<HeadlessBackend>());
  PhaseClock clock(out, app.world());
  if (!app.Boot(out.error)) return out;
  NullBuffer nb;
  std::ostream sink(std::getenv("CF_BENCH_ECHO") ? std::cout.rdbuf() : &nb);
  Driver d(app, sink, sink);
  // A first start asks for consent before the main scene.
  if (!Run(d, "consent yes", out) || !Run(d, "until scene=Main 20", out)) return out;
  if (plan.level != 1) {
    // A returning player: the record says which level comes next, and the
    // main scene is loaded afresh for it, as after a won level.
    DataManager* dm = DataManager::instanceOrNull();
    GameManager* gm = GameManager::instanceOrNull();
    if (!dm || !gm) {
      out.error = "no DataManager or GameManager at the main scene";
      return out;
    }
    dm->gameSave->level = plan.level;
    dm->gameSave->allLevelWin = plan.level;
    dm->gameSave->gold = plan.gold;
    if (!plan.army.empty()) dm->gameSave->soldiersSaveMatrix = plan.army;
    // Far into the game the rating has been answered and the challenge shown.
    dm->gameSave->starRate = 0;
    dm->gameSave->isFirstTimeUnlockLevelChallenge = false;
    gm->ChangeScene(Scene::Main);
    if (!d.AdvanceUntil(
            [&] {
              LevelManager* lm = LevelManager::instanceOrNull();
              return lm && lm->currentLevel && lm->currentLevel->level == plan.level;
            },
            10.0)) {
      out.error = "the main scene did not reload into level " + std::to_string(plan.level);
      return out;
    }
  }
  clock.Mark("boot");
  for (const std::string& line :
       {std::string("wait 1"), std::string("tap Btn_Start"), plan.steer, std::string("until state=ArenaMode 90")})
    if (!line.empty() && !Run(d, line, out)) return out;
  clock.Mark("run");
  if (!Run(d, "wait 1", out)) return out;
  for (const std::string& line : plan.arena)
    if (!Run(d, line, out)) return out;
  if (!plan.arena.empty() && std::getenv("CF_BENCH_ECHO")) {
    std::string e;
    d.Execute("print arena", e);
  }
  if (Arena* a = Arena::instanceOrNull()) {
    out.army = int(a->soldiersInArena.size());
    out.enemies = int(a->enemyInArena.size());
  }
  clock.Mark("arena");
  if (!Run(d, "tap Btn_Fight", out)) return out;
  if (!d.AdvanceUntil(
          [] {
            LevelManager* lm = LevelManager::instanceOrNull();
            return lm && lm->decided();
          },
          180.0)) {
    out.error = "the battle was not decided in 180 s";
    return out;
  }
  clock.Mark("battle");
  std::string unused;
  out.won = d.Execute("until battle=won 0", unused);
  if (!Run(d, "until popup=PopupEndLevel 20", out)) return out;
  clock.Mark("popup");
  out.frames = app.world().time().frameCount;
  out.ok = true;
  return out;
}

// Plays the level in a cold child; the outcome crosses back as text fields.
LevelOutcome PlayCold(const LevelPlan& plan, double& wall, double& rssMb) {
  LevelOutcome out;
  bench::ColdRun r = bench::RunCold([&](std::string& error) {
    Log::SetEcho(std::getenv("CF_LOG_ECHO") != nullptr);
    LevelOutcome o = PlayLevel(plan);
    std::ostringstream fields;
    fields << o.won << ' ' << o.frames << ' ' << o.army << ' ' << o.enemies;
    for (const auto& p : o.phases) fields << ' ' << p.ms << ' ' << p.frames;
    error = o.ok ? fields.str() : o.error;
    return o.ok;
  });
  wall = r.wallSeconds;
  rssMb = r.peakRssMb;
  if (!r.ok) {
    out.error = r.error;
    return out;
  }
  std::istringstream in(r.error);
  in >> out.won >> out.frames >> out.army >> out.enemies;
  static const char* const kPhases[] = {"boot", "run", "arena", "battle", "popup"};
  for (const char* name : kPhases) {
    LevelOutcome::Phase p{name, 0, 0};
    if (in >> p.ms >> p.frames) out.phases.push_back(p);
  }
  out.ok = true;
  return out;
}

void BM_WholeLevel(benchmark::State& state, LevelPlan plan) {
  uint64_t frames = 0;
  double wall = 0, rss = 0;
  LevelOutcome last;
  for (auto _ : state) {
    double w = 0, r = 0;
    last = PlayCold(plan, w, r);
    wall += w;
    rss = std::max(rss, r);
    if (!last.ok) {
      state.SkipWithError(("level " + std::to_string(plan.level) + ": " + last.error).c_str());
      return;
    }
    if (!last.won) {
      state.SkipWithError(("level " + std::to_string(plan.level) + " was lost").c_str());
      return;
    }
    frames += last.frames;
  }
  const double gameSeconds = double(frames) / 60.0;
  state.counters["realtime_x"] = gameSeconds / wall;
  state.counters["frames_per_s"] = double(frames) / wall;
  state.counters["frames"] = double(last.frames);
  state.counters["peak_rss_mb"] = rss;
  state.counters["army"] = last.army;
  state.counters["enemies"] = last.enemies;
  // The last play's stretches: wall ms and frames per second of each.
  for (const auto& p : last.phases) {
    state.counters[std::string(p.name) + "_ms"] = p.ms;
    state.counters[std::string(p.name) + "_fps"] = p.ms > 0 ? double(p.frames) / (p.ms / 1000.0) : 0.0;
  }
}

std::vector<std::string> BuyBoth(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i)
    for (const char* l : {"tap Btn_BuyMelee", "wait 0.3", "tap Btn_BuyRanger", "wait 0.3"}) lines.emplace_back(l);
  return lines;
}

const bool registered = [] {
  benchmark::RegisterBenchmark("BM_WholeLevel/1", BM_WholeLevel,
                               LevelPlan{1,
                                         0,
                                         "steer -250",
                                         {"tap Btn_BuyMelee", "wait 1", "drag-cell 0 2 1 2",
                                          // the first merge's new-soldier card, closed again
                                          "until popup=PopupNewCharacter 3", "wait 0.8", "tap Btn_Ok", "wait 0.2"},
                                         {}})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  // The highest levels (46 on) need steering through their hazards all the
  // way (what the autoplay bot does); one steer at the start still brings a
  // crowd to the arena of level 45. CF_BENCH_LEVEL / CF_BENCH_STEER pick
  // another. Nothing of the game is loaded here: the children start cold.
  const int top = std::getenv("CF_BENCH_LEVEL") ? std::atoi(std::getenv("CF_BENCH_LEVEL")) : 45;
  std::vector<SoldiersaveMatrix> army;
  for (int x = 0; x < 5; ++x)
    for (int y : {0, 1}) army.push_back({x, y, x % 2 ? SoldierType::Range : SoldierType::Melee, y == 0 ? 7 : 6});
  benchmark::RegisterBenchmark(
      ("BM_WholeLevel/" + std::to_string(top)).c_str(), BM_WholeLevel,
      LevelPlan{top, 60000, std::getenv("CF_BENCH_STEER") ? std::getenv("CF_BENCH_STEER") : "steer -250", BuyBoth(3),
                army})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  return true;
}();

}  // namespace
