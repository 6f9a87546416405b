// Narrow-phase geometry of the physics module: shape-against-shape overlap
// with a push-out direction, and ray-against-shape.
//
// Kept apart from physics.cpp so the maths can be tested on bare shapes,
// without a world. Everything works on WorldShape (already scaled, rotated
// and placed). Exact closest-point answers where they are cheap (spheres,
// capsules, capsule against box); box against box uses the separating-axis
// test with the contact point approximated, which is all a push-out needs.
#pragma once

#include <algorithm>

#include "platform/physics.h"

namespace cf::geom {

struct Contact {
  Vec3 normal;      // unit, from b towards a: moving a along it separates the pair
  float depth = 0;  // > 0 while overlapping (0 for touching)
  Vec3 point;
};

// True when the shapes overlap or touch; fills `out` if given.
bool Overlap(const WorldShape& a, const WorldShape& b, Contact* out);

// The two steps of a ball test, here so the pair search's trigger-only
// answers (no contact wanted) inline the very arithmetic Overlap uses.
// The point of segment a-b nearest p (a, for a segment shorter than 1e-7).
inline Vec3 ClosestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float l2 = ab.SqrLength();
  if (l2 < 1e-7f) return a;
  const float t = std::clamp(Dot(p - a, ab) / l2, 0.0f, 1.0f);
  return a + ab * t;
}
// Whether two balls overlap or touch.
inline bool BallsTouch(Vec3 ca, float ra, Vec3 cb, float rb) {
  const Vec3 d = ca - cb;
  const float r = ra + rb;
  return !(d.SqrLength() > r * r);
}

// Closest entry of the ray into the shape within [0, maxDistance]. A ray that
// starts inside the shape does not hit it.
bool RayCast(const Ray& ray, const WorldShape& s, float maxDistance, float& distance, Vec3& normal);

WorldShape MakeSphere(Vec3 center, float radius);
// Ray-against-bounds slab test; returns the entry distance (0 when the origin is inside).
bool RayBounds(const Ray& ray, const Bounds& b, float maxDistance, float& tEnter);

}  // namespace cf::geom
