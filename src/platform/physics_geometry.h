// Narrow-phase geometry of the physics module: shape-against-shape overlap
// with a push-out direction, and ray-against-shape.
//
// Kept apart from physics.cpp so the maths can be tested on bare shapes,
// without a world. Everything works on WorldShape (already scaled, rotated
// and placed). Exact closest-point answers where they are cheap (spheres,
// capsules, capsule against box); box against box uses the separating-axis
// test with the contact point approximated, which is all a push-out needs.
#pragma once

#include "platform/physics.h"

namespace cf::geom {

struct Contact {
  Vec3 normal;      // unit, from b towards a: moving a along it separates the pair
  float depth = 0;  // > 0 while overlapping (0 for touching)
  Vec3 point;
};

// True when the shapes overlap or touch; fills `out` if given.
bool Overlap(const WorldShape& a, const WorldShape& b, Contact* out);

// Closest entry of the ray into the shape within [0, maxDistance]. A ray that
// starts inside the shape does not hit it.
bool RayCast(const Ray& ray, const WorldShape& s, float maxDistance, float& distance, Vec3& normal);

WorldShape MakeSphere(Vec3 center, float radius);
// Ray-against-bounds slab test; returns the entry distance (0 when the origin is inside).
bool RayBounds(const Ray& ray, const Bounds& b, float maxDistance, float& tEnter);

}  // namespace cf::geom
