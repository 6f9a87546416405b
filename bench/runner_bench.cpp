// The run stage: one frame of a 300- and a 1,000-soldier crowd running a
// long road among gates and traps, and one gate's SpawnSoldier(100) on a
// crowd of 500.
#include <benchmark/benchmark.h>

#include "core/arena_stage.h"
#include "core/level_manager.h"
#include "core/level_record.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/world.h"
#include "runner/camera_follow.h"
#include "runner/player.h"

namespace cf {
namespace {

// Level 1's arena at the end of a 1,000-unit road with a gate pair and a
// pair of edge traps every 12 units, and `crowd` soldiers.
Player* Setup(World& w, int crowd) {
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

void BM_RunFrame(benchmark::State& state) {
  Log::SetEcho(false);
  LevelRecord::Install(nullptr);
  World w;
  Player* p = Setup(w, int(state.range(0)));
  for (auto _ : state) w.Step(1.0 / 60.0);
  state.counters["crowd"] = double(p->baseSoldiers.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunFrame)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SpawnSoldier100On500(benchmark::State& state) {
  Log::SetEcho(false);
  LevelRecord::Install(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    World w;
    Player* p = Setup(w, 500);
    if (CameraFollow* f = CameraFollow::instanceOrNull()) f->CalculateCenterOfCrowd();
    state.ResumeTiming();
    p->SpawnSoldier(100);
    benchmark::DoNotOptimize(p->baseSoldiers.size());
  }
}
BENCHMARK(BM_SpawnSoldier100On500)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace cf
