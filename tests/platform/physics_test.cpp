#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/device.h"
#include "platform/physics_geometry.h"
#include "platform/random.h"
#include "test_support.h"

namespace cf {
namespace {

// Writes every contact it hears about into a shared trace as
// "<own object>:<event>:<other object>".
std::vector<std::string>* g_trace = nullptr;

class ContactRecorder : public Component {
 public:
  void OnTriggerEnter(Collider* other) override { Note("trigger-enter", other->gameObject()->name); }
  void OnTriggerExit(Collider* other) override { Note("trigger-exit", other->gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override { Note("collision-enter", c.gameObject()->name); }
  void OnCollisionStay(const Collision& c) override { Note("collision-stay", c.gameObject()->name); }
  void OnCollisionExit(const Collision& c) override { Note("collision-exit", c.gameObject()->name); }

 private:
  void Note(const char* what, const std::string& other) {
    if (g_trace) g_trace->push_back(gameObject()->name + ":" + what + ":" + other);
  }
};

// Switches a collider off the first time anything enters it (a gate).
class OffOnFirstEntry : public Component {
 public:
  Collider* gate = nullptr;
  int entries = 0;
  void OnTriggerEnter(Collider*) override {
    ++entries;
    gate->SetEnabled(false);
  }
};

class PhysicsTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    g_trace = &trace;
  }
  void TearDown() override {
    WorldTest::TearDown();
    g_trace = nullptr;
  }

  GameObject* Obj(const std::string& name, Vec3 pos, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->layer = layer;
    return go;
  }
  SphereCollider* Sphere(const std::string& name, Vec3 pos, float r, int layer = 0) {
    auto* c = Obj(name, pos, layer)->AddComponent<SphereCollider>();
    c->SetRadius(r);
    return c;
  }
  BoxCollider* Box(const std::string& name, Vec3 pos, Vec3 size, float yaw = 0, int layer = 0) {
    GameObject* go = Obj(name, pos, layer);
    go->transform()->SetEulerAngles({0, yaw, 0});
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    return c;
  }
  CapsuleCollider* Capsule(const std::string& name, Vec3 pos, float r, float h, int layer = 0) {
    auto* c = Obj(name, pos, layer)->AddComponent<CapsuleCollider>();
    c->SetRadius(r);
    c->SetHeight(h);
    return c;
  }
  Rigidbody* Body(Collider* c, bool kinematic = false, bool gravity = false) {
    auto* rb = c->gameObject()->AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    rb->useGravity = gravity;
    return rb;
  }
  void Record(Collider* c) { c->gameObject()->AddComponent<ContactRecorder>(); }
  PhysicsSystem& physics() { return world->GetSystem<PhysicsSystem>(); }
  // Fixed steps only, no frame around them.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) physics().Simulate(Time::kFixedDeltaTime);
  }

  std::vector<std::string> trace;
};

// ----- queries ---------------------------------------------------------------

enum class Kind { Sphere, Box, Capsule };

struct OverlapCase {
  const char* name;
  Kind kind;
  Vec3 point;
  float radius;
  bool hit;
};

class QueryTest : public PhysicsTest {
 public:
  // A sphere (r 0.5), a box (2 x 1 x 2) turned 45 degrees, an upright capsule
  // (r 0.3, height 2), each at the origin on layer 9.
  Collider* Target(Kind k) {
    switch (k) {
      case Kind::Sphere:
        return Sphere("sphere", {}, 0.5f, 9);
      case Kind::Box:
        return Box("box", {}, {2, 1, 2}, 45, 9);
      case Kind::Capsule:
        return Capsule("capsule", {}, 0.3f, 2, 9);
    }
    return nullptr;
  }
};

TEST_F(QueryTest, SphereOverlapHitsAndMissesEachColliderKind) {
  const OverlapCase cases[] = {
      {"sphere touched", Kind::Sphere, {0.7f, 0, 0}, 0.25f, true},
      {"sphere missed", Kind::Sphere, {0.8f, 0, 0}, 0.25f, false},
      {"query inside sphere", Kind::Sphere, {0.1f, 0, 0}, 0.01f, true},
      // The box is turned: its corner reaches x = 1.41, its faces stop at 1 along the diagonals.
      {"turned box corner", Kind::Box, {1.35f, 0, 0}, 0.05f, true},
      {"turned box face", Kind::Box, {0.8f, 0, 0.8f}, 0.05f, false},
      {"inside turned box", Kind::Box, {0.3f, 0.2f, 0}, 0.01f, true},
      {"above the box", Kind::Box, {0, 0.7f, 0}, 0.1f, false},
      {"capsule side", Kind::Capsule, {0.45f, 0.5f, 0}, 0.2f, true},
      {"capsule cap", Kind::Capsule, {0, 1.15f, 0}, 0.2f, true},
      {"past the cap", Kind::Capsule, {0, 1.25f, 0}, 0.2f, false},
      {"beside the cap corner", Kind::Capsule, {0.3f, 1.0f, 0}, 0.05f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collider* target = Target(c.kind);
    EXPECT_EQ(Physics::CheckSphere(c.point, c.radius, 1u << 9), c.hit);
    // The same query through a mask without layer 9 sees nothing.
    EXPECT_FALSE(Physics::CheckSphere(c.point, c.radius, 1u << 0));
    Destroy(target->gameObject());
    Step();
  }
}

struct RayCase {
  const char* name;
  Kind kind;
  Vec3 origin;
  Vec3 dir;
  float maxDistance;
  bool hit;
  float distance;
  Vec3 normal;
};

TEST_F(QueryTest, RayCastHitsAndMissesEachColliderKind) {
  const float kDiag = std::sqrt(2.0f);  // the turned box's corner along x
  const RayCase cases[] = {
      {"sphere front", Kind::Sphere, {0, 0, -5}, {0, 0, 1}, 100, true, 4.5f, {0, 0, -1}},
      {"sphere too far", Kind::Sphere, {0, 0, -5}, {0, 0, 1}, 4.4f, false, 0, {}},
      {"sphere passed by", Kind::Sphere, {0.6f, 0, -5}, {0, 0, 1}, 100, false, 0, {}},
      {"from inside the sphere", Kind::Sphere, {0, 0, 0}, {0, 0, 1}, 100, false, 0, {}},
      {"box top", Kind::Box, {0, 5, 0}, {0, -1, 0}, 100, true, 4.5f, {0, 1, 0}},
      {"turned box face", Kind::Box, {-5, 0, 0.2f}, {1, 0, 0}, 100, true, 5 - (kDiag - 0.2f), {-0.7071f, 0, 0.7071f}},
      {"beside the turned box", Kind::Box, {-5, 0, 1.5f}, {1, 0, 0}, 100, false, 0, {}},
      {"from inside the box", Kind::Box, {0, 0, 0}, {1, 0, 0}, 100, false, 0, {}},
      {"capsule side", Kind::Capsule, {-5, 0.5f, 0}, {1, 0, 0}, 100, true, 4.7f, {-1, 0, 0}},
      {"capsule cap", Kind::Capsule, {0, 5, 0}, {0, -1, 0}, 100, true, 4.0f, {0, 1, 0}},
      {"over the capsule", Kind::Capsule, {-5, 1.1f, 0}, {1, 0, 0}, 100, false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collider* target = Target(c.kind);
    RaycastHit hit;
    Ray ray{c.origin, c.dir};
    ASSERT_EQ(Physics::Raycast(ray, hit, c.maxDistance, 1u << 9), c.hit);
    if (c.hit) {
      EXPECT_EQ(hit.collider.get(), target);
      EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
      EXPECT_TRUE(ApproxEqual(hit.normal, c.normal, 2e-3f));
      EXPECT_TRUE(ApproxEqual(hit.point, c.origin + c.dir * c.distance, 1e-3f));
      EXPECT_FALSE(Physics::Raycast(ray, c.maxDistance, Physics::kAllLayers & ~(1u << 9)));
    }
    Destroy(target->gameObject());
    Step();
  }
}

TEST_F(PhysicsTest, OneHitBufferKeepsTheClosestHitWhateverTheRegistrationOrder) {
  Sphere("far", {0, 0, 9}, 0.5f);
  Sphere("middle", {0, 0, 6}, 0.5f);
  Sphere("near", {0, 0, 3}, 0.5f);
  RaycastHit one[1];
  ASSERT_EQ(Physics::RaycastNonAlloc({{0, 0, 0}, {0, 0, 1}}, one), 1);
  EXPECT_EQ(one[0].gameObject()->name, "near");
  RaycastHit three[3];
  ASSERT_EQ(Physics::RaycastNonAlloc({{0, 0, 0}, {0, 0, 1}}, three), 3);
  EXPECT_EQ(three[1].gameObject()->name, "middle");
  EXPECT_EQ(three[2].gameObject()->name, "far");
}

TEST_F(PhysicsTest, TriggersAnswerQueriesUnlessTheCallOrTheSettingIgnoresThem) {
  Sphere("zone", {}, 1, 0)->isTrigger = true;
  EXPECT_TRUE(Physics::CheckSphere({}, 0.1f));
  EXPECT_FALSE(Physics::CheckSphere({}, 0.1f, Physics::kAllLayers, QueryTriggers::Ignore));
  Physics::SetQueriesHitTriggers(false);
  EXPECT_FALSE(Physics::Raycast({{0, 0, -5}, {0, 0, 1}}));
  EXPECT_TRUE(Physics::Raycast({{0, 0, -5}, {0, 0, 1}}, 100, Physics::kAllLayers, QueryTriggers::Collide));
}

TEST_F(PhysicsTest, ScreenPointRayWithALayerMaskPicksTheSoldierOrTheFloorBehindIt) {
  Layers::SetName(8, "SoldierRaycastArena");
  Box("floor", {0, -0.5f, 0}, {20, 1, 20}, 0, 9);
  Sphere("soldier", {1, 0.5f, 1}, 0.4f, 8);
  GameObject* camGo = Obj("cam", {0, 10, -8});
  camGo->transform()->LookAt({0, 0, 0});
  auto* cam = camGo->AddComponent<Camera>();
  Vec3 screen = cam->WorldToScreenPoint({1, 0.5f, 1});
  Ray ray = cam->ScreenPointToRay({screen.x, screen.y});

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Layers::GetMask({"SoldierRaycastArena"})));
  EXPECT_EQ(hit.gameObject()->name, "soldier");
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, 1u << 9));
  EXPECT_EQ(hit.gameObject()->name, "floor");
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
  // The floor point lies on the line from the camera through the soldier's centre.
  Vec3 toSoldier = (Vec3{1, 0.5f, 1} - camGo->transform()->position()).Normalized();
  Vec3 toFloor = (hit.point - camGo->transform()->position()).Normalized();
  EXPECT_TRUE(ApproxEqual(toSoldier, toFloor, 1e-3f));
}

