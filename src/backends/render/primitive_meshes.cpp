/*
 * Builds unit-sized shapes as vertices with normals plus triangle indices, in plain memory.
 * BuildPrimitiveMesh picks a builder, and the builders share Add for vertices and Quad, Disc and
 * Side for faces. Vertices are repeated wherever two faces need different normals, which is what
 * makes an edge look hard. Indices are 16 bits wide, so a mesh must stay within 65536 vertices.
 */
#include "backends/render/primitive_meshes.h"

#include <cmath>

namespace cf {
namespace {

constexpr int kSegments = 16;  // around the Y axis: low-poly but round enough on a phone
// Keep this even: Sphere takes ring kRings / 2 as the equator, and 5 of 10 puts phi at exactly a
// quarter turn.
constexpr int kRings = 10;     // pole to pole

// The corners must run around the outline, since the quad is split along the diagonal from a to c.
void Quad(MeshData& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

uint16_t Add(MeshData& m, Vec3 p, Vec3 n) {
  m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
  return uint16_t(m.vertices.size() - 1);
}

MeshData Box() {
  MeshData m;
  // Each corner is stored three times, once per touching face, giving 24 vertices with flat
  // normals.
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : normals) {
    // Two axes spanning the face.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = Cross(n, u);
    Vec3 c = n * 0.5f;
    uint16_t a = Add(m, c - u * 0.5f - v * 0.5f, n);
    uint16_t b = Add(m, c + u * 0.5f - v * 0.5f, n);
    uint16_t d = Add(m, c + u * 0.5f + v * 0.5f, n);
    uint16_t e = Add(m, c - u * 0.5f + v * 0.5f, n);
    Quad(m, a, b, d, e);
  }
  return m;
}

// A UV sphere of radius 0.5; the upper half is lifted by `stretch` and the
// lower one lowered by it, which turns it into a capsule.
MeshData Sphere(float stretch) {
  MeshData m;
  int rings = kRings + (stretch > 0 ? 1 : 0);  // a duplicated equator for the capsule
  for (int r = 0; r <= rings; ++r) {
    // For the capsule, rows 5 and 6 both use the equator's angle, one lifted by stretch and one
    // lowered. With stretch 0.5 they lie at y = 0.5 and -0.5, and the quads between them form the
    // straight wall.
    int rr = stretch > 0 && r > kRings / 2 ? r - 1 : r;
    float phi = kPi * float(rr) / float(kRings);
    float y = std::cos(phi) * 0.5f, ring = std::sin(phi) * 0.5f;
    float lift = stretch > 0 ? (r <= kRings / 2 ? stretch : -stretch) : 0;
    // The first column is repeated at the full turn, so a row has 17 vertices; the index stride
    // below depends on it.
    for (int s = 0; s <= kSegments; ++s) {
      float th = 2 * kPi * float(s) / float(kSegments);
      Vec3 n{std::cos(th) * std::sin(phi), std::cos(phi), std::sin(th) * std::sin(phi)};
      Add(m, {std::cos(th) * ring, y + lift, std::sin(th) * ring}, n);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      uint16_t a = uint16_t(r * (kSegments + 1) + s), b = uint16_t(a + kSegments + 1);
      Quad(m, a, uint16_t(a + 1), uint16_t(b + 1), b);
    }
  return m;
}

void Disc(MeshData& m, float y, float radius, Vec3 n) {
  uint16_t c = Add(m, {0, y, 0}, n);
  for (int s = 0; s <= kSegments; ++s) {
    float th = 2 * kPi * float(s) / float(kSegments);
    Add(m, {std::cos(th) * radius, y, std::sin(th) * radius}, n);
  }
  for (int s = 0; s < kSegments; ++s) m.indices.insert(m.indices.end(), {c, uint16_t(c + 1 + s), uint16_t(c + 2 + s)});
}

// Side of a (truncated) cone from (y0, r0) to (y1, r1).
void Side(MeshData& m, float y0, float r0, float y1, float r1) {
  // The normal tilts up as the side narrows: a cone with radius 0.5 over height 1 gets slope 0.5,
  // a cylinder 0. The two heights must differ.
  float slope = (r0 - r1) / (y1 - y0);
  uint16_t base = uint16_t(m.vertices.size());
  for (int s = 0; s <= kSegments; ++s) {
    float th = 2 * kPi * float(s) / float(kSegments);
    Vec3 n = Vec3{std::cos(th), slope, std::sin(th)}.Normalized();
    Add(m, {std::cos(th) * r0, y0, std::sin(th) * r0}, n);
    Add(m, {std::cos(th) * r1, y1, std::sin(th) * r1}, n);
  }
  // Vertices alternate between the y0 and y1 rims, so the next column is two indices on.
  for (int s = 0; s < kSegments; ++s) {
    uint16_t a = uint16_t(base + 2 * s);
    Quad(m, a, uint16_t(a + 2), uint16_t(a + 3), uint16_t(a + 1));
  }
}

MeshData Cylinder() {
  MeshData m;
  Side(m, -1, 0.5f, 1, 0.5f);
  Disc(m, 1, 0.5f, {0, 1, 0});
  Disc(m, -1, 0.5f, {0, -1, 0});
  return m;
}

MeshData Cone() {
  MeshData m;
  Side(m, -0.5f, 0.5f, 0.5f, 0.0f);
  Disc(m, -0.5f, 0.5f, {0, -1, 0});
  return m;
}

MeshData Plane() {
  MeshData m;
  Vec3 n{0, 1, 0};
  uint16_t a = Add(m, {-0.5f, 0, -0.5f}, n), b = Add(m, {0.5f, 0, -0.5f}, n);
  uint16_t c = Add(m, {0.5f, 0, 0.5f}, n), d = Add(m, {-0.5f, 0, 0.5f}, n);
  Quad(m, a, b, c, d);
  return m;
}

// A fan from the centre through an outline of four quarter circles.
MeshData RoundedPanel() {
  constexpr float kRadius = 0.15f;
  constexpr int kCornerSteps = 5;
  MeshData m;
  Vec3 n{0, 0, -1};
  uint16_t c = Add(m, {0, 0, 0}, n);
  const Vec2 centres[4] = {{0.5f - kRadius, 0.5f - kRadius},
                           {-0.5f + kRadius, 0.5f - kRadius},
                           {-0.5f + kRadius, -0.5f + kRadius},
                           {0.5f - kRadius, -0.5f + kRadius}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= kCornerSteps; ++i) {
      // Corner k sweeps the quarter turn from k * 90 degrees, so the centres must be listed in
      // that same order around the panel.
      float th = (float(k) + float(i) / float(kCornerSteps)) * kPi * 0.5f;
      Add(m, {centres[k].x + std::cos(th) * kRadius, centres[k].y + std::sin(th) * kRadius, 0}, n);
    }
  uint16_t count = uint16_t(m.vertices.size() - 1);
  // The modulo closes the fan: of 24 outline points, the last (i = 23) joins back to vertex 1.
  for (uint16_t i = 0; i < count; ++i)
    m.indices.insert(m.indices.end(), {c, uint16_t(1 + i), uint16_t(1 + (i + 1) % count)});
  return m;
}

}  // namespace

MeshData BuildPrimitiveMesh(PrimitiveMesh kind) {
  switch (kind) {
    case PrimitiveMesh::Box:
      return Box();
    case PrimitiveMesh::Sphere:
      return Sphere(0);
    case PrimitiveMesh::Capsule:
      return Sphere(0.5f);
    case PrimitiveMesh::Cylinder:
      return Cylinder();
    case PrimitiveMesh::Cone:
      return Cone();
    case PrimitiveMesh::Plane:
      return Plane();
    case PrimitiveMesh::RoundedPanel:
      return RoundedPanel();
    case PrimitiveMesh::Count:
      break;
  }
  // Count or an unlisted value still yields a drawable mesh.
  return Box();
}

}  // namespace cf
