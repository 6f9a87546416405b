// Physics: colliders, bodies, contacts, ray casts and sphere overlaps.
//
// What it owns. Sphere, box (oriented by its transform) and capsule
// colliders, rigid bodies, and the PhysicsSystem that steps them in the
// fixed step (frame step 4) and answers queries. A collider joins the system
// when it is enabled on an active object and leaves it when disabled,
// deactivated or destroyed; a body does the same. A collider belongs to the
// nearest live Rigidbody on its own object or an ancestor (a compound body).
//
// One fixed step: bodies integrate (gravity, forces, drag, velocity, frozen
// axes), every pair that can report is tested, overlapping solid pairs are
// pushed apart (a dynamic body never stays sunk into a static or kinematic
// collider; two dynamic bodies share the push by mass, and one frozen in all
// position axes gives no way), and then the contact events of the step are
// delivered.
//
// Which pairs report (the rule players of common engines expect):
//   - a pair where at least one collider is a trigger reports trigger
//     enter / exit when at least one of the two has a body, kinematic or not;
//   - a pair of two solid colliders reports collision enter / stay / exit,
//     and is resolved, when at least one of them has a non-kinematic body;
//   - two colliders of the same body never pair; static-with-static never
//     reports.
// Switching `isTrigger` while touching ends the old kind of contact (exit)
// and starts the other (enter) in the next step. Disabling, deactivating or
// destroying a collider drops its contacts silently, without exit events,
// as common engines do; enabling it again inside a volume enters again.
//
// Delivery. After each fixed step, in phases: trigger enter, trigger exit,
// collision enter, collision stay, collision exit. A pair is owned by its
// body side (of two bodies, the collider registered first); within a phase
// pairs go by the owner's registration, then the other's, and each event
// reaches the owner's side first. A side is every live component of the
// collider's object and, when the collider hangs below its body's object, of
// the body's object too (re-enabling a collider registers it anew, at the
// end of that order). An event whose collider was disabled or
// destroyed by an earlier handler of the same step is dropped, so a gate
// switched off by the first soldier does not also fire for the second.
//
// Queries see the scene as it is at the call (moved transforms, colliders
// created this frame), not as of the last step. A ray that starts inside a
// collider does not hit that collider. Results are ordered: ray hits
// closest first, overlaps by collider registration.
//
// Broad phase: a uniform grid over the ground plane (x, z) with a cell size
// suited to soldiers; colliders covering very many cells (long road floors)
// sit in a short list tested by every query instead. Bodies fast enough to
// cross a collider in one step can pass through it (no swept tests); the
// game's speeds stay far below that, and falling through is what the road's
// dying soldiers want anyway.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/world.h"

namespace cf {

class Rigidbody;
class PhysicsSystem;

enum class ColliderShape : uint8_t { Sphere, Capsule, Box };

// Axis-aligned world bounds.
struct Bounds {
  Vec3 min, max;
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  bool Contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
};

// A collider's shape in world space (scale and rotation applied).
struct WorldShape {
  ColliderShape kind = ColliderShape::Sphere;
  Vec3 center;       // sphere / box centre, capsule segment middle
  Vec3 p0, p1;       // capsule segment ends
  float radius = 0;  // sphere / capsule
  Vec3 axis[3];      // box axes (unit)
  Vec3 half;         // box half extents along axis[]
  Bounds bounds;
};

class Collider : public Component {
 public:
  // Solid by default; a trigger only reports, never pushes. Read every step,
  // so it may be switched at any time.
  bool isTrigger = false;

  ColliderShape shape() const { return shape_; }
  // The body this collider moves with (nearest live one on the object or an
  // ancestor), or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World bounds as of the last sync (queries and steps sync first).
  Bounds bounds() const;
  // World shape, computed now from the transform.
  WorldShape ComputeWorldShape() const;

  // Local centre, in the object's space.
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);

  // Registration bookkeeping, read by the system.
  bool registered() const { return proxy_ != kNoProxy; }
  uint32_t registrationSeq() const { return seq_; }

  void OnEnable() final;
  void OnDisable() final;

 protected:
  explicit Collider(ColliderShape s) : shape_(s) {}
  void Changed();

 private:
  friend class PhysicsSystem;
  static constexpr uint32_t kNoProxy = UINT32_MAX;
  ColliderShape shape_;
  Vec3 center_{};
  uint32_t proxy_ = kNoProxy;
  uint32_t seq_ = 0;
  uint32_t paramVersion_ = 1;
  PhysicsSystem* system_ = nullptr;
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  float radius() const { return radius_; }
  void SetRadius(float r);

 private:
  float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s);

 private:
  Vec3 size_{1, 1, 1};
};

