/*
 * Tests placed shapes for overlap and finds where a ray enters one, keeping no state between
 * calls. Overlap orders the pair by kind, then treats a sphere or capsule as a ball centred on the
 * nearest point of its segment, which leaves ball against ball, ball against box and box against
 * box. Normals point from the second shape to the first, so a swapped pair has its normal negated.
 * Ray tests solve quadratics for round surfaces and clip an interval for flat ones.
 */
#include "platform/physics_geometry.h"

#include <algorithm>
#include <cmath>

namespace cf::geom {

namespace {

// Compared mostly with squared lengths, so a segment shorter than about 0.0003 counts as a point.
constexpr float kEps = 1e-7f;

// Closest points between segments p1-q1 and p2-q2 (Ericson, RTCD 5.1.9).
void ClosestSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = d1.SqrLength(), e = d2.SqrLength(), f = Dot(d2, r);
  float s = 0, t = 0;
  if (a <= kEps && e <= kEps) {
    c1 = p1;
    c2 = p2;
    return;
  }
  if (a <= kEps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = Dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = Dot(d1, d2), denom = a * e - b * b;
      // For parallel segments denom is zero and the division has no answer; s starts at 0 and the
      // steps below correct it.
      s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // A t outside [0, 1] is pinned to that end and s solved again for it. For (0,0,0)-(4,0,0)
      // against (1,3,0)-(1,1,0), s is 0.25 and t is 1.5; t becomes 1, s stays 0.25, and the points
      // are (1,0,0) and (1,1,0).
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// Two balls; normal from b to a.
bool BallBall(Vec3 ca, float ra, Vec3 cb, float rb, Contact* out) {
  Vec3 d = ca - cb;
  float r = ra + rb;
  float d2 = d.SqrLength();
  // Keep this comparison in step with BallsTouch, which answers the same question when no contact
  // is wanted.
  if (d2 > r * r) return false;
  if (out) {
    float dist = std::sqrt(d2);
    // Concentric balls have no direction between them, so up is used instead of dividing by nearly
    // zero.
    out->normal = dist > 1e-6f ? d / dist : Vec3::Up();
    out->depth = r - dist;
    out->point = cb + out->normal * (rb - out->depth * 0.5f);
  }
  return true;
}

// FromBox undoes this only while the box axes are unit length and mutually perpendicular.
Vec3 ToBox(const WorldShape& b, Vec3 p) {
  Vec3 d = p - b.center;
  return {Dot(d, b.axis[0]), Dot(d, b.axis[1]), Dot(d, b.axis[2])};
}
Vec3 FromBox(const WorldShape& b, Vec3 l) { return b.center + b.axis[0] * l.x + b.axis[1] * l.y + b.axis[2] * l.z; }
Vec3 FromBoxDir(const WorldShape& b, Vec3 l) { return b.axis[0] * l.x + b.axis[1] * l.y + b.axis[2] * l.z; }

// Ball (world centre c, radius r) against box; normal from box to ball.
bool BallBox(Vec3 c, float r, const WorldShape& b, Contact* out) {
  Vec3 l = ToBox(b, c);
  Vec3 q{std::clamp(l.x, -b.half.x, b.half.x), std::clamp(l.y, -b.half.y, b.half.y),
         std::clamp(l.z, -b.half.z, b.half.z)};
  Vec3 d = l - q;
  float d2 = d.SqrLength();
  if (d2 > r * r) return false;
  if (!out) return true;
  if (d2 > 1e-12f) {
    float dist = std::sqrt(d2);
    out->normal = FromBoxDir(b, d / dist);
    out->depth = r - dist;
    out->point = FromBox(b, q);
    return true;
  }
  // Centre inside: leave through the nearest face.
  int best = 0;
  float bestGap = b.half.x - std::fabs(l.x);
  for (int i = 1; i < 3; ++i) {
    float gap = b.half[i] - std::fabs(l[i]);
    if (gap < bestGap) {
      bestGap = gap;
      best = i;
    }
  }
  Vec3 n{};
  n[best] = l[best] >= 0 ? 1.0f : -1.0f;
  out->normal = FromBoxDir(b, n);
  // The centre travels bestGap to the face, then r beyond it. With half size 1, radius 0.5 and the
  // centre at x 0.8, the depth is 0.7 and the centre ends at 1.5, just touching.
  out->depth = r + bestGap;
  Vec3 face = l;
  face[best] = n[best] * b.half[best];
  out->point = FromBox(b, face);
  return true;
}

// Point of segment a-b (world) closest to the box; exact, by minimising the
// convex piecewise-quadratic squared distance between its breakpoints.
Vec3 SegmentPointNearestBox(Vec3 a, Vec3 b, const WorldShape& box) {
  Vec3 la = ToBox(box, a), ld = ToBox(box, b) - la;
  float ts[16];  // 8 used; sized so the sort below never looks past it
  int n = 0;
  // Breakpoints are where the segment crosses a face plane. Between neighbours the set of axes
  // lying outside the box stays the same, so the squared distance is a single quadratic there.
  ts[n++] = 0;
  ts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ld[i]) < kEps) continue;
    for (float s : {-1.0f, 1.0f}) {
      float t = (s * box.half[i] - la[i]) / ld[i];
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  std::sort(ts, ts + n);
  auto f = [&](float t) {
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
      float x = la[i] + ld[i] * t;
      float o = std::fabs(x) - box.half[i];
      if (o > 0) sum += o * o;
    }
    return sum;
  };
  float bestT = 0, bestF = f(0);
  for (int k = 0; k + 1 < n; ++k) {
    float t0 = ts[k], t1 = ts[k + 1];
    if (t1 - t0 < 1e-9f) continue;
    float m = (t0 + t1) * 0.5f;
    // Finds where the derivative is zero, over the axes outside at the midpoint. With half sizes
    // 1, la (3,0,0) and ld (-4,4,0), the interval 0.25 to 0.5 gives num -12 and den 32, so t is
    // 0.375.
    float num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
      float x = la[i] + ld[i] * m;
      if (x > box.half[i]) {
        num += (la[i] - box.half[i]) * ld[i];
        den += ld[i] * ld[i];
      } else if (x < -box.half[i]) {
        num += (la[i] + box.half[i]) * ld[i];
        den += ld[i] * ld[i];
      }
    }
    float t = den > kEps ? std::clamp(-num / den, t0, t1) : m;
    float v = f(t);
    if (v < bestF) {
      bestF = v;
      bestT = t;
    }
  }
  float v1 = f(1);
  if (v1 < bestF) {
    bestF = v1;
    bestT = 1;
  }
  if (bestF > 0) return a + (b - a) * bestT;
  // The segment enters the box: push out from the point that sits deepest.
  auto inner = [&](Vec3 l) {
    float g = box.half.x - std::fabs(l.x);
    g = std::min(g, box.half.y - std::fabs(l.y));
    return std::min(g, box.half.z - std::fabs(l.z));
  };
  // The distance is zero throughout the box and cannot rank these points, so they are compared by
  // their smallest gap to a face.
  Vec3 cands[3] = {a, b, ClosestOnSegment(box.center, a, b)};
  Vec3 best = cands[0];
  float bestIn = inner(ToBox(box, cands[0]));
  for (int i = 1; i < 3; ++i) {
    float g = inner(ToBox(box, cands[i]));
    if (g > bestIn) {
      bestIn = g;
      best = cands[i];
    }
  }
  return best;
}