TEST_F(PhysicsTest, QueriesSeeTheSceneAsItIsNowNotAsOfTheLastStep) {
  Step();
  SphereCollider* s = Sphere("fresh", {5, 0, 5}, 0.5f);
  EXPECT_EQ(Physics::OverlapSphere({5, 0, 5}, 0.1f).size(), 1u);  // created this frame
  s->transform()->SetPosition({-30, 0, 40});                      // moved, no step between
  EXPECT_TRUE(Physics::OverlapSphere({5, 0, 5}, 0.1f).empty());
  EXPECT_EQ(Physics::OverlapSphere({-30, 0, 40}, 0.1f).size(), 1u);
  s->SetRadius(3);  // a bigger shape reaches farther at once
  EXPECT_EQ(Physics::OverlapSphere({-27.5f, 0, 40}, 0.1f).size(), 1u);
  s->gameObject()->SetActive(false);
  EXPECT_TRUE(Physics::OverlapSphere({-30, 0, 40}, 0.1f).empty());
  s->gameObject()->SetActive(true);
  s->SetEnabled(false);
  EXPECT_TRUE(Physics::OverlapSphere({-30, 0, 40}, 0.1f).empty());
  s->SetEnabled(true);
  EXPECT_EQ(Physics::OverlapSphere({-30, 0, 40}, 0.1f).size(), 1u);
  Destroy(s->gameObject());
  Step();
  EXPECT_TRUE(Physics::OverlapSphere({-30, 0, 40}, 0.1f).empty());
}

TEST_F(PhysicsTest, OverlapReturnsEveryColliderInRegistrationOrder) {
  Sphere("a", {0.5f, 0, 0}, 0.3f);
  Box("road", {0, -0.5f, 0}, {6, 1, 400});  // far wider than a grid cell
  Capsule("b", {-0.5f, 0, 0}, 0.3f, 1);
  Sphere("away", {5, 0, 0}, 0.3f);
  auto found = Physics::OverlapSphere({}, 1);
  std::vector<std::string> names;
  for (Collider* c : found) names.push_back(c->gameObject()->name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "road", "b"}));
  Collider* two[2];
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({}, 1, two), 2);
  EXPECT_EQ(two[1]->gameObject()->name, "road");
}

