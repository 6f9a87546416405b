// The two heaviest scenes of a normal level, shared by the frame benchmarks:
// a crowd running a long road among gates and traps, and the arena battle
// of a full board of 15 against 40 enemies. Each leaves the world a few
// frames into its action.
//
// MeasuredFrame is one frame of such a scene as its own function, so a
// callgrind run can count the instructions of exactly those frames
// (tools/frame_instructions.sh collects inside it and nowhere else).
#pragma once

#include "arena/arena.h"
#include "boot/arena_stage.h"
#include "combat/soldier_templates.h"
#include "core/level_manager.h"
#include "core/level_record.h"
#include "platform/camera.h"
#include "platform/random.h"
#include "platform/world.h"
#include "runner/player.h"

namespace cf::bench {

[[gnu::noinline]] inline void MeasuredFrame(World& w) { w.Step(1.0 / 60.0); }

// Level 1's arena at the end of a 1,000-unit road with a gate pair and a
// pair of edge traps every 12 units, and `crowd` soldiers, 30 frames into the run.
inline Player* SetupCrowdRun(World& w, int crowd) {
  w.MakeCurrent();
  Random::InitState(1);
  LevelDefinition def = *Levels().Find(1);
  def.roads = {RoadDefinition{{{0, 0, 0}, {0, 0, -500}, {0, 0, -1000}}}};
  def.crowd = crowd;
  def.gates.clear();
  def.hazards.clear();
  for (int i = 1; i < 80; ++i) {
    float z = -12.0f * float(i);
    def.gates.push_back({{0, 0, z}, {0, 0}});  // zero gates: the crowd keeps its size
    for (float x : {3.4f, -3.4f}) {
      HazardDefinition h;
      h.kind = "trap";
      h.position = {x, 0, z - 6};
      h.size = {0.5f, 1, 0.5f};
      def.hazards.push_back(h);
    }
  }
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

}  // namespace cf::bench