// Two boxes are apart exactly when their projections are disjoint on one of 15 axes: three face
// axes of each box and nine edge cross products. The axis of least overlap becomes the normal.
bool BoxBox(const WorldShape& a, const WorldShape& b, Contact* out) {
  Vec3 t = a.center - b.center;
  float bestDepth = std::numeric_limits<float>::max();
  Vec3 bestAxis = Vec3::Up();
  auto test = [&](Vec3 L) {
    float l2 = L.SqrLength();
    if (l2 < 1e-8f) return true;  // parallel edges: covered by the face axes
    L = L / std::sqrt(l2);
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += a.half[i] * std::fabs(Dot(a.axis[i], L));
      rb += b.half[i] * std::fabs(Dot(b.axis[i], L));
    }
    float dist = Dot(t, L);
    float depth = ra + rb - std::fabs(dist);
    if (depth < 0) return false;
    // The strict comparison keeps the earlier axis on a tie, so face axes win over edge axes.
    if (depth < bestDepth) {
      bestDepth = depth;
      bestAxis = dist >= 0 ? L : -L;
    }
    return true;
  };
  for (int i = 0; i < 3; ++i)
    if (!test(a.axis[i]) || !test(b.axis[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!test(Cross(a.axis[i], b.axis[j]))) return false;
  if (out) {
    out->normal = bestAxis;
    out->depth = bestDepth;
    // Deepest support point of a along -normal, pulled back half the depth.
    Vec3 p = a.center;
    for (int i = 0; i < 3; ++i) p -= a.axis[i] * (a.half[i] * (Dot(a.axis[i], bestAxis) >= 0 ? 1.0f : -1.0f));
    out->point = p + bestAxis * (bestDepth * 0.5f);
  }
  return true;
}

Contact Flip(Contact c) {
  c.normal = -c.normal;
  return c;
}

}  // namespace