// The grid must answer exactly what testing every collider would answer.
TEST_F(PhysicsTest, GridQueriesAgreeWithTestingEveryCollider) {
  Random::InitState(7);
  std::vector<Collider*> all;
  for (int i = 0; i < 300; ++i) {
    Vec3 p{Random::Range(-40.0f, 40.0f), Random::Range(-2.0f, 2.0f), Random::Range(-40.0f, 40.0f)};
    float yaw = Random::Range(0.0f, 360.0f);
    switch (i % 4) {
      case 0:
        all.push_back(Sphere("s", p, Random::Range(0.1f, 1.5f)));
        break;
      case 1:
        all.push_back(Box("b", p, {Random::Range(0.2f, 3.0f), 1, Random::Range(0.2f, 3.0f)}, yaw));
        break;
      case 2:
        all.push_back(Capsule("c", p, Random::Range(0.1f, 0.6f), Random::Range(0.5f, 3.0f)));
        break;
      default:
        all.push_back(Box("long", p, {1, 1, Random::Range(20.0f, 200.0f)}, yaw));
        break;
    }
  }
  for (float cell : {2.0f, 0.7f, 9.0f}) {
    physics().SetCellSize(cell);
    for (int q = 0; q < 200; ++q) {
      Vec3 c{Random::Range(-45.0f, 45.0f), Random::Range(-3.0f, 3.0f), Random::Range(-45.0f, 45.0f)};
      float r = Random::Range(0.05f, 4.0f);
      std::vector<Collider*> expect;
      WorldShape ball = geom::MakeSphere(c, r);
      for (Collider* col : all)
        if (geom::Overlap(ball, col->ComputeWorldShape(), nullptr)) expect.push_back(col);
      ASSERT_EQ(Physics::OverlapSphere(c, r), expect) << "cell " << cell << " query " << q;
      ASSERT_EQ(Physics::CheckSphere(c, r), !expect.empty()) << "cell " << cell << " query " << q;

      Vec3 o{Random::Range(-60.0f, 60.0f), Random::Range(-5.0f, 5.0f), Random::Range(-60.0f, 60.0f)};
      Vec3 d = Vec3{Random::Range(-1.0f, 1.0f), Random::Range(-0.3f, 0.3f), Random::Range(-1.0f, 1.0f)}.Normalized();
      float best = Physics::kInfinity;
      for (Collider* col : all) {
        float dist;
        Vec3 n;
        if (geom::RayCast({o, d}, col->ComputeWorldShape(), 1e30f, dist, n)) best = std::min(best, dist);
      }
      RaycastHit hit;
      bool got = Physics::Raycast({o, d}, hit);
      ASSERT_EQ(got, std::isfinite(best)) << "cell " << cell << " ray " << q;
      if (got) {
        ASSERT_NEAR(hit.distance, best, 1e-4f);
      }
    }
  }
}

// A collider whose edge lies a hair below a cell boundary, met by a query
// from the cell before: where a cell size is no power of two, single and
// double precision can put that edge in different cells, and a collider
// filed by one rounding and looked for by the other is never found.
TEST_F(PhysicsTest, QueriesFindCollidersWhoseEdgeSitsJustBelowACellBoundary) {
  int disagreeing = 0;
  for (float cell : {0.7f, 0.3f, 1.1f}) {
    physics().SetCellSize(cell);
    for (int k = 1; k < 400; ++k) {
      const float edge = std::nextafter(float(double(k) * cell), 0.0f);
      if (std::floor(edge / cell) == std::floor(double(edge) / cell)) continue;
      const float r = 0.25f, at = edge + r;
      if (at - r != edge) continue;
      ++disagreeing;
      SphereCollider* s = Sphere("edge", {at, 0, 0}, r);
      const WorldShape shape = s->ComputeWorldShape();
      for (int nudge = 0; nudge < 4; ++nudge) {
        float q = edge - 0.5f;
        for (int i = 0; i < nudge; ++i) q = std::nextafter(q, 1.0f);
        const bool expect = geom::Overlap(geom::MakeSphere({q, 0, 0}, 0.5f), shape, nullptr);
        ASSERT_EQ(Physics::CheckSphere({q, 0, 0}, 0.5f), expect) << "cell " << cell << " edge " << edge;
        ASSERT_EQ(Physics::OverlapSphere({q, 0, 0}, 0.5f).size(), expect ? 1u : 0u);
      }
      s->gameObject()->SetActive(false);
    }
  }
  ASSERT_GT(disagreeing, 0) << "no edge where the two roundings differ: the case is not exercised";
}

// What an overlap query must answer, worked out collider by collider, and
// the query's own answer, both sorted so the two compare as sets.
template <class Colliders, class Live>
std::vector<Collider*> BruteOverlapSphere(Vec3 at, float r, const Colliders& cols, Live live) {
  WorldShape ball = geom::MakeSphere(at, r);
  std::vector<Collider*> expect;
  for (Collider* c : cols)
    if (live(c) && geom::Overlap(ball, c->ComputeWorldShape(), nullptr)) expect.push_back(c);
  std::sort(expect.begin(), expect.end());
  return expect;
}

std::vector<Collider*> SortedOverlapSphere(Vec3 at, float r) {
  std::vector<Collider*> got = Physics::OverlapSphere(at, r);
  std::sort(got.begin(), got.end());
  return got;
}

// A crowd packed into a few cells that keeps moving, leaving and coming
// back: each collider that leaves a cell hands its place to another entry,
// and a slip in that bookkeeping loses a neighbour or keeps a ghost.
TEST_F(PhysicsTest, GridQueriesStayRightWhileACrowdMovesAndLeavesItsCells) {
  Random::InitState(11);
  std::vector<Collider*> all;
  auto spot = [] { return Vec3{Random::Range(-3.0f, 3.0f), 0, Random::Range(-3.0f, 3.0f)}; };
  for (int i = 0; i < 120; ++i) {
    if (i % 5 == 4)
      all.push_back(Box("wide", spot(), {Random::Range(1.0f, 5.0f), 1, Random::Range(1.0f, 5.0f)}));
    else
      all.push_back(Capsule("unit", spot(), 0.3f, 1.8f));
  }
  for (int round = 0; round < 40; ++round) {
    for (Collider* c : all) {
      int roll = Random::Range(0, 10);
      if (roll < 3) c->transform()->SetPosition(spot());
      if (roll == 3) c->SetEnabled(!c->enabled());
    }
    for (int q = 0; q < 8; ++q) {
      Vec3 at{Random::Range(-4.0f, 4.0f), 0, Random::Range(-4.0f, 4.0f)};
      float r = Random::Range(0.2f, 2.5f);
      ASSERT_EQ(SortedOverlapSphere(at, r), BruteOverlapSphere(at, r, all, [](Collider* c) { return c->enabled(); }))
          << "round " << round << " query " << q;
    }
  }
}

// What a collider should answer, worked out from the objects alone: the
// nearest live body up its parents, and whether it is in play at all.
Rigidbody* NearestLiveBody(const Collider* c) {
  for (const Transform* t = c->transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->live()) return rb;
  return nullptr;
}

// Every collider a query finds answers its body as the objects stand now.
// Hung on random nodes, it looks while their tree is being switched off,
// between one node's components going dark and the next one's.
class BodyProbe : public Component {
 public:
  int* looks = nullptr;  // cleared before the world's teardown
  void OnDisable() override {
    if (!looks) return;
    ++*looks;
    for (Collider* c : Physics::OverlapSphere(transform()->position(), 6.0f))
      ASSERT_EQ(c->attachedRigidbody(), NearestLiveBody(c)) << c->gameObject()->name;
  }
};
void StopProbes(World& w) {
  for (const auto& o : w.objects())
    if (auto* p = o->GetComponent<BodyProbe>()) p->looks = nullptr;
}

