#include "platform/navigation.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "test_support.h"

namespace cf {
namespace {

class NavigationTest : public test::WorldTest {
 protected:
  AgentSystem* MakeSwitch() { return GameObject::Create("agentSystem")->AddComponent<AgentSystem>(); }
  Transform* MakePoint(Vec3 p) {
    GameObject* go = GameObject::Create("Target");
    go->transform()->SetPosition(p);
    return go->transform();
  }
  NavAgent* MakeAgent(Vec3 p, Transform* target, float speed = 2, float radius = 0.5f, float turnSpeed = 720) {
    GameObject* go = GameObject::Create("Agent");
    go->transform()->SetPosition(p);
    auto* a = go->AddComponent<NavAgent>();
    a->speed = speed;
    a->radius = radius;
    a->turnSpeed = turnSpeed;
    go->AddComponent<FollowTarget>()->SetTarget(target);
    return a;
  }
  static float Gap(NavAgent* a, NavAgent* b) {
    Vec3 d = a->transform()->position() - b->transform()->position();
    d.y = 0;
    return d.Length() - a->radius - b->radius;
  }
};

TEST_F(NavigationTest, WalksToItsTargetAtItsSpeedAndStopsThere) {
  MakeSwitch();
  NavAgent* a = MakeAgent({0, 0.5f, 0}, MakePoint({0, 3, 10}), 2);
  Step(60);
  EXPECT_TRUE(ApproxEqual(a->transform()->position(), {0, 0.5f, 2}, 1e-3f)) << "height is kept";
  EXPECT_TRUE(ApproxEqual(a->velocity(), {0, 0, 2}, 1e-3f));
  Step(60 * 5);
  EXPECT_TRUE(ApproxEqual(a->transform()->position(), {0, 0.5f, 10}, 1e-4f)) << "never past the target";
  EXPECT_TRUE(ApproxEqual(a->velocity(), {}, 1e-6f));
}

TEST_F(NavigationTest, NothingMovesWhenTheSystemIsOffOrTheAgentStands) {
  struct Case {
    const char* what;
    std::function<void(AgentSystem*, NavAgent*, Transform* target)> setup;
  } cases[] = {
      {"system switched off", [](AgentSystem* s, NavAgent*, Transform*) { s->SetEnabled(false); }},
      {"system object inactive", [](AgentSystem* s, NavAgent*, Transform*) { s->gameObject()->SetActive(false); }},
      {"no system at all", [](AgentSystem* s, NavAgent*, Transform*) { Destroy(s->gameObject()); }},
      {"speed 0", [](AgentSystem*, NavAgent* a, Transform*) { a->speed = 0; }},
      {"no target", [](AgentSystem*, NavAgent* a, Transform*) { a->GetComponent<FollowTarget>()->target.reset(); }},
      {"target destroyed", [](AgentSystem*, NavAgent*, Transform* t) { Destroy(t->gameObject()); }},
      {"agent disabled", [](AgentSystem*, NavAgent* a, Transform*) { a->SetEnabled(false); }},
      {"time scale 0", [](AgentSystem*, NavAgent*, Transform*) { Time::SetTimeScale(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.reset();
    world = std::make_unique<World>();
    AgentSystem* sys = MakeSwitch();
    Transform* target = MakePoint({10, 0, 0});
    NavAgent* a = MakeAgent({0, 0, 0}, target);
    c.setup(sys, a, target);
    Step(1, 0);  // applies a deferred Destroy before anything could move
    Step(30);
    EXPECT_TRUE(ApproxEqual(a->transform()->position(), {0, 0, 0}, 1e-6f));
    EXPECT_TRUE(ApproxEqual(a->transform()->eulerAngles(), {0, 0, 0}, 1e-4f));
  }
}

TEST_F(NavigationTest, SwitchingTheSystemStopsAndResumesAtOnce) {
  AgentSystem* sys = MakeSwitch();
  NavAgent* a = MakeAgent({0, 0, 0}, MakePoint({0, 0, 10}), 3);
  Step(30);
  float z = a->transform()->position().z;
  EXPECT_NEAR(z, 1.5f, 1e-3f);
  sys->SetEnabled(false);
  Step(30);
  EXPECT_FLOAT_EQ(a->transform()->position().z, z);
  sys->SetEnabled(true);
  Step(30);
  EXPECT_NEAR(a->transform()->position().z, 3.0f, 1e-3f);
}

TEST_F(NavigationTest, TurnsNoFasterThanItsTurnSpeed) {
  MakeSwitch();
  NavAgent* a = MakeAgent({0, 0, 0}, MakePoint({-100, 0, 0}), 0.01f, 0.5f, 90);
  Step(30);  // half a second: 45 of the 90 degrees toward -x
  EXPECT_NEAR(a->transform()->eulerAngles().y, 315.0f, 0.5f);
  Step(60);
  EXPECT_NEAR(a->transform()->eulerAngles().y, 270.0f, 0.5f);
}

// The step keeps the yaw it read while the rotation stays as it was; a turn
// given from outside between steps (a tween, a pose) is where the next
// step turns on from.
TEST_F(NavigationTest, TurnsOnFromARotationSetBetweenSteps) {
  MakeSwitch();
  NavAgent* a = MakeAgent({0, 0, 0}, MakePoint({0, 0, 100}), 0.01f, 0.5f, 90);
  Transform* t = a->transform();
  Step(10);
  EXPECT_NEAR(t->eulerAngles().y, 0.0f, 1e-3f) << "already facing +z";
  t->SetRotation(Quat::Euler(0, 120, 0));
  Step(20);  // a third of a second at 90 degrees a second: back from 120 to 90
  EXPECT_NEAR(t->eulerAngles().y, 90.0f, 0.5f);
  t->SetRotation(Quat::Euler(0, -60, 0));
  Step(20);
  EXPECT_NEAR(t->eulerAngles().y, 330.0f, 0.5f);
}

// Agents are moved in world space whatever they hang under: a turned and
// scaled parent shared by several (as the arena is to a battle's units), and
// a parent that is itself an agent, stepped between two of its riders.
TEST_F(NavigationTest, AgentsUnderParentsStepInWorldSpaceEvenWhenAParentMovesBetweenThem) {
  MakeSwitch();
  GameObject* field = GameObject::Create("field");
  field->transform()->SetPosition({3, 0, -2});
  field->transform()->SetRotation(Quat::Euler(0, 90, 0));
  field->transform()->SetLocalScale({2, 2, 2});
  Transform* ahead = MakePoint({0, 0, 40});
  // Agents step in the order they were made: rider, carrier, rider, then two
  // under the field. The first rider is written before its carrier moves, so
  // it is carried on (and left out below); the second is written after.
  NavAgent* front = MakeAgent({-6, 0, 1}, MakePoint({-40, 0, 1}), 2, 0.1f);
  NavAgent* carrier = MakeAgent({0, 0, 0}, ahead, 3, 0.1f);
  NavAgent* back = MakeAgent({6, 0, -1}, MakePoint({40, 0, -1}), 2, 0.1f);
  NavAgent* left = MakeAgent({-3, 0, 8}, ahead, 1.5f, 0.1f);
  NavAgent* right = MakeAgent({9, 0, 8}, ahead, 1.0f, 0.1f);
  for (NavAgent* r : {front, back}) r->transform()->SetParent(carrier->transform());
  for (NavAgent* f : {left, right}) f->transform()->SetParent(field->transform());
  std::vector<NavAgent*> agents = {front, carrier, back, left, right};
  for (int frame = 0; frame < 5; ++frame) {
    std::vector<Vec3> expect;
    for (NavAgent* a : agents) {
      Vec3 p = a->transform()->position();
      Vec3 to = a->GetComponent<FollowTarget>()->target->position() - p;
      to.y = 0;
      expect.push_back(p + to.Normalized() * (a->speed / 60.0f));
    }
    Step();
    for (std::size_t i = 1; i < agents.size(); ++i)
      EXPECT_TRUE(ApproxEqual(agents[i]->transform()->position(), expect[i], 1e-4f))
          << "agent " << i << " frame " << frame;
  }
}

TEST_F(NavigationTest, TwoFightersMeetAtTouchingDistanceFacingEachOther) {
  MakeSwitch();
  NavAgent* a = MakeAgent({0, 0, 0}, nullptr, 1.5f, 0.5f);
  NavAgent* b = MakeAgent({0.2f, 0, 6}, nullptr, 1.5f, 0.4f);
  a->GetComponent<FollowTarget>()->SetTarget(b->transform());
  b->GetComponent<FollowTarget>()->SetTarget(a->transform());
  Step(60 * 4);
  EXPECT_NEAR(Gap(a, b), 0.0f, 1e-3f);
  Vec3 ab = (b->transform()->position() - a->transform()->position()).Normalized();
  EXPECT_GT(Dot(a->transform()->forward(), ab), 0.999f);
  EXPECT_LT(Dot(b->transform()->forward(), ab), -0.999f);
}

TEST_F(NavigationTest, WalkerGoesAroundAStandingAgentWithoutMovingIt) {
  MakeSwitch();
  NavAgent* stander = MakeAgent({0, 0, 3}, nullptr, 0);
  NavAgent* walker = MakeAgent({0.3f, 0, 0}, MakePoint({0, 0, 6}), 2);
  float minGap = 1e9f;
  for (int i = 0; i < 60 * 6; ++i) {
    Step();
    minGap = std::min(minGap, Gap(walker, stander));
  }
  EXPECT_TRUE(ApproxEqual(stander->transform()->position(), {0, 0, 3}, 0));
  EXPECT_GT(minGap, -1e-3f);
  EXPECT_TRUE(ApproxEqual(walker->transform()->position(), {0, 0, 6}, 1e-2f)) << "it slid past";
}

TEST_F(NavigationTest, CrowdGathersAtItsTargetKeepingApartTheSameEveryRun) {
  auto run = [this] {
    world.reset();
    world = std::make_unique<World>();
    MakeSwitch();
    Transform* target = MakePoint({0, 0, 12});
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 12; ++i)
      agents.push_back(MakeAgent({float(i % 4) * 1.5f - 2, 0, float(i / 4) * 1.2f}, target, 2.5f, 0.5f));
    agents.push_back(MakeAgent({0, 0, 0.5f}, target, 2.5f, 0.5f));  // starts overlapping a neighbour
    Step(60 * 10);
    std::vector<Vec3> out;
    for (NavAgent* a : agents) {
      out.push_back(a->transform()->position());
      EXPECT_LT(Distance(a->transform()->position(), target->position()), 2.5f);
      for (NavAgent* b : agents) {
        if (a == b) continue;
        EXPECT_GT(Gap(a, b), -0.05f);
      }
    }
    return out;
  };
  std::vector<Vec3> first = run();
  std::vector<Vec3> second = run();
  EXPECT_EQ(first, second);
}

// Agents come and go between steps and within them: switched off, switched on
// again, destroyed, made anew; some rounds the system is off, so the list is
// not closed up before the next removals. Far apart, every agent walks its
// own way: one left in the list twice walks twice as far, one whose entry
// went with another's removal stands still.
TEST_F(NavigationTest, AgentsSwitchedOnAndOffAtRandomEachWalkOnceWhileOn) {
  AgentSystem* sys = MakeSwitch();
  std::vector<NavAgent*> agents;
  auto make = [&] {
    float x = float(agents.size()) * 10;
    agents.push_back(MakeAgent({x, 0, 0}, MakePoint({x, 0, 1000}), 1, 0.5f));
  };
  for (int i = 0; i < 24; ++i) make();
  uint32_t seed = 12345;
  auto roll = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::size_t leavingAtFrameEnd = 0;  // a destroyed agent goes dark with the frame's destructions
    for (int op = 0, ops = int(roll(8)); op < ops; ++op) {
      NavAgent* a = agents[roll(uint32_t(agents.size()))];
      if (!a) continue;
      switch (roll(5)) {
        case 0:
          a->SetEnabled(!a->enabled());
          break;
        case 1:
          a->gameObject()->SetActive(!a->gameObject()->activeSelf());
          break;
        case 2:
          leavingAtFrameEnd += a->isActiveAndEnabled();
          Destroy(a->gameObject());
          std::replace(agents.begin(), agents.end(), a, static_cast<NavAgent*>(nullptr));
          break;
        default:
          make();
          break;
      }
    }
    sys->SetEnabled(roll(4) != 0);
    std::vector<float> before;
    for (NavAgent* a : agents) before.push_back(a ? a->transform()->position().z : 0);
    Step();
    std::size_t live = 0;
    for (std::size_t i = 0; i < agents.size(); ++i) {
      NavAgent* a = agents[i];
      if (!a) continue;
      const bool walks = sys->isActiveAndEnabled() && a->isActiveAndEnabled();
      live += a->isActiveAndEnabled();
      EXPECT_NEAR(a->transform()->position().z - before[i], walks ? 1.0f / 60 : 0.0f, 1e-4f) << "agent " << i;
    }
    if (sys->isActiveAndEnabled()) {
      EXPECT_EQ(world->GetSystem<NavigationSystem>().agentCount(), live + leavingAtFrameEnd);
    }
  }
}

}  // namespace
}  // namespace cf
