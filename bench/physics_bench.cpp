// Physics costs: a sphere overlap among 1,000 colliders, ray casts, and one
// fixed step of a 300-soldier crowd running over a road of 200 colliders.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/world.h"

using namespace cf;

namespace {

// What a soldier's state machine costs at least: a virtual call per contact.
struct ContactCounter : Component {
  int n = 0;
  void OnTriggerEnter(Collider*) override { ++n; }
  void OnCollisionEnter(const Collision&) override { ++n; }
  void OnCollisionStay(const Collision&) override { ++n; }
};

CapsuleCollider* Soldier(Vec3 pos, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create("Soldier", parent);
  go->tag = "Soldier";
  if (parent)
    go->transform()->SetLocalPosition(pos);
  else
    go->transform()->SetPosition(pos);
  auto* c = go->AddComponent<CapsuleCollider>();
  c->SetRadius(0.18f);
  c->SetHeight(0.9f);
  c->SetCenter({0, 0.45f, 0});
  return c;
}

// A crowd of `n` soldiers on the 0.42 lattice, plus a road floor under it.
void BuildCrowd(int n) {
  int side = 1;
  while (side * side < n) ++side;
  for (int i = 0; i < n; ++i) Soldier({(i % side) * 0.42f, 0, (i / side) * 0.42f});
  GameObject* floor = GameObject::Create("Road");
  floor->transform()->SetPosition({side * 0.21f, -0.5f, side * 0.21f});
  floor->AddComponent<BoxCollider>()->SetSize({side * 0.42f + 4, 1, side * 0.42f + 4});
}

void BM_OverlapSphereAmong1000(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  BuildCrowd(999);
  Random::InitState(3);
  std::vector<Vec3> points;
  for (int i = 0; i < 256; ++i) points.push_back({Random::Range(0.0f, 13.0f), 0.42f, Random::Range(0.0f, 13.0f)});
  Collider* out[32];
  std::size_t k = 0, found = 0;
  for (auto _ : st) {
    found += std::size_t(Physics::OverlapSphereNonAlloc(points[k++ & 255], 0.37f, out));
    benchmark::DoNotOptimize(out);
  }
  st.counters["found/query"] = double(found) / double(st.iterations());
}
BENCHMARK(BM_OverlapSphereAmong1000);

void BM_OverlapSphereAmong1000Vector(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  BuildCrowd(999);
  Random::InitState(3);
  std::vector<Vec3> points;
  for (int i = 0; i < 256; ++i) points.push_back({Random::Range(0.0f, 13.0f), 0.42f, Random::Range(0.0f, 13.0f)});
  std::size_t k = 0;
  for (auto _ : st) benchmark::DoNotOptimize(Physics::OverlapSphere(points[k++ & 255], 0.37f));
}
BENCHMARK(BM_OverlapSphereAmong1000Vector);

// A board pick: straight down through the crowd onto the floor layer.
void BM_RaycastDownAmong1000(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  BuildCrowd(999);
  Random::InitState(5);
  std::vector<Ray> rays;
  for (int i = 0; i < 256; ++i) {
    Vec3 target{Random::Range(0.0f, 13.0f), 0, Random::Range(0.0f, 13.0f)};
    Vec3 eye{6.5f, 9, -6};
    rays.push_back({eye, (target - eye).Normalized()});
  }
  RaycastHit hit;
  std::size_t k = 0, hits = 0;
  for (auto _ : st) hits += Physics::Raycast(rays[k++ & 255], hit, 100) ? 1 : 0;
  st.counters["hit rate"] = double(hits) / double(st.iterations());
}
BENCHMARK(BM_RaycastDownAmong1000);

// A long flat ray across the whole crowd, missing everything but the far side.
void BM_RaycastAcrossAmong1000(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  BuildCrowd(999);
  RaycastHit hit;
  Ray ray{{-20, 1.2f, 6.3f}, {1, 0, 0}};  // above the soldiers' heads, below nothing
  for (auto _ : st) benchmark::DoNotOptimize(Physics::Raycast(ray, hit));
}
BENCHMARK(BM_RaycastAcrossAmong1000);

// One fixed step: 300 soldiers with bodies (gravity, rotation frozen) under a
// container the path motion moves, on a road of 20 floor segments and 180
// gates, traps and walls.
void BM_FixedStep300SoldiersAmong200Road(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  Random::InitState(9);
  GameObject* road = GameObject::Create("Road");
  for (int i = 0; i < 20; ++i) {
    GameObject* seg = GameObject::Create("Segment", road->transform());
    seg->transform()->SetPosition({0, -0.5f, i * 10.0f + 5});
    seg->AddComponent<BoxCollider>()->SetSize({8, 1, 10});
  }
  for (int i = 0; i < 180; ++i) {
    GameObject* o = GameObject::Create("Hazard", road->transform());
    o->transform()->SetPosition({Random::Range(-3.5f, 3.5f), 0.5f, Random::Range(10.0f, 200.0f)});
    auto* b = o->AddComponent<BoxCollider>();
    b->SetSize({Random::Range(0.5f, 2.0f), 1, 0.4f});
    b->isTrigger = i % 3 != 0;  // gates and traps are triggers, every third a solid obstacle
  }
  GameObject* player = GameObject::Create("Player");
  GameObject* army = GameObject::Create("containerArmy", player->transform());
  for (int i = 0; i < 300; ++i) {
    CapsuleCollider* c = Soldier({(i % 17 - 8) * 0.42f, 0.02f, (i / 17) * 0.42f}, army->transform());
    auto* rb = c->gameObject()->AddComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    c->gameObject()->AddComponent<ContactCounter>();
  }
  PhysicsSystem& ps = w.GetSystem<PhysicsSystem>();
  for (int i = 0; i < 10; ++i) ps.Simulate(Time::kFixedDeltaTime);  // settle on the road
  float z = 0;
  for (auto _ : st) {
    z += 0.06f;  // 3 units per second
    if (z > 180) z = 0;
    player->transform()->SetPosition({0, 0, z});
    ps.Simulate(Time::kFixedDeltaTime);
  }
  st.counters["colliders"] = double(ps.colliderCount());
}
BENCHMARK(BM_FixedStep300SoldiersAmong200Road);

}  // namespace