// A forest of colliders under nodes that carry bodies, shaken at random:
// moves, turns, reparents, bodies and colliders switched, trees switched
// off and on (with probes looking round while they go dark), shapes resized,
// fixed steps. Queries must match testing every collider by hand, and each
// found collider must name the body the hierarchy gives it now. (Debug
// builds also check, at every sync, that no moved collider was missed.)
TEST_F(PhysicsTest, QueriesAndBodiesFollowEveryKindOfChangeInAHierarchy) {
  Random::InitState(23);
  int looks = 0;
  std::vector<GameObject*> nodes;
  std::vector<SphereCollider*> cols;
  std::vector<Rigidbody*> bodies;
  auto spot = [] { return Vec3{Random::Range(-4.0f, 4.0f), Random::Range(-1.0f, 1.0f), Random::Range(-4.0f, 4.0f)}; };
  for (int i = 0; i < 60; ++i) {
    Transform* parent =
        i > 0 && Random::Range(0, 3) > 0 ? nodes[std::size_t(Random::Range(0, i))]->transform() : nullptr;
    GameObject* g = GameObject::Create("n" + std::to_string(i), parent);
    g->transform()->SetPosition(spot());
    nodes.push_back(g);
    if (i % 4 == 0) {
      auto* rb = g->AddComponent<Rigidbody>();
      rb->useGravity = false;
      rb->isKinematic = i % 8 == 0;
      rb->velocity = {Random::Range(-1.0f, 1.0f), 0, Random::Range(-1.0f, 1.0f)};
      bodies.push_back(rb);
    }
    if (i % 3 != 2) {
      auto* c = g->AddComponent<SphereCollider>();
      c->SetRadius(Random::Range(0.2f, 1.2f));
      c->isTrigger = i % 5 == 0;
      cols.push_back(c);
    }
    if (i % 7 == 3) g->AddComponent<BodyProbe>()->looks = &looks;
  }
  auto any = [](auto& v) { return v[std::size_t(Random::Range(0, int(v.size())))]; };
  for (int round = 0; round < 600; ++round) {
    switch (Random::Range(0, 9)) {
      case 0:
        any(nodes)->transform()->SetPosition(spot());
        break;
      case 1:
        any(nodes)->transform()->SetLocalEulerAngles({0, Random::Range(0.0f, 360.0f), 0});
        break;
      case 2: {
        GameObject* g = any(nodes);
        g->transform()->SetParent(Random::Range(0, 4) == 0 ? nullptr : any(nodes)->transform(), true);
        break;
      }
      case 3: {
        GameObject* g = any(nodes);
        g->SetActive(!g->activeSelf());
        break;
      }
      case 4: {
        Rigidbody* rb = any(bodies);
        rb->SetEnabled(!rb->enabled());
        break;
      }
      case 5: {
        SphereCollider* c = any(cols);
        c->SetEnabled(!c->enabled());
        break;
      }
      case 6:
        any(cols)->SetRadius(Random::Range(0.2f, 1.2f));
        break;
      case 7:
        any(nodes)->transform()->SetLocalScale(Vec3::One() * Random::Range(0.5f, 2.0f));
        break;
      default:
        Steps(1);
        break;
    }
    Vec3 at = spot();
    float r = Random::Range(0.5f, 3.0f);
    const std::vector<Collider*> got = SortedOverlapSphere(at, r);
    ASSERT_EQ(got, BruteOverlapSphere(at, r, cols, [](Collider* c) { return c->isActiveAndEnabled(); }))
        << "round " << round;
    ASSERT_EQ(Physics::CheckSphere(at, r), !got.empty()) << "round " << round;
    ASSERT_EQ(physics().colliderCount(),
              std::size_t(std::count_if(cols.begin(), cols.end(), [](Collider* c) { return c->isActiveAndEnabled(); })))
        << "round " << round;
    for (Collider* c : got) ASSERT_EQ(c->attachedRigidbody(), NearestLiveBody(c)) << "round " << round;
  }
  EXPECT_GE(looks, 10);  // the probes did look from inside deactivations
  StopProbes(*world);
}

// A body leaving its tree tells the colliders below, whichever way it goes:
// its own object switched off, its component switched off with the tree
// still up, or the tree switched off by an ancestor while a probe in it
// asks mid-way.
TEST_F(PhysicsTest, CollidersBelowABodyFindTheNextBodyUpWhenItGoes) {
  GameObject* outer = GameObject::Create("outer");
  Rigidbody* outerBody = outer->AddComponent<Rigidbody>();
  outerBody->isKinematic = true;
  GameObject* inner = GameObject::Create("inner", outer->transform());
  Rigidbody* innerBody = inner->AddComponent<Rigidbody>();
  innerBody->isKinematic = true;
  int looks = 0;
  inner->AddComponent<BodyProbe>()->looks = &looks;  // after the body: it looks once the body went
  GameObject* limb = GameObject::Create("limb", inner->transform());
  auto* limbCol = limb->AddComponent<SphereCollider>();
  ASSERT_EQ(limbCol->attachedRigidbody(), innerBody);

  innerBody->SetEnabled(false);
  EXPECT_EQ(limbCol->attachedRigidbody(), outerBody);
  innerBody->SetEnabled(true);
  EXPECT_EQ(limbCol->attachedRigidbody(), innerBody);

  // Off with the tree: the probe's look ran while the limb was still in play.
  inner->SetActive(false);
  EXPECT_EQ(looks, 1);
  EXPECT_FALSE(limbCol->registered());
  EXPECT_TRUE(Physics::OverlapSphere({}, 1).empty());
  inner->SetActive(true);
  EXPECT_EQ(limbCol->attachedRigidbody(), innerBody);

  // Moved out from under its body to the outer one, then to no body at all.
  limb->transform()->SetParent(outer->transform(), true);
  EXPECT_EQ(limbCol->attachedRigidbody(), outerBody);
  limb->transform()->SetParent(nullptr, true);
  EXPECT_EQ(limbCol->attachedRigidbody(), nullptr);
  StopProbes(*world);
}

// Switched off after its destruction was asked for, in the same frame: it
// leaves the queries at once, as any switched-off object does, and its
// collider is not left behind in the system when the object is freed.
TEST_F(PhysicsTest, AnObjectDestroyedThenSwitchedOffLeavesTheQueriesAtOnce) {
  SphereCollider* doomed = Sphere("doomed", {}, 0.5f);
  Body(doomed, true);
  SphereCollider* child = Sphere("child", {}, 0.5f);
  child->transform()->SetParent(doomed->transform(), true);
  Sphere("stays", {0.2f, 0, 0}, 0.5f);
  Destroy(doomed->gameObject());
  doomed->gameObject()->SetActive(false);
  std::vector<std::string> names;
  for (Collider* c : Physics::OverlapSphere({}, 1)) names.push_back(c->gameObject()->name);
  EXPECT_EQ(names, std::vector<std::string>{"stays"});
  EXPECT_EQ(physics().bodyCount(), 0u);
  Step(2);
  EXPECT_EQ(physics().colliderCount(), 1u);
  EXPECT_EQ(Physics::OverlapSphere({}, 1).size(), 1u);
}

TEST_F(PhysicsTest, BadQueriesAndSizesLogAndFallBack) {
  SphereCollider* s = Sphere("s", {}, 0.5f);
  s->SetRadius(-1);
  EXPECT_FLOAT_EQ(s->radius(), 0.5f);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "SphereCollider.radius"));
  CapsuleCollider* c = Capsule("c", {3, 0, 0}, 0.2f, 1);
  c->SetDirection(3);
  EXPECT_EQ(c->direction(), 1);
  EXPECT_FALSE(Physics::Raycast({{0, 0, -5}, {0, 0, 0}}));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Physics.Raycast"));
  EXPECT_TRUE(Physics::OverlapSphere({NAN, 0, 0}, 1).empty());
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Physics.OverlapSphere"));
  // A collider whose transform went non-finite is simply never found.
  s->transform()->SetPosition({NAN, 0, 0});
  EXPECT_TRUE(Physics::OverlapSphere({}, 1).empty());
}