WorldShape MakeSphere(Vec3 center, float radius) {
  WorldShape s;
  s.kind = ColliderShape::Sphere;
  s.center = s.p0 = s.p1 = center;
  s.radius = radius;
  Vec3 r{radius, radius, radius};
  s.bounds = {center - r, center + r};
  return s;
}

bool Overlap(const WorldShape& a, const WorldShape& b, Contact* out) {
  using K = ColliderShape;
  // Order by kind (sphere, capsule, box) and flip the answer back.
  if (int(a.kind) > int(b.kind)) {
    // The swapped call is already in order, so this recurses once. The local contact is requested
    // only when the caller wants one.
    Contact c;
    bool hit = Overlap(b, a, out ? &c : nullptr);
    if (hit && out) *out = Flip(c);
    return hit;
  }
  switch (a.kind) {
    case K::Sphere:
      if (b.kind == K::Sphere) return BallBall(a.center, a.radius, b.center, b.radius, out);
      if (b.kind == K::Capsule)
        return BallBall(a.center, a.radius, ClosestOnSegment(a.center, b.p0, b.p1), b.radius, out);
      return BallBox(a.center, a.radius, b, out);
    case K::Capsule:
      if (b.kind == K::Capsule) {
        Vec3 c1, c2;
        ClosestSegmentSegment(a.p0, a.p1, b.p0, b.p1, c1, c2);
        return BallBall(c1, a.radius, c2, b.radius, out);
      }
      return BallBox(SegmentPointNearestBox(a.p0, a.p1, b), a.radius, b, out);
    case K::Box:
      return BoxBox(a, b, out);
  }
  return false;
}

namespace {

// Takes the nearer root of the ray-sphere quadratic, which is a distance only if the direction has
// unit length. From x -5 along +x towards a unit ball at the origin, b is -5, cc 24, h 1 and t 4.
bool RayBall(const Ray& ray, Vec3 c, float r, float& t) {
  Vec3 oc = ray.origin - c;
  float b = Dot(oc, ray.direction);
  float cc = oc.SqrLength() - r * r;
  if (cc < 0) return false;  // starts inside
  float h = b * b - cc;
  if (h < 0) return false;
  t = -b - std::sqrt(h);
  return t >= 0;
}

}  // namespace

