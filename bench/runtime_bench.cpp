// Runtime core costs: update dispatch, coroutine resumes, object churn, the main camera.
#include <benchmark/benchmark.h>

#include "platform/camera.h"
#include "platform/coroutine.h"
#include "platform/log.h"
#include "platform/world.h"

using namespace cf;

namespace {
// Update does a single increment, so what the benchmarks time is almost wholly the runtime around
// it.
struct Ticker : Component {
  int n = 0;
  void Update() override { ++n; }
};

void BM_UpdateDispatch10k(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  for (int i = 0; i < 10000; ++i) GameObject::Create("t")->AddComponent<Ticker>();
  // Run before timing starts, so whatever the new components cost on their first frame stays out
  // of the figure.
  w.Step(1.0 / 60);
  for (auto _ : st) w.Step(1.0 / 60);
  st.SetItemsProcessed(st.iterations() * 10000);
}
BENCHMARK(BM_UpdateDispatch10k);

// Never finishes, so the 1,000 started below stay alive through every iteration.
Coroutine Loop() {
  for (;;) co_await NextFrame();
}

void BM_CoroutineResume1k(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  auto* host = GameObject::Create("h")->AddComponent<Ticker>();
  for (int i = 0; i < 1000; ++i) host->StartCoroutine(Loop());
  // Ticks the coroutines without World::Step, leaving out Update dispatch; the loop therefore
  // advances frameCount by hand after each tick.
  for (auto _ : st) w.coroutines().Tick(), ++w.time().frameCount;
  st.SetItemsProcessed(st.iterations() * 1000);
}
BENCHMARK(BM_CoroutineResume1k);

void BM_CreateDestroy(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  for (auto _ : st) {
    for (int i = 0; i < 100; ++i) {
      GameObject* go = GameObject::Create("x");
      go->AddComponent<Ticker>();
      Destroy(go);
    }
    // Timed with the churn: one iteration is 100 creations, 100 Destroy calls and one frame.
    w.Step(1.0 / 60);
  }
  st.SetItemsProcessed(st.iterations() * 100);
}
BENCHMARK(BM_CreateDestroy);
}  // namespace

// Camera::main() in a scene of 2,000 objects (the renderer asks every frame).
void BM_CameraMainAmong2k(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  for (int i = 0; i < 2000; ++i) GameObject::Create("o")->AddComponent<Ticker>();
  // Created after the 2,000 untagged objects, so a search in creation order would reach it last.
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  for (auto _ : st) benchmark::DoNotOptimize(Camera::main());
}
BENCHMARK(BM_CameraMainAmong2k);