// ----- contacts --------------------------------------------------------------

struct PairRule {
  const char* name;
  int moverBody;  // 0 none, 1 dynamic, 2 kinematic
  int otherBody;
  bool moverTrigger;
  bool otherTrigger;
  const char* expect;  // first event the mover hears, or "" for none
};

TEST_F(PhysicsTest, WhichPairsReport) {
  const PairRule rules[] = {
      {"static trigger, static solid", 0, 0, true, false, ""},
      {"dynamic into static trigger", 1, 0, false, true, "mover:trigger-enter:other"},
      {"kinematic into static trigger", 2, 0, false, true, "mover:trigger-enter:other"},
      {"dynamic trigger into static solid", 1, 0, true, false, "mover:trigger-enter:other"},
      {"dynamic into static solid", 1, 0, false, false, "mover:collision-enter:other"},
      {"kinematic into static solid", 2, 0, false, false, ""},
      {"kinematic into kinematic", 2, 2, false, false, ""},
      {"kinematic into kinematic trigger", 2, 2, false, true, "mover:trigger-enter:other"},
      {"kinematic trigger into kinematic", 2, 2, true, false, "mover:trigger-enter:other"},
      {"kinematic into dynamic", 2, 1, false, false, "mover:collision-enter:other"},
      {"dynamic into dynamic", 1, 1, false, false, "mover:collision-enter:other"},
  };
  for (const auto& r : rules) {
    SCOPED_TRACE(r.name);
    trace.clear();
    SphereCollider* mover = Sphere("mover", {-3, 0, 0}, 0.5f);
    SphereCollider* other = Sphere("other", {0, 0, 0}, 0.5f);
    mover->isTrigger = r.moverTrigger;
    other->isTrigger = r.otherTrigger;
    if (r.moverBody) Body(mover, r.moverBody == 2);
    if (r.otherBody) Body(other, r.otherBody == 2);
    Record(mover);
    Steps(1);
    mover->transform()->SetPosition({-0.8f, 0, 0});
    Steps(1);
    if (*r.expect) {
      ASSERT_FALSE(trace.empty());
      EXPECT_EQ(trace.front(), r.expect);
    } else {
      EXPECT_TRUE(trace.empty()) << trace.front();
    }
    Destroy(mover->gameObject());
    Destroy(other->gameObject());
    Step();
  }
}

TEST_F(PhysicsTest, TriggerEnterFiresOncePerEntry) {
  BoxCollider* gate = Box("gate", {0, 0, 0}, {4, 2, 0.5f});
  gate->isTrigger = true;
  CapsuleCollider* soldier = Capsule("soldier", {0, 0, -2}, 0.25f, 1);
  Body(soldier, true);
  Record(soldier);
  Record(gate);
  std::vector<std::string> entries;
  auto walkTo = [&](float z) {
    soldier->transform()->SetPosition({0, 0, z});
    Steps(3);
  };
  walkTo(-0.3f);  // inside
  walkTo(0.1f);   // still inside
  walkTo(2);      // out
  walkTo(0);      // in again
  EXPECT_EQ(trace, (std::vector<std::string>{"soldier:trigger-enter:gate", "gate:trigger-enter:soldier",  //
                                             "soldier:trigger-exit:gate", "gate:trigger-exit:soldier",    //
                                             "soldier:trigger-enter:gate", "gate:trigger-enter:soldier"}));
}

TEST_F(PhysicsTest, ABodyEnteringASoldierRaisesCollisionEnterThenStayThenExit) {
  CapsuleCollider* soldier = Capsule("soldier", {0, 0.5f, 0}, 0.3f, 1.2f);
  Body(soldier)->constraints = RigidbodyConstraints::FreezeAll;
  soldier->gameObject()->tag = "Soldier";
  Record(soldier);
  SphereCollider* runner = Sphere("runner", {-2, 0.5f, 0}, 0.3f);
  Rigidbody* rb = Body(runner);
  Record(runner);
  for (int i = 0; i < 15; ++i) {  // 1.5 units: reaches the soldier and keeps pressing on it
    rb->velocity = {5, 0, 0};
    Steps(1);
  }
  ASSERT_GE(trace.size(), 2u);
  // The soldier registered first, so its side hears first.
  EXPECT_EQ(trace[0], "soldier:collision-enter:runner");
  EXPECT_EQ(trace[1], "runner:collision-enter:soldier");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "runner:collision-enter:soldier"), 1);
  EXPECT_GT(std::count(trace.begin(), trace.end(), "soldier:collision-stay:runner"), 0);
  // The frozen soldier does not give way; the runner is held outside it.
  EXPECT_TRUE(ApproxEqual(soldier->transform()->position(), {0, 0.5f, 0}, 1e-5f));
  EXPECT_NEAR(runner->transform()->position().x, -0.6f, 1e-4f);
  trace.clear();
  rb->velocity = {-5, 0, 0};
  Steps(3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "soldier:collision-exit:runner"), 1);
}

TEST_F(PhysicsTest, CollisionTellsTheReceiverAboutTheOtherSide) {
  struct Probe : Component {
    Collision last;
    int n = 0;
    void OnCollisionEnter(const Collision& c) override {
      last = c;
      ++n;
    }
  };
  Box("ground", {0, -0.5f, 0}, {10, 1, 10});
  SphereCollider* ball = Sphere("ball", {0, 0.45f, 0}, 0.5f);
  Rigidbody* rb = Body(ball);
  rb->velocity = {0, -2, 0};
  auto* probe = ball->gameObject()->AddComponent<Probe>();
  Steps(1);
  ASSERT_EQ(probe->n, 1);
  EXPECT_EQ(probe->last.gameObject()->name, "ground");
  EXPECT_EQ(probe->last.rigidbody, nullptr);
  EXPECT_TRUE(ApproxEqual(probe->last.normal, {0, 1, 0}, 1e-4f));
  EXPECT_LT(probe->last.separation, 0);
  EXPECT_NEAR(probe->last.relativeVelocity.y, -2, 1e-4f);  // as it came in, before the push-out
}

