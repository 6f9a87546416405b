// The arena battle: one frame of 15 player units against 40 enemies, and a
// whole battle simulated headless (frames per second of wall time).
#include <benchmark/benchmark.h>

#include <memory>

#include "arena/arena.h"
#include "combat/soldier_templates.h"
#include "core/arena_stage.h"
#include "core/level_manager.h"
#include "core/level_record.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/world.h"

namespace cf {
namespace {

// Level 1's arena with a full board of 15 and 40 enemies in ranks facing it.
LevelManager* Setup(World& w) {
  w.MakeCurrent();
  Random::InitState(1);
  std::vector<SavedCell> army;
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y)
      army.push_back({x, y, (x + y) % 3 == 0 ? SoldierType::Range : SoldierType::Melee, 3});
  LevelManager* lm = EnterArenaStage(1, army);
  Arena* a = Arena::ins();
  for (auto& e : a->enemyInArena) Destroy(e->gameObject());
  a->enemyInArena.clear();
  Vec3 front = a->CellPosition(2, 2);
  for (int i = 0; i < 40; ++i) {
    SoldierType t = i % 4 == 0 ? SoldierType::Range : SoldierType::Melee;
    SoldierBase* u = BuildSoldierUnit(t, *Soldiers().Of(t).Stats(2), true, a->transform());
    u->transform()->SetPosition(front + Vec3{-6.0f + 1.5f * float(i % 9), 0, -6.0f - 1.5f * float(i / 9)});
    a->enemyInArena.push_back(u);
  }
  w.Step(1.0 / 60.0);
  a->StartBattle();
  return lm;
}

void BM_BattleFrame15v40(benchmark::State& state) {
  Log::SetEcho(false);
  RegisterLevelContent();
  LevelRecord::Install(nullptr);
  World w;
  Setup(w);
  for (int i = 0; i < 30; ++i) w.Step(1.0 / 60.0);  // into the fight
  for (auto _ : state) w.Step(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BattleFrame15v40)->Unit(benchmark::kMicrosecond);

void BM_WholeBattleHeadless(benchmark::State& state) {
  Log::SetEcho(false);
  RegisterLevelContent();
  long frames = 0;
  int decided = 0;
  for (auto _ : state) {
    state.PauseTiming();  // building the level is not the battle
    LevelRecord::Install(nullptr);
    auto w = std::make_unique<World>();
    Ref<LevelManager> ref(Setup(*w));
    state.ResumeTiming();
    for (int i = 0; i < 60 * 120 && ref && !ref->decided(); ++i, ++frames) w->Step(1.0 / 60.0);
    if (ref && ref->decided()) ++decided;
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["frames_per_battle"] = double(frames) / double(state.iterations());
  state.counters["decided"] = double(decided) / double(state.iterations());
}
BENCHMARK(BM_WholeBattleHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace cf
