// Tween engine costs: one frame's update of 10,000 concurrent tweens of the
// common kinds, and the churn of short tweens made and finished every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/log.h"
#include "platform/tween.h"
#include "platform/world.h"

using namespace cf;

namespace {

constexpr int kTweens = 10000;

template <class Make>
void RunFrames(benchmark::State& st, Make make) {
  Log::SetEcho(false);
  World w;
  for (int i = 0; i < kTweens; ++i) make(i);
  w.Step(1.0 / 60);  // tweens made before the first frame step from here on
  TweenSystem& tweens = TweenSystem::Current();
  for (auto _ : st) {
    ++w.time().frameCount;
    tweens.OnTweens();
  }
  if (tweens.activeCount() != std::size_t(kTweens)) st.SkipWithError("tweens ended during the run");
  st.SetItemsProcessed(st.iterations() * kTweens);
}

void BM_Move10k(benchmark::State& st) {
  RunFrames(st, [](int i) {
    Transform* t = GameObject::Create("m")->transform();
    DOMove(t, {float(i % 100), 1, float(i / 100)}, 2.0f).SetLoops(-1, LoopType::BackAndForth);
  });
}
BENCHMARK(BM_Move10k);

void BM_ScaleOutBack10k(benchmark::State& st) {
  RunFrames(st, [](int) {
    Transform* t = GameObject::Create("s")->transform();
    DOScale(t, 1.1f, 1.0f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::BackAndForth).SetRealtime();
  });
}
BENCHMARK(BM_ScaleOutBack10k);

void BM_Float10k(benchmark::State& st) {
  static std::vector<float> sink(kTweens);
  RunFrames(st, [](int i) { DOFloat(0, 1, 3.0f, [i](float v) { sink[std::size_t(i)] = v; }).SetLoops(-1); });
}
BENCHMARK(BM_Float10k);

void BM_PathFacing10k(benchmark::State& st) {
  RunFrames(st, [](int i) {
    Transform* t = GameObject::Create("p")->transform();
    float x = float(i % 7);
    DOPath(t, {{x, 0, 5}, {x + 3, 0, 10}, {x, 2, 16}, {x - 2, 0, 25}}, 8.0f, {10, true, false})
        .SetEase(Ease::Linear)
        .SetLoops(-1);
  });
}
BENCHMARK(BM_PathFacing10k);

// A full World frame with 10,000 running moves (includes the rest of the frame).
void BM_WorldStepWithMoves10k(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  for (int i = 0; i < kTweens; ++i)
    DOMove(GameObject::Create("m")->transform(), {1, 1, 1}, 2.0f).SetLoops(-1, LoopType::BackAndForth);
  for (auto _ : st) w.Step(1.0 / 60);
  st.SetItemsProcessed(st.iterations() * kTweens);
}
BENCHMARK(BM_WorldStepWithMoves10k);

// 100 one-frame tweens made and completed per frame (projectile turns, clicks).
void BM_ChurnShortTweens(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  std::vector<Transform*> ts;
  for (int i = 0; i < 100; ++i) ts.push_back(GameObject::Create("c")->transform());
  for (auto _ : st) {
    for (Transform* t : ts) DOLookAt(t, {1, 0, 1}, 0.01f).OnComplete([] {});
    w.Step(1.0 / 60);
  }
  st.SetItemsProcessed(st.iterations() * 100);
}
BENCHMARK(BM_ChurnShortTweens);

}  // namespace