TEST_F(PhysicsTest, EventsReachTheColliderObjectAndItsBodyObject) {
  GameObject* unit = Obj("unit", {0, 0, 0});
  unit->AddComponent<Rigidbody>()->useGravity = false;
  unit->AddComponent<ContactRecorder>();
  GameObject* hitbox = GameObject::Create("hitbox", unit->transform());
  hitbox->AddComponent<SphereCollider>()->SetRadius(0.5f);
  hitbox->AddComponent<ContactRecorder>();
  auto* muted = hitbox->AddComponent<ContactRecorder>();
  muted->SetEnabled(false);  // not live: hears nothing
  BoxCollider* trap = Box("trap", {0, 0, 0}, {1, 1, 1});
  trap->isTrigger = true;
  Steps(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"hitbox:trigger-enter:trap", "unit:trigger-enter:trap"}));
  EXPECT_EQ(hitbox->GetComponent<SphereCollider>()->attachedRigidbody(), unit->GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, ContactEventsGoOutInPhasesAndRegistrationOrder) {
  SphereCollider* z2 = Sphere("zone2", {0, 0, 0}, 1);
  z2->isTrigger = true;
  Sphere("wall", {0, 0, 0}, 1);
  SphereCollider* z1 = Sphere("zone1", {0, 0, 0}, 1);
  z1->isTrigger = true;
  SphereCollider* b = Sphere("b", {0, 0, 0}, 0.2f);
  Body(b)->constraints = RigidbodyConstraints::FreezeAll;
  SphereCollider* a = Sphere("a", {0, 0, 0}, 0.2f);
  Body(a)->constraints = RigidbodyConstraints::FreezeAll;
  Record(a);
  Record(b);
  Steps(1);
  // Trigger enters first (body b registered before a; zones by registration), then collisions;
  // a and b also touch each other: b (registered first) owns that pair.
  EXPECT_EQ(trace, (std::vector<std::string>{"b:trigger-enter:zone2", "b:trigger-enter:zone1",  //
                                             "a:trigger-enter:zone2", "a:trigger-enter:zone1",  //
                                             "b:collision-enter:wall", "b:collision-enter:a", "a:collision-enter:b",
                                             "a:collision-enter:wall"}));
}

// The contact trace of a step worked out pair by pair from the shapes alone:
// phase by phase, owners by registration, each owner's partners by
// registration, the owner's side hearing first. A packed crowd of every
// kind of collider, body and trigger (most entries in several cells, one
// collider long enough to sit outside the grid) is stepped under several cell
// sizes; between steps some move, switch trigger, kinematic or body, and
// some leave and come back, which ends their contacts silently and puts them
// at the end of the order.
TEST_F(PhysicsTest, ContactsMatchTestingEveryPairInRegistrationOrder) {
  Random::InitState(31);
  std::vector<Collider*> cols;
  std::vector<Rigidbody*> bodyOf;
  auto spot = [] { return Vec3{Random::Range(-4.0f, 4.0f), Random::Range(-0.5f, 0.5f), Random::Range(-4.0f, 4.0f)}; };
  for (int i = 0; i < 90; ++i) {
    const std::string name = "c" + std::to_string(i);
    Collider* c = nullptr;
    if (i == 45)
      c = Box(name, spot(), {0.5f, 1, 80}, 30);
    else if (i % 3 == 0)
      c = Sphere(name, spot(), Random::Range(0.2f, 1.0f));
    else if (i % 3 == 1)
      c = Capsule(name, spot(), 0.3f, 1.8f);
    else
      c = Box(name, spot(), {Random::Range(0.3f, 2.5f), 1, Random::Range(0.3f, 2.5f)}, Random::Range(0.0f, 90.0f));
    c->isTrigger = Random::Range(0, 4) == 0;
    const int kind = Random::Range(0, 3);  // static, kinematic, dynamic
    bodyOf.push_back(kind == 0 ? nullptr : Body(c, kind == 1));
    Record(c);
    cols.push_back(c);
  }

  struct Pair {
    Collider *owner, *other;
    uint32_t ownerSeq, otherSeq;
    bool trigger;
  };
  auto pairsNow = [&] {
    std::vector<Collider*> live;
    for (Collider* c : cols)
      if (c->registered()) live.push_back(c);
    std::sort(live.begin(), live.end(),
              [](Collider* a, Collider* b) { return a->registrationSeq() < b->registrationSeq(); });
    auto body = [&](Collider* c) -> Rigidbody* {
      Rigidbody* rb = bodyOf[std::size_t(std::find(cols.begin(), cols.end(), c) - cols.begin())];
      return rb && rb->enabled() ? rb : nullptr;
    };
    std::vector<Pair> out;
    for (Collider* a : live)
      for (Collider* b : live) {
        Rigidbody *ra = body(a), *rb = body(b);
        if (a == b || !ra || (rb && b->registrationSeq() < a->registrationSeq())) continue;  // b owns it
        const bool trigger = a->isTrigger || b->isTrigger;
        if (!trigger && ra->isKinematic && (!rb || rb->isKinematic)) continue;
        if (!geom::Overlap(a->ComputeWorldShape(), b->ComputeWorldShape(), nullptr)) continue;
        out.push_back({a, b, a->registrationSeq(), b->registrationSeq(), trigger});
      }
    return out;
  };

  std::vector<Pair> before;
  // Two steps on each grid: a new grid files everything afresh, and what a
  // step must get right is what changed since the last one.
  for (float cell : {2.0f, 2.0f, 2.0f, 0.7f, 0.7f, 3.0f, 3.0f}) {
    if (cell != physics().cellSize()) physics().SetCellSize(cell);
    const std::vector<Pair> now = pairsNow();
    // What each owner's old and new partners say, merged by the partner's registration.
    std::vector<std::string> phases[5];
    auto note = [&](int phase, const Pair& p) {
      static const char* kNames[] = {"trigger-enter", "trigger-exit", "collision-enter", "collision-stay",
                                     "collision-exit"};
      phases[phase].push_back(p.owner->gameObject()->name + ":" + kNames[phase] + ":" + p.other->gameObject()->name);
      phases[phase].push_back(p.other->gameObject()->name + ":" + kNames[phase] + ":" + p.owner->gameObject()->name);
    };
    auto stillThere = [](const Pair& p) {
      return p.owner->registrationSeq() == p.ownerSeq && p.other->registrationSeq() == p.otherSeq;
    };
    auto key = [](const Pair& p) { return std::pair(p.ownerSeq, p.otherSeq); };
    std::vector<Pair> old;
    for (const Pair& p : before)
      if (stillThere(p)) old.push_back(p);
    std::size_t i = 0, j = 0;
    while (i < old.size() || j < now.size()) {
      if (j == now.size() || (i < old.size() && key(old[i]) < key(now[j]))) {
        note(old[i].trigger ? 1 : 4, old[i]);
        ++i;
      } else if (i == old.size() || key(now[j]) < key(old[i])) {
        note(now[j].trigger ? 0 : 2, now[j]);
        ++j;
      } else {
        if (old[i].trigger != now[j].trigger) {
          note(old[i].trigger ? 1 : 4, old[i]);
          note(now[j].trigger ? 0 : 2, now[j]);
        } else if (!now[j].trigger) {
          note(3, now[j]);
        }
        ++i, ++j;
      }
    }
    std::vector<std::string> expect;
    for (auto& ph : phases) expect.insert(expect.end(), ph.begin(), ph.end());
    trace.clear();
    Steps(1);
    ASSERT_EQ(trace, expect) << "cell " << cell;
    before = now;  // found before the push-out moved the dynamic ones
    for (std::size_t k = 0; k < cols.size(); ++k) {
      Collider* c = cols[k];
      Rigidbody* rb = bodyOf[k];
      const int roll = Random::Range(0, 12);
      if (roll < 3) c->transform()->SetPosition(spot());
      if (roll == 3) c->SetEnabled(false);
      if (roll == 4) c->SetEnabled(true);
      if (roll == 5) c->isTrigger = !c->isTrigger;
      if (roll == 6 && rb) rb->isKinematic = !rb->isKinematic;
      if (roll == 7 && rb) rb->SetEnabled(!rb->enabled());
    }
  }
  EXPECT_GT(before.size(), 20u);  // a crowd that touches, not a scattering
}

