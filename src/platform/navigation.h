// Local-avoidance navigation: agents that walk to a follow target and keep
// apart from each other. There is no navigation mesh; the arena is open
// ground, and the battle asks for nothing more.
//
// Pieces:
//   AgentSystem   — a component on one scene object per level. It is the
//                   switch: while at least one AgentSystem is active and
//                   enabled, agents move; switched off (SetEnabled(false) or
//                   its object deactivated) or absent, no agent moves or turns.
//   NavAgent      — radius, speed (units per second) and turnSpeed (degrees
//                   per second) of one unit.
//   FollowTarget  — on the agent's object: the transform to walk toward.
//   NavigationSystem — the frame slot (OnUpdate, after every component's
//                   Update), stepping all agents with game time.
//
// One step, for every agent with speed > 0 and a live target:
//   1. move on the ground plane (its height is kept) straight toward the
//      target at `speed`, never past it; when the target is itself an agent
//      it stops at touching distance (the two radii) instead of pushing in;
//   2. turn about the vertical axis toward the target, at most turnSpeed ×
//      dt degrees (units stand upright: the turn sets a pure yaw);
//   3. separation: every pair closer than the sum of their radii is pushed
//      apart along the line between them — both halves when both walk, all
//      of it onto the walker when the other stands. A few relaxation passes
//      settle chains of contacts. Standing agents (speed 0, no target, or
//      turned off) never move, but walkers keep their distance from them.
// Neighbours come from the system's own uniform grid on the ground plane
// (cell = the largest diameter), built once per step; the pairs it finds
// near contact are what the passes revisit, so a step is linear in the
// number of agents. Agents are visited in the order they were
// enabled, which keeps runs identical.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/world.h"

namespace cf {

class AgentSystem : public Component {
 public:
  bool isOn() const { return isActiveAndEnabled(); }
  void Awake() override;
};

class NavAgent;

class FollowTarget : public Component {
 public:
  Ref<Transform> target;
  void SetTarget(Transform* t) { target = t; }
  // The same, from a caller that holds the NavAgent on t's object (the one
  // GetComponent<NavAgent>() there gives, or null for none): the step then
  // need not look it up (a battle's first frame gives hundreds of targets).
  void SetTarget(Transform* t, NavAgent* itsAgent) {
    target = t;
    if (t && !(resolvedFor_ == t->id())) Resolve(t, itsAgent);
  }

 private:
  friend class NavigationSystem;
  void Resolve(Transform* t, NavAgent* itsAgent);
  // The target's own agent, looked up once per target (the stop distance).
  Ref<NavAgent> targetAgent_;
  ObjectId resolvedFor_;
};

class NavAgent : public Component {
 public:
  float radius = 0.5f;
  float speed = 3.5f;
  float turnSpeed = 120.0f;

  // The ground-plane velocity of the last step (zero when it stood).
  Vec3 velocity() const { return velocity_; }

  void OnEnable() override;
  void OnDisable() override;
  // The FollowTarget on this object (what GetComponent<FollowTarget>() gives),
  // from whoever added it: the first step need not look it up.
  void KnowFollow(FollowTarget* f);

 private:
  friend class NavigationSystem;
  Vec3 velocity_{};
  bool registered_ = false;
  // Where this agent sits in the system's list while registered: a trap
  // taking a hundred soldiers in one frame searched the list once for each.
  std::size_t slot_ = 0;
  Ref<FollowTarget> follow_;  // cached: GetComponent per agent per step is the main cost
  // The world rotation the last step read and the yaw and tilt it gave.
  bool seen_ = false;
  bool seenTilted_ = false;
  float seenYaw_ = 0;
  Quat seenRotation_;
};

class NavigationSystem : public System {
 public:
  static constexpr int kRelaxationPasses = 3;

  int order() const override { return 20; }
  void OnUpdate() override;
  // One step of `dt` seconds, whether or not an AgentSystem is on.
  void Step(float dt);
  bool anySystemOn() const;

  void AddAgent(NavAgent* a);
  void RemoveAgent(NavAgent* a);
  void AddSwitch(AgentSystem* s);
  std::size_t agentCount() const { return agents_.size(); }

 private:
  struct Work {
    NavAgent* agent;
    Transform* target;
    NavAgent* targetAgent;
    Vec3 start;
    Vec3 pos;
    float radius;
    bool walks;
    int32_t cx, cz;
  };
  void DropEmptyAgents();
  void BuildGrid();
  template <class F>
  void ForNeighbours(std::size_t i, const F& f) const;

  std::vector<Ref<NavAgent>> agents_;
  std::vector<Ref<AgentSystem>> switches_;
  bool dirty_ = false;
  // Scratch, kept between steps to avoid allocation.
  std::vector<Work> work_;
  std::vector<Vec3> push_;
  std::vector<std::pair<uint32_t, uint32_t>> pairs_;  // (walker, neighbour) near contact
  std::vector<int32_t> head_, next_;
  float cell_ = 1;
  uint32_t mask_ = 0;
};

}  // namespace cf
