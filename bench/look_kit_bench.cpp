// The look kit's share of a frame: posing soldier models from their state,
// and the CPU side of drawing effects (particles re-derived from emitter
// state, trail segments). Renderer GPU time is not measured here.
#include <benchmark/benchmark.h>

#include <vector>

#include "backends/render/effect_geometry.h"
#include "platform/effects.h"
#include "platform/world.h"
#include "presentation/procedural_rig.h"
#include "presentation/soldier_model.h"

namespace {

using namespace cf;

void BM_PoseSoldiers(benchmark::State& state) {
  World w;
  w.MakeCurrent();
  std::vector<ProceduralRig*> rigs;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* u = GameObject::Create("Unit");
    u->transform()->SetPosition({float(i % 20), 0, float(i / 20)});
    rigs.push_back(BuildSoldierModel(u->transform(), DefaultSoldierLook(i % 2, 1 + i % 10, Team(i % 2)))
                       ->GetComponent<ProceduralRig>());
  }
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    for (ProceduralRig* r : rigs) {
      r->state = "run";
      r->normalizedTime = t;
    }
    w.Step(1.0 / 60.0);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PoseSoldiers)->Arg(15)->Arg(55)->Arg(300);

void BM_ParticleGeometry(benchmark::State& state) {
  World w;
  w.MakeCurrent();
  std::vector<ParticleEmitter*> emitters;
  for (int i = 0; i < 20; ++i) {
    auto* e = GameObject::Create("Sparks")->AddComponent<ParticleEmitter>();
    e->looping = true;
    e->rateOverTime = float(state.range(0));
    e->Play();
    emitters.push_back(e);
  }
  for (int i = 0; i < 60; ++i) w.Step(1.0 / 60.0);
  std::vector<ParticleQuad> out;
  for (auto _ : state) {
    out.clear();
    for (ParticleEmitter* e : emitters) BuildParticles(*e, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_ParticleGeometry)->Arg(10)->Arg(100);

}  // namespace