// The pair search answers trigger pairs of spheres and capsules inline; it
// must give geom::Overlap's answer for every pair, exact touches included.
TEST(PhysicsTouch, InlineTriggerTestAgreesWithTheGeometry) {
  auto capsule = [](Vec3 p0, Vec3 p1, float r) {
    WorldShape s;
    s.kind = ColliderShape::Capsule;
    s.p0 = p0;
    s.p1 = p1;
    s.center = (p0 + p1) * 0.5f;
    s.radius = r;
    return s;
  };
  WorldShape box;
  box.kind = ColliderShape::Box;
  box.axis[0] = Vec3::Right(), box.axis[1] = Vec3::Up(), box.axis[2] = Vec3::Forward();
  box.half = {0.5f, 0.5f, 0.5f};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    WorldShape a, b;
  };
  const Case cases[] = {
      {"balls apart", geom::MakeSphere({0, 0, 0}, 0.5f), geom::MakeSphere({1.1f, 0, 0}, 0.5f)},
      {"balls touching exactly", geom::MakeSphere({0, 0, 0}, 0.5f), geom::MakeSphere({1, 0, 0}, 0.5f)},
      {"balls deep", geom::MakeSphere({0, 0, 0}, 0.6f), geom::MakeSphere({0.3f, 0.2f, 0}, 0.6f)},
      {"ball on the same spot", geom::MakeSphere({2, 0, 2}, 0.6f), geom::MakeSphere({2, 0, 2}, 0.6f)},
      {"ball beside a capsule's side", geom::MakeSphere({0.9f, 1, 0}, 0.6f), capsule({0, 0.3f, 0}, {0, 1.5f, 0}, 0.3f)},
      {"ball touching a capsule exactly", geom::MakeSphere({1, 1, 0}, 0.5f), capsule({0, 0, 0}, {0, 2, 0}, 0.5f)},
      {"ball above a capsule's cap", geom::MakeSphere({0, 2.5f, 0}, 0.3f), capsule({0, 0.3f, 0}, {0, 1.5f, 0}, 0.3f)},
      {"ball off a capsule's end", geom::MakeSphere({0.3f, -0.7f, 0}, 0.6f), capsule({0, 0.3f, 0}, {0, 1.5f, 0}, 0.3f)},
      {"capsule of no length", geom::MakeSphere({0.5f, 0, 0}, 0.25f), capsule({0, 0, 0}, {0, 0, 0}, 0.25f)},
      {"capsule shorter than the epsilon", geom::MakeSphere({0.5f, 0, 0}, 0.2f), capsule({0, 0, 0}, {0, 1e-4f, 0}, 0.3f)},
      // Just long enough to count as a segment: touched at its far end only.
      {"short capsule touched at its far end", geom::MakeSphere({0, 0.5f + 1.0f / 1024, 0}, 0.25f),
       capsule({0, 0, 0}, {0, 1.0f / 1024, 0}, 0.25f)},
      {"ball at NaN", geom::MakeSphere({nan, 0, 0}, 0.5f), geom::MakeSphere({0, 0, 0}, 0.5f)},
      {"capsule at NaN", geom::MakeSphere({0, 0, 0}, 0.5f), capsule({nan, 0, 0}, {0, 1, 0}, 0.3f)},
      {"ball in a box", geom::MakeSphere({0.7f, 0, 0}, 0.3f), box},
      {"capsule across a box", capsule({-2, 0.2f, 0}, {2, 0.2f, 0}, 0.1f), box},
      {"capsules crossing", capsule({-1, 0, 0}, {1, 0, 0}, 0.2f), capsule({0, -1, 0.3f}, {0, 1, 0.3f}, 0.2f)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhysicsSystem::TouchForTest(c.a, c.b), geom::Overlap(c.a, c.b, nullptr)) << c.name;
    EXPECT_EQ(PhysicsSystem::TouchForTest(c.b, c.a), geom::Overlap(c.b, c.a, nullptr)) << c.name << ", swapped";
  }
  // Near misses and near touches by the thousand, where a rounding apart would show.
  Random::InitState(7);
  int touching = 0;
  for (int i = 0; i < 20000; ++i) {
    auto spot = [] { return Vec3{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)}; };
    const WorldShape a = geom::MakeSphere(spot(), Random::Range(0.1f, 0.7f));
    const Vec3 p0 = spot();
    const WorldShape b = i % 2 ? geom::MakeSphere(spot(), Random::Range(0.1f, 0.7f))
                               : capsule(p0, p0 + spot() * Random::Range(0.0f, 1.5f), Random::Range(0.1f, 0.5f));
    const bool want = geom::Overlap(a, b, nullptr);
    touching += want;
    ASSERT_EQ(PhysicsSystem::TouchForTest(a, b), want) << i;
    ASSERT_EQ(PhysicsSystem::TouchForTest(b, a), geom::Overlap(b, a, nullptr)) << i;
  }
  EXPECT_GT(touching, 2000);
  EXPECT_LT(touching, 18000);
}

TEST_F(PhysicsTest, AGateSwitchedOffByTheFirstSoldierIgnoresTheSecondOfTheSameStep) {
  BoxCollider* gate = Box("gate", {0, 0, 0}, {4, 2, 0.5f});
  gate->isTrigger = true;
  std::vector<OffOnFirstEntry*> soldiers;
  for (float x : {-1.0f, 1.0f}) {
    SphereCollider* s = Sphere("soldier", {x, 0, -1}, 0.3f);
    Body(s, true);
    auto* h = s->gameObject()->AddComponent<OffOnFirstEntry>();
    h->gate = gate;
    soldiers.push_back(h);
  }
  Steps(1);
  for (auto* s : soldiers) s->transform()->SetPosition(s->transform()->position() + Vec3{0, 0, 1});
  Steps(1);
  EXPECT_EQ(soldiers[0]->entries + soldiers[1]->entries, 1);
  // Off, it stays silent; back on with a soldier inside, that soldier enters again.
  Steps(2);
  EXPECT_EQ(soldiers[0]->entries + soldiers[1]->entries, 1);
  gate->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(soldiers[0]->entries, 2);
}

TEST_F(PhysicsTest, SwitchingToTriggerWhileTouchingEndsTheCollisionAndEntersTheTrigger) {
  Box("road", {0, -0.5f, 0}, {4, 1, 4});
  SphereCollider* s = Sphere("soldier", {0, 0.45f, 0}, 0.5f);
  Body(s)->constraints = RigidbodyConstraints::FreezeAll;
  Record(s);
  Steps(2);
  trace.clear();
  s->isTrigger = true;
  Steps(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"soldier:trigger-enter:road", "soldier:collision-exit:road"}));
}

// ----- bodies ----------------------------------------------------------------