class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() : Collider(ColliderShape::Capsule) {}
  float radius() const { return radius_; }
  // Full height, end cap to end cap; never less than twice the radius.
  float height() const { return height_; }
  // Axis of the capsule in local space: 0 = X, 1 = Y, 2 = Z.
  int direction() const { return direction_; }
  void SetRadius(float r);
  void SetHeight(float h);
  void SetDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Bit flags as common engines number them.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints f) { return (uint32_t(set) & uint32_t(f)) != 0; }

enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

// A rigid body: the simulation moves its object's transform. Rotation is
// integrated from angularVelocity only (contacts push, they do not spin).
class Rigidbody final : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // linear, per second
  float angularDrag = 0.05f;  // per second
  bool useGravity = true;
  // Moved only by game code (transform, tweens); pushes dynamic bodies and
  // ignores forces and velocity.
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  Vec3 velocity;         // world units per second
  Vec3 angularVelocity;  // degrees per second, world axes

  // Force and Acceleration act over the next step; Impulse and VelocityChange
  // change the velocity at once. Ignored while kinematic.
  void AddForce(Vec3 f, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  Vec3 accumulated_;  // acceleration due next step
  Vec3 correction_;   // push-out gathered this step
  Vec3 pushVelocity_;
  Vec3 stepDelta_;  // this step's travel
  bool pushed_ = false;
  bool staleShape_ = false;
  bool listed_ = false;  // in the system's body list
};

// What a collision handler learns about the other side.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its body, if any
  Vec3 point;                      // a point of the contact (enter / stay)
  Vec3 normal;                     // from the other towards the receiver
  float separation = 0;            // negative: penetration depth
  Vec3 relativeVelocity;           // receiver's velocity minus the other's, before the push-out
  GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
  Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

struct RaycastHit {
  Ref<Collider> collider;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
  Transform* transform() const { return collider ? collider->transform() : nullptr; }
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

enum class QueryTriggers : uint8_t { UseGlobal, Ignore, Collide };

// Static facade over the current world's PhysicsSystem, shaped like the
// engine API the game is written against.
class Physics {
 public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
  // Everything but "Ignore Raycast" (layer 2).
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers q = QueryTriggers::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggers q = QueryTriggers::UseGlobal);
  // Fills `results` with the closest hits, closest first; returns how many.
  // A one-entry buffer therefore keeps the closest hit.
  static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kInfinity,
                             uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers q = QueryTriggers::UseGlobal);
  // Every collider touching the sphere, in registration order.
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                              QueryTriggers q = QueryTriggers::UseGlobal);
  // Writes at most results.size() colliders; returns how many were written.
  static int OverlapSphereNonAlloc(Vec3 center, float radius, std::span<Collider*> results,
                                   uint32_t layerMask = kAllLayers, QueryTriggers q = QueryTriggers::UseGlobal);
  static bool CheckSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                          QueryTriggers q = QueryTriggers::UseGlobal);

  static Vec3 gravity();
  static void SetGravity(Vec3 g);
  // Whether queries hit triggers when asked with UseGlobal (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);

  static PhysicsSystem& system();
};

class PhysicsSystem final : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  int order() const override { return -100; }  // before animation and navigation
  void OnFixedStep(float dt) override;

  // One fixed step; OnFixedStep calls it, tests and benchmarks may too.
  void Simulate(float dt);

  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggers q);
  int RaycastAll(const Ray& ray, std::span<RaycastHit> results, float maxDistance, uint32_t layerMask, QueryTriggers q);
  int OverlapSphere(Vec3 center, float radius, std::span<Collider*> results, uint32_t layerMask, QueryTriggers q,
                    std::vector<Collider*>* all = nullptr);
  // Whether anything touches the sphere; stops at the first collider found.
  bool CheckSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers q);

  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;

  // Broad-phase cell edge in world units; changing it rebuilds the grid.
  float cellSize() const { return cellSize_; }
  void SetCellSize(float s);

  std::size_t colliderCount() const;
  std::size_t bodyCount() const { return bodies_.size(); }

  // The pair search's inline touch test for trigger pairs, for tests to hold
  // against geom::Overlap.
  static bool TouchForTest(const WorldShape& a, const WorldShape& b);

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;

  void Register(Collider* c);
  void Unregister(Collider* c);
  void AddBody(Rigidbody* b);
  void RemoveBody(Rigidbody* b);
  void MarkShapeChanged(Collider* c);
  template <class F>
  bool VisitSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers q, const F& f);
  // The four parts of one step, in order.
  void Integrate(float dt);
  void FindPairs();
  void MoveBodies();
  void Deliver();

  float cellSize_ = 2.0f;
  std::vector<Rigidbody*> bodies_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cf
