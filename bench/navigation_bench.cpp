// Navigation step cost: two armies closing in and pressing on each other
// (the battle), and a crowd marching in formation toward a far target.
#include <benchmark/benchmark.h>

#include "platform/log.h"
#include "platform/navigation.h"

using namespace cf;

namespace {

NavAgent* Agent(Vec3 p, float speed) {
  GameObject* go = GameObject::Create("Agent");
  go->transform()->SetPosition(p);
  auto* a = go->AddComponent<NavAgent>();
  a->speed = speed;
  a->radius = 0.5f;
  a->turnSpeed = 360;
  go->AddComponent<FollowTarget>();
  return a;
}

// Two armies of n / 2 in rows of `cols`, 1.6 apart, 12 units between them;
// each unit goes for the opposing unit of the same index.
void BM_NavigationBattle(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  GameObject::Create("agentSystem")->AddComponent<AgentSystem>();
  const int half = int(st.range(0)) / 2;
  const int cols = half <= 15 ? 5 : 10;
  std::vector<NavAgent*> a, b;
  for (int i = 0; i < half; ++i) {
    float x = float(i % cols) * 1.6f, z = float(i / cols) * 1.6f;
    a.push_back(Agent({x, 0, -6 - z}, 1.5f));
    b.push_back(Agent({x, 0, 6 + z}, 1.5f));
  }
  for (int i = 0; i < half; ++i) {
    a[std::size_t(i)]->GetComponent<FollowTarget>()->SetTarget(b[std::size_t(i)]->transform());
    b[std::size_t(i)]->GetComponent<FollowTarget>()->SetTarget(a[std::size_t(i)]->transform());
  }
  NavigationSystem& nav = w.GetSystem<NavigationSystem>();
  for (int i = 0; i < 240; ++i) nav.Step(1.0f / 60);  // they have met and press on each other
  for (auto _ : st) nav.Step(1.0f / 60);
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_NavigationBattle)->Arg(30)->Arg(300);

void BM_NavigationMarch(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  GameObject::Create("agentSystem")->AddComponent<AgentSystem>();
  GameObject* target = GameObject::Create("Target");
  target->transform()->SetPosition({0, 0, 1e6f});
  const int n = int(st.range(0));
  for (int i = 0; i < n; ++i)
    Agent({float(i % 15) * 1.1f, 0, float(i / 15) * 1.1f}, 3)
        ->GetComponent<FollowTarget>()
        ->SetTarget(target->transform());
  NavigationSystem& nav = w.GetSystem<NavigationSystem>();
  for (auto _ : st) nav.Step(1.0f / 60);
  st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_NavigationMarch)->Arg(30)->Arg(300);

}  // namespace