TEST_F(PhysicsTest, AFreedBodyWithADownwardVelocityChangeFallsThroughATriggerFloor) {
  for (bool trigger : {true, false}) {
    SCOPED_TRACE(trigger ? "trigger floor" : "solid floor");
    BoxCollider* road = Box("road", {0, -1.5f, 0}, {4, 3, 4});
    CapsuleCollider* c = Capsule("soldier", {0, 0.5f, 0}, 0.25f, 1);
    Rigidbody* rb = Body(c, false, true);
    rb->drag = 3;
    rb->constraints = RigidbodyConstraints::FreezeAll;
    Steps(5);
    EXPECT_NEAR(c->transform()->position().y, 0.5f, 1e-5f);  // held by its constraints
    rb->constraints = RigidbodyConstraints::None;
    rb->AddForce({0, -50, 0}, ForceMode::VelocityChange);
    rb->drag = 0;
    c->isTrigger = trigger;
    Steps(10);
    if (trigger)
      EXPECT_LT(c->transform()->position().y, -5);
    else
      EXPECT_NEAR(c->transform()->position().y, 0.5f, 0.02f);  // pushed back out, never sunk
    Destroy(road->gameObject());
    Destroy(c->gameObject());
    Step();
  }
}

TEST_F(PhysicsTest, ABodyDroppedOnTheRoadComesToRestOnTopAcrossTwoSegments) {
  Box("road1", {-1, -0.5f, 0}, {2, 1, 2});
  Box("road2", {1, -0.5f, 0}, {2, 1, 2});
  SphereCollider* s = Sphere("ball", {0, 2, 0}, 0.5f);  // right over the seam
  Rigidbody* rb = Body(s, false, true);
  Record(s);
  StepSeconds(2);
  EXPECT_NEAR(s->transform()->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(rb->velocity.y, 0, 0.25f);
  EXPECT_GT(std::count(trace.begin(), trace.end(), "ball:collision-stay:road2"), 10);
}

struct MotionCase {
  const char* name;
  bool kinematic;
  bool gravity;
  float drag;
  RigidbodyConstraints constraints;
  Vec3 velocityChange;
  Vec3 expectAfterOneSecond;
};

TEST_F(PhysicsTest, BodiesMoveByGravityVelocityDragAndConstraints) {
  const float g = 9.81f;
  // Gravity after 50 steps of 0.02 s (semi-implicit Euler): y = -g * 0.02^2 * (50 * 51 / 2).
  const float fallen = -g * 0.0004f * 1275.0f;
  const MotionCase cases[] = {
      {"falls", false, true, 0, RigidbodyConstraints::None, {}, {0, fallen, 0}},
      {"frozen y does not fall", false, true, 0, RigidbodyConstraints::FreezePositionY, {}, {0, 0, 0}},
      {"slides", false, false, 0, RigidbodyConstraints::None, {2, 0, 0}, {2, 0, 0}},
      {"slides on x only", false, false, 0, RigidbodyConstraints::FreezePositionX, {2, 0, 3}, {0, 0, 3}},
      {"drag slows",
       false,
       false,
       1,
       RigidbodyConstraints::None,
       {2, 0, 0},
       {2 * 0.02f * (0.98f * (1 - std::pow(0.98f, 50.0f)) / 0.02f), 0, 0}},
      {"kinematic ignores all", true, true, 0, RigidbodyConstraints::None, {5, 5, 5}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SphereCollider* s = Sphere("b", {}, 0.2f);
    Rigidbody* rb = Body(s, c.kinematic, c.gravity);
    rb->drag = c.drag;
    rb->constraints = c.constraints;
    rb->AddForce(c.velocityChange, ForceMode::VelocityChange);
    Steps(50);
    EXPECT_TRUE(ApproxEqual(s->transform()->position(), c.expectAfterOneSecond, 2e-3f))
        << s->transform()->position().x << " " << s->transform()->position().y << " " << s->transform()->position().z;
    Destroy(s->gameObject());
    Step();
  }
}

TEST_F(PhysicsTest, TwoDynamicBodiesShareThePushByMass) {
  SphereCollider* light = Sphere("light", {-0.4f, 0, 0}, 0.5f);
  SphereCollider* heavy = Sphere("heavy", {0.4f, 0, 0}, 0.5f);
  Body(light)->mass = 1;
  Body(heavy)->mass = 3;
  Steps(1);
  // 0.2 of overlap: the light one moves three quarters of it.
  EXPECT_NEAR(light->transform()->position().x, -0.55f, 1e-4f);
  EXPECT_NEAR(heavy->transform()->position().x, 0.45f, 1e-4f);
}

TEST_F(PhysicsTest, PhysicsStepsInTheFixedStepOfTheFrame) {
  SphereCollider* s = Sphere("b", {}, 0.2f);
  Rigidbody* rb = Body(s);
  rb->velocity = {1, 0, 0};
  world->Step(0.02);  // exactly one fixed step
  EXPECT_NEAR(s->transform()->position().x, 0.02f, 1e-5f);
  Time::SetTimeScale(0);
  StepSeconds(1);
  EXPECT_NEAR(s->transform()->position().x, 0.02f, 1e-5f);  // game time stopped: no steps
}

// Crowd soldiers are bodies below a container that the path motion turns and moves.
TEST_F(PhysicsTest, ABodyUnderATurnedScaledParentMovesInWorldAxesAndFollowsTheParent) {
  GameObject* army = Obj("containerArmy", {5, 0, 0});
  army->transform()->SetEulerAngles({0, 90, 0});
  army->transform()->SetLocalScale({2, 2, 2});
  GameObject* soldier = GameObject::Create("soldier", army->transform());
  soldier->transform()->SetLocalPosition({0, 1, 0});
  soldier->AddComponent<SphereCollider>()->SetRadius(0.1f);
  Rigidbody* rb = soldier->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->velocity = {1, 0, 0};
  Steps(50);
  EXPECT_TRUE(ApproxEqual(soldier->transform()->position(), {6, 2, 0}, 1e-3f));
  // The container carries it on into a gate standing ahead.
  BoxCollider* gate = Box("gate", {6, 2, 10}, {4, 4, 0.5f});
  gate->isTrigger = true;
  Record(gate);
  army->transform()->SetPosition({5, 0, 10});
  Steps(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"gate:trigger-enter:soldier"}));
}

TEST_F(PhysicsTest, AngularVelocityTurnsTheBodyUnlessItsRotationIsFrozen) {
  struct Case {
    RigidbodyConstraints constraints;
    float yaw;
  };
  for (Case c : {Case{RigidbodyConstraints::None, 90}, Case{RigidbodyConstraints::FreezeRotationY, 0},
                 Case{RigidbodyConstraints::FreezeRotationX, 90}}) {
    SphereCollider* s = Sphere("spinner", {}, 0.2f);
    Rigidbody* rb = Body(s);
    rb->angularDrag = 0;
    rb->constraints = c.constraints;
    rb->angularVelocity = {0, 90, 0};
    Steps(50);
    EXPECT_NEAR(DeltaAngle(s->transform()->eulerAngles().y, c.yaw), 0, 0.05f);
    Destroy(s->gameObject());
    Step();
  }
}

}  // namespace
}  // namespace cf