bool RayBounds(const Ray& ray, const Bounds& b, float maxDistance, float& tEnter) {
  // The stretch of ray inside the slabs checked so far. Each axis can only shrink it, and an empty
  // stretch is a miss, which leaves tEnter unwritten.
  float t0 = 0, t1 = maxDistance;
  for (int i = 0; i < 3; ++i) {
    float o = ray.origin[i], d = ray.direction[i];
    if (std::fabs(d) < 1e-12f) {
      if (o < b.min[i] || o > b.max[i]) return false;
      continue;
    }
    float inv = 1.0f / d;
    float ta = (b.min[i] - o) * inv, tb = (b.max[i] - o) * inv;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  tEnter = t0;
  return true;
}

bool RayCast(const Ray& ray, const WorldShape& s, float maxDistance, float& distance, Vec3& normal) {
  switch (s.kind) {
    case ColliderShape::Sphere: {
      float t;
      if (!RayBall(ray, s.center, s.radius, t) || t > maxDistance) return false;
      distance = t;
      normal = (ray.GetPoint(t) - s.center).Normalized();
      return true;
    }
    case ColliderShape::Box: {
      Vec3 o = ToBox(s, ray.origin);
      Vec3 d{Dot(ray.direction, s.axis[0]), Dot(ray.direction, s.axis[1]), Dot(ray.direction, s.axis[2])};
      if (std::fabs(o.x) < s.half.x && std::fabs(o.y) < s.half.y && std::fabs(o.z) < s.half.z) return false;
      float t0 = 0, t1 = maxDistance;
      int axis = -1;
      float sign = 0;
      for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
          if (std::fabs(o[i]) > s.half[i]) return false;
          continue;
        }
        float inv = 1.0f / d[i];
        float ta = (-s.half[i] - o[i]) * inv, tb = (s.half[i] - o[i]) * inv;
        // A ray moving in the positive direction meets the negative face first, so the outward
        // sign is -1; the swap reverses that.
        float enterSign = -1;
        if (ta > tb) {
          std::swap(ta, tb);
          enterSign = 1;
        }
        if (ta > t0) {
          t0 = ta;
          axis = i;
          sign = enterSign;
        }
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
      }
      // No face was entered beyond distance 0, as when the origin lies on the surface and the ray
      // leaves, so there is no normal to report.
      if (axis < 0) return false;
      distance = t0;
      Vec3 n{};
      n[axis] = sign;
      normal = FromBoxDir(s, n);
      return true;
    }
    case ColliderShape::Capsule: {
      Vec3 ba = s.p1 - s.p0;
      // Starting inside the capsule: no hit.
      if ((ray.origin - ClosestOnSegment(ray.origin, s.p0, s.p1)).SqrLength() < s.radius * s.radius) return false;
      // The surface is two end balls plus a cylinder side. With the origin outside, the smallest
      // entry among them is the capsule's own.
      float best = std::numeric_limits<float>::max();
      Vec3 bestN{};
      float t;
      for (Vec3 c : {s.p0, s.p1})
        if (RayBall(ray, c, s.radius, t) && t < best) {
          best = t;
          bestN = (ray.GetPoint(t) - c).Normalized();
        }
      float baba = ba.SqrLength();
      if (baba > kEps) {
        Vec3 oc = ray.origin - s.p0;
        float bard = Dot(ba, ray.direction), baoc = Dot(ba, oc);
        // When the ray runs along the axis k2 nears zero and the end balls decide alone. For p0
        // (0,0,0), p1 (0,2,0), radius 0.5 and a ray from (-3,1,0) along +x, k2 is 4, k1 -12 and k0
        // 35, so tc is 2.5.
        float k2 = baba - bard * bard;
        float k1 = baba * Dot(oc, ray.direction) - baoc * bard;
        float k0 = baba * oc.SqrLength() - baoc * baoc - s.radius * s.radius * baba;
        float h = k1 * k1 - k2 * k0;
        if (k2 > kEps && h >= 0) {
          float tc = (-k1 - std::sqrt(h)) / k2;
          // y / baba is the fraction along the segment; a hit outside 0 to 1 is on the endless
          // cylinder, not the capsule.
          float y = baoc + tc * bard;
          if (tc >= 0 && y > 0 && y < baba && tc < best) {
            best = tc;
            bestN = ((oc + ray.direction * tc - ba * (y / baba)) / s.radius).Normalized();
          }
        }
      }
      if (best > maxDistance) return false;
      distance = best;
      normal = bestN;
      return true;
    }
  }
  return false;
}

}  // namespace cf::geom
