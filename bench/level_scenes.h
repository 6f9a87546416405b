// The heaviest scenes of a normal level, shared by the frame benchmarks:
// a crowd running a long road through gates that add soldiers, traps that
// kill them and barrels that blow up (so spawn and death frames are in the
// stretch), a gate's burst on a big crowd, and arena battles of 15 vs 40 and
// of 220 vs 220. Each leaves the world a few frames into its action.
//
// MeasuredFrame is one frame of such a scene as its own function, so a
// callgrind run can count the instructions of exactly those frames
// (tools/frame_instructions.sh collects inside it and nowhere else, and
// dumps after each call, so the worst frame is counted as well as the mean).
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define CF_CALLGRIND(requests) \
  do {                         \
    requests;                  \
  } while (0)
#else
#define CF_CALLGRIND(requests) \
  do {                         \
  } while (0)
#endif

#include <functional>

#include "app/app.h"
#include "arena/arena.h"
#include "boot/arena_stage.h"
#include "combat/soldier_templates.h"
#include "core/level_record.h"
#include "level/level_manager.h"
#include "platform/camera.h"
#include "platform/random.h"
#include "platform/world.h"
#include "runner/player.h"

namespace cf::bench {

#ifdef CF_OFFLINE_SETTINGS  // defined for the benchmarks, not for the speed tools that share these scenes
// A booted app as the benchmarks run it: headless, seeded, at a fixed clock,
// on the offline settings so no lookup waits on the network.
inline AppOptions OfflineAppOptions() {
  AppOptions o;
  o.headless = true;
  o.seed = 1;
  o.clockIso = "2026-12-23T10:00:00";
  o.settingsFile = CF_OFFLINE_SETTINGS;
  return o;
}
#endif

// Under callgrind (started with --collect-atstart=no) each measured frame is
// collected alone and dumped, so every frame has its own count; natively the
// requests are a handful of no-op instructions.
// `before` runs inside the measured frame, ahead of its step (what a
// trigger of that frame would do, for a scene that forces one).
[[gnu::noinline]] inline void MeasuredFrame(World& w, const std::function<void()>& before = {}) {
  CF_CALLGRIND(CALLGRIND_TOGGLE_COLLECT);
  if (before) before();
  w.Step(1.0 / 60.0);
  CF_CALLGRIND(CALLGRIND_TOGGLE_COLLECT; CALLGRIND_DUMP_STATS);
}
// One frame of the whole app (input, World::Step, the backend), for scenes played through it.
[[gnu::noinline]] inline void MeasuredAppFrame(App& app) {
  CF_CALLGRIND(CALLGRIND_TOGGLE_COLLECT);
  app.Frame();
  CF_CALLGRIND(CALLGRIND_TOGGLE_COLLECT; CALLGRIND_DUMP_STATS);
}

// What lies along the road of a crowd scene, every so many units from the
// start (0: none). Gates are rows of two panels worth `gateValue` each, so
// whichever the crowd meets it grows; traps sit across the middle of the
// road, where the crowd runs, and kill whoever touches them; barrel pairs
// blow up as the crowd reaches them.
struct RoadPlan {
  float gateEvery = 0;
  int gateValue = 12;
  float trapEvery = 0;
  float barrelEvery = 0;
  float firstAt = 8;  // units ahead of the start of the first of each
};

// Level 1's arena at the end of a 1,000-unit road laid out by `plan`, and
// `crowd` soldiers, 30 frames into the run.
inline Player* SetupCrowdRun(World& w, int crowd, const RoadPlan& plan = {}) {
  w.MakeCurrent();
  Random::InitState(1);
  LevelDefinition def = *Levels().Find(1);
  def.roads = {RoadDefinition{{{0, 0, 0}, {0, 0, -500}, {0, 0, -1000}}}};
  def.crowd = crowd;
  def.gates.clear();
  def.hazards.clear();
  auto along = [&](float every, auto&& place) {
    if (every <= 0) return;
    for (float z = plan.firstAt; z < 990; z += every) place(-z);
  };
  along(plan.gateEvery, [&](float z) { def.gates.push_back({{0, 0, z}, {plan.gateValue, plan.gateValue}}); });
  along(plan.trapEvery, [&](float z) {
    HazardDefinition h;
    h.kind = "trap";
    h.position = {0, 0, z - 2};
    h.size = {1.2f, 1, 0.5f};
    def.hazards.push_back(h);
  });
  along(plan.barrelEvery, [&](float z) {
    HazardDefinition h;
    h.kind = "tnt";
    h.position = {0, 0, z - 4};
    h.radius = 1.38f;
    def.hazards.push_back(h);
  });
  LevelData data;
  data.FillLevel({def});
  SetLevelData(data);
  RegisterLevelContent();
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  BuildLevelScene(true);
  w.Step(1.0 / 60.0);
  Player* p = Player::ins();
  p->StartRun();
  for (int i = 0; i < 30; ++i) w.Step(1.0 / 60.0);
  return p;
}

// Level 1's arena with a full board of 15 and 40 enemies in ranks facing
// it, the battle just started.
inline LevelManager* SetupBattle15v40(World& w) {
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

// A battle of `perSide` units a side on level 1's arena: the board's 15
// and the rest of the army in ranks behind it, the enemy in ranks facing
// them, one ranged unit in four on each side, equal levels.
inline LevelManager* SetupBigBattle(World& w, int perSide) {
  w.MakeCurrent();
  Random::InitState(1);
  std::vector<SavedCell> board;
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) board.push_back({x, y, SoldierType::Melee, 2});
  LevelManager* lm = EnterArenaStage(1, board);
  Arena* a = Arena::ins();
  for (auto& e : a->enemyInArena) Destroy(e->gameObject());
  a->enemyInArena.clear();
  Vec3 front = a->CellPosition(2, 2), back = a->CellPosition(2, 0);
  constexpr int kPerRank = 20;
  for (int i = int(a->soldiersInArena.size()); i < perSide; ++i) {
    SoldierType t = i % 4 == 0 ? SoldierType::Range : SoldierType::Melee;
    SoldierBase* u = BuildSoldierUnit(t, *Soldiers().Of(t).Stats(2), false, a->transform());
    int k = i - kArenaWidth * kArenaHeight;
    u->transform()->SetPosition(back +
                                Vec3{-14.25f + 1.5f * float(k % kPerRank), 0, 1.5f + 1.5f * float(k / kPerRank)});
    a->soldiersInArena.push_back(u);
  }
  for (int i = 0; i < perSide; ++i) {
    SoldierType t = i % 4 == 0 ? SoldierType::Range : SoldierType::Melee;
    SoldierBase* u = BuildSoldierUnit(t, *Soldiers().Of(t).Stats(2), true, a->transform());
    u->transform()->SetPosition(front +
                                Vec3{-14.25f + 1.5f * float(i % kPerRank), 0, -6.0f - 1.5f * float(i / kPerRank)});
    a->enemyInArena.push_back(u);
  }
  w.Step(1.0 / 60.0);
  a->StartBattle();
  return lm;
}

}  // namespace cf::bench
