/*
 * Turns a theme and a few positions into look-only props: plants and stones, walls, towers,
 * banners, torches and hedges, each assembled from scaled primitive meshes added to the caller's
 * StaticMeshBatch. Random variety comes from the PlaceDice passed in, which PickScenery uses to
 * choose a kind and Scenery to vary its shade, turn and shape, so the order of calls on one dice
 * decides the result. Walls and hedges share SpanOf for their direction and length. Two further
 * functions put the theme into the render settings and into a light.
 */
#include "presentation/place_kit.h"

#include <algorithm>
#include <cmath>

namespace cf {

// A SplitMix64 step: the state moves on by a fixed odd constant, wrapping as unsigned arithmetic
// does, and a mixed copy becomes the output.
float PlaceDice::Next() {
  uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  // The top 24 bits over 2^24 fit a float's precision exactly, so the result runs from 0 up to but
  // not including 1; keeping more bits could round up to 1.
  return float((z ^ (z >> 31)) >> 40) / float(1 << 24);
}

// A factor above 1 lightens and one below darkens. The clamp stops a bright channel overshooting,
// so 0.95 at 1.08 gives 1 and not 1.026; alpha passes through unscaled.
Color Shade(Color c, float k) {
  return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f), c.a};
}

void ApplyPlaceTheme(const WorldTheme& t, RenderSettings& rs, float groundY, float fogStart, float fogEnd) {
  // Must come first: ApplyTheme writes the settings too, and the caller's ground height and fog
  // range have to win. The null light leaves lighting to ApplyThemeColours.
  ApplyTheme(t, rs, nullptr);
  rs.groundY = groundY;
  rs.fogStart = fogStart;
  rs.fogEnd = fogEnd;
}

// Leaves the light's direction alone, so a place keeps the sun angle it has set.
void ApplyThemeColours(const WorldTheme& t, Light& sun) {
  sun.color = t.sun;
  sun.intensity = t.sunIntensity;
  sun.ambient = t.ambientSky;
  sun.groundAmbient = t.ambientGround;
}

namespace place {
namespace {

constexpr Color kPole{0.32f, 0.26f, 0.22f, 1};
constexpr Color kIron{0.28f, 0.28f, 0.32f, 1};
constexpr Color kFlame{1.0f, 0.62f, 0.18f, 1};

Quat Yaw(float deg) { return Quat::Euler(0, deg, 0); }

}  // namespace

// One draw settles the choice by halving: each kind takes half of what is left and the last takes
// the rest, so three kinds get 1/2, 1/4 and 1/4. A draw of 0.8 misses the first, is stretched to
// 0.6, misses the second and lands on the third. An empty list draws nothing.
SceneryKind PickScenery(const WorldTheme& t, PlaceDice& dice) {
  if (t.scenery.empty()) return SceneryKind::Rock;
  float r = dice.Next();
  for (std::size_t i = 0; i + 1 < t.scenery.size(); ++i) {
    if (r < 0.5f) return t.scenery[i];
    r = (r - 0.5f) * 2.0f;
  }
  return t.scenery.back();
}

// The point p is the foot on the ground. Kinds use different numbers of draws, so adding or
// removing one shifts whatever is drawn later from the same dice.
void Scenery(StaticMeshBatch& b, SceneryKind kind, Vec3 p, float size, const WorldTheme& t, PlaceDice& dice) {
  float k = dice.Range(0.88f, 1.1f);
  // The yaw turns a piece about its own centre; offsets between pieces are not turned with it.
  Quat yaw = Yaw(dice.Range(0, 360));
  switch (kind) {
    case SceneryKind::Pine: {
      float h = 3.2f * size;
      b.Add(PrimitiveMesh::Cylinder, p + Vec3{0, h * 0.15f, 0}, yaw, {0.35f * size, h * 0.15f, 0.35f * size}, t.trunk);
      // At size 1 the three tiers start at about 1.02, 1.73 and 2.43 and narrow from 1.9 to 1.0.
      // Each cone is lifted by half its own height, so y is its base, and it reaches into the tier
      // above.
      for (int i = 0; i < 3; ++i) {
        float w = (1.9f - 0.45f * float(i)) * size, y = h * (0.32f + 0.22f * float(i));
        b.Add(PrimitiveMesh::Cone, p + Vec3{0, y + w * 0.45f, 0}, yaw, {w, w * 0.9f, w},
              Shade(i == 2 ? t.foliage2 : t.foliage, k));
      }
      break;
    }
    case SceneryKind::RoundTree:
    case SceneryKind::Blossom: {
      float h = 2.0f * size;
      b.Add(PrimitiveMesh::Cylinder, p + Vec3{0, h * 0.5f, 0}, yaw, {0.3f * size, h * 0.5f, 0.3f * size}, t.trunk);
      Color leaf = Shade(dice.Next() < 0.5f ? t.foliage : t.foliage2, k);
      b.Add(PrimitiveMesh::Sphere, p + Vec3{0, h + 0.7f * size, 0}, yaw, Vec3{2.2f, 1.9f, 2.2f} * size, leaf);
      b.Add(PrimitiveMesh::Sphere, p + Vec3{0.6f * size, h + 0.2f * size, 0.3f * size}, yaw, Vec3::One() * 1.3f * size,
            Shade(leaf, 0.9f));
      break;
    }
    case SceneryKind::Bush:
      b.Add(PrimitiveMesh::Sphere, p + Vec3{0, 0.35f * size, 0}, yaw, {1.4f * size, 0.9f * size, 1.2f * size},
            Shade(t.foliage2, k));
      b.Add(PrimitiveMesh::Sphere, p + Vec3{0.5f * size, 0.25f * size, 0.2f * size}, yaw, Vec3::One() * 0.8f * size,
            Shade(t.foliage, k));
      break;
    // Centred a quarter of its height up, so the stone looks sunk into the ground even when
    // tilted.
    case SceneryKind::Rock:
      b.Add(PrimitiveMesh::Sphere, p + Vec3{0, 0.25f * size, 0},
            Quat::Euler(dice.Range(-15, 15), dice.Range(0, 360), 0), {1.6f * size, 1.0f * size, 1.2f * size},
            Shade(t.rock, k));
      if (dice.Next() < 0.5f)
        b.Add(PrimitiveMesh::Box, p + Vec3{0.7f * size, 0.2f * size, -0.3f * size},
              Quat::Euler(dice.Range(-20, 20), dice.Range(0, 90), dice.Range(-20, 20)), Vec3::One() * 0.6f * size,
              Shade(t.rock, 0.85f));
      break;
    case SceneryKind::Cactus: {
      float h = 2.4f * size;
      Color g = Shade(t.foliage, k);
      b.Add(PrimitiveMesh::Capsule, p + Vec3{0, h * 0.5f, 0}, yaw, {0.55f * size, h * 0.5f, 0.55f * size}, g);
      b.Add(PrimitiveMesh::Capsule, p + Vec3{0.45f * size, h * 0.55f, 0}, Quat::Euler(0, 0, -20),
            {0.32f * size, 0.45f * size, 0.32f * size}, g);
      b.Add(PrimitiveMesh::Capsule, p + Vec3{-0.42f * size, h * 0.4f, 0}, Quat::Euler(0, 0, 25),
            {0.3f * size, 0.38f * size, 0.3f * size}, g);
      break;
    }
    case SceneryKind::Crystal:
      for (int i = 0; i < 3; ++i) {
        float h = dice.Range(1.2f, 2.6f) * size;
        Vec3 at = p + Vec3{dice.Range(-0.6f, 0.6f) * size, h * 0.5f, dice.Range(-0.6f, 0.6f) * size};
        b.Add(PrimitiveMesh::Cone, at, Quat::Euler(dice.Range(-18, 18), dice.Range(0, 360), dice.Range(-18, 18)),
              {0.5f * size, h, 0.5f * size}, Shade(t.accent, k))
            .emission = 0.35f;
      }
      break;
  }
}

namespace {

// A straight run of wall or hedge from one foot to the other: its direction,
// its turn, its middle and its length (none for a run too short to draw).
struct Span {
  // Users unpack these fields by position, so reordering them would silently swap dir and mid,
  // which share a type.
  Vec3 dir;
  Quat rot;
  Vec3 mid;
  float len = 0;
};

// On false only len has been written. The length check also keeps the division away from zero. The
// rotation points local z along the run, which is why callers give the length as a box's z size.
bool SpanOf(Vec3 from, Vec3 to, Span& out) {
  const Vec3 d = to - from;
  out.len = d.Length();
  if (out.len < 0.1f) return false;
  out.dir = d / out.len;
  out.rot = Quat::LookRotation(out.dir);
  out.mid = (from + to) * 0.5f;
  return true;
}

}  // namespace

void CrenellatedWall(StaticMeshBatch& b, Vec3 from, Vec3 to, float height, float thickness, Color stone) {
  Span sp;
  if (!SpanOf(from, to, sp)) return;
  const auto& [dir, rot, mid, len] = sp;
  StaticInstance& body =
      b.Add(PrimitiveMesh::Box, mid + Vec3{0, height * 0.5f, 0}, rot, {thickness, height, len}, stone);
  // The returned record is finished before the next Add, so nothing depends on where the batch
  // keeps its records.
  body.material = SurfaceMaterial::Tiles;
  body.materialParam = 0.55f;  // courses of small ashlar
  b.Add(PrimitiveMesh::Box, mid + Vec3{0, 0.18f, 0}, rot, {thickness + 0.24f, 0.36f, len + 0.1f}, Shade(stone, 0.78f));
  b.Add(PrimitiveMesh::Box, mid + Vec3{0, height - 0.06f, 0}, rot, {thickness + 0.16f, 0.14f, len + 0.08f},
        Shade(stone, 1.08f));
  // Rounding down keeps at least 1.3 between centres on longer walls, more than the 0.7 a merlon
  // takes; a short wall still gets one. A length of 4 gives three, centred at 0.67, 2 and 3.33,
  // leaving half a step at both ends.
  const int merlons = std::max(1, int(len / 1.3f));
  for (int i = 0; i < merlons; ++i) {
    const Vec3 at = from + dir * ((float(i) + 0.5f) * len / float(merlons));
    b.Add(PrimitiveMesh::Box, at + Vec3{0, height + 0.28f, 0}, rot, {thickness + 0.05f, 0.56f, 0.7f},
          Shade(stone, 0.92f));
  }
}

void Tower(StaticMeshBatch& b, Vec3 foot, float diameter, float height, Color stone, Color roof) {
  StaticInstance& body = b.Add(PrimitiveMesh::Cylinder, foot + Vec3{0, height * 0.5f, 0}, Quat{},
                               {diameter, height * 0.5f, diameter}, stone);
  body.material = SurfaceMaterial::Tiles;
  body.materialParam = 0.6f;
  b.Add(PrimitiveMesh::Cylinder, foot + Vec3{0, height + 0.12f, 0}, Quat{}, {diameter * 1.18f, 0.12f, diameter * 1.18f},
        Shade(stone, 1.08f));
  // The roof's alpha is the switch: above zero builds a cone with a flag and returns, otherwise
  // the top stays open with merlons. The cone's base rests on the rim, whose top is at height +
  // 0.24.
  if (roof.a > 0) {
    b.Add(PrimitiveMesh::Cone, foot + Vec3{0, height + 0.24f + diameter * 0.55f, 0}, Quat{},
          {diameter * 1.3f, diameter * 1.1f, diameter * 1.3f}, roof);
    b.Add(PrimitiveMesh::Box, foot + Vec3{0, height + 0.24f + diameter * 1.3f, 0}, Quat{}, {0.06f, 0.7f, 0.06f}, kIron);
    b.Add(PrimitiveMesh::Box, foot + Vec3{0.28f, height + 0.24f + diameter * 1.45f, 0}, Quat{}, {0.5f, 0.32f, 0.03f},
          roof)
        .castShadows = false;
    return;
  }
  const float r = diameter * 0.5f;
  for (int i = 0; i < 6; ++i) {
    // Six merlons, 60 degrees apart. The yaw is negated because a positive one turns x towards
    // negative z, while the angle here runs towards positive z; this way each block faces
    // outwards.
    const float a = float(i) * (2 * kPi / 6);
    b.Add(PrimitiveMesh::Box, foot + Vec3{std::cos(a) * r, height + 0.5f, std::sin(a) * r}, Yaw(-a * 180 / kPi),
          {0.42f, 0.5f, 0.42f}, Shade(stone, 0.92f));
  }
}

void Banner(StaticMeshBatch& b, Vec3 foot, float height, Color cloth, Color trim) {
  b.Add(PrimitiveMesh::Cylinder, foot + Vec3{0, height * 0.5f, 0}, Quat{}, {0.12f, height * 0.5f, 0.12f}, kPole);
  b.Add(PrimitiveMesh::Sphere, foot + Vec3{0, height + 0.08f, 0}, Quat{}, Vec3::One() * 0.2f, trim).emission = 0.2f;
  // The crossbar and the cloth hang in front of the pole, towards the camera.
  b.Add(PrimitiveMesh::Box, foot + Vec3{0, height - 0.12f, -0.1f}, Quat{}, {0.9f, 0.07f, 0.07f}, kPole);
  // Half the pole at most, so a short banner stays off the ground: a height of 3 drops 1.5, a
  // height of 4 stops at 1.7. The tail is a 0.55 square on its corner, whose diagonal matches the
  // cloth's 0.78 width.
  const float drop = std::min(1.7f, height * 0.5f);
  b.Add(PrimitiveMesh::Box, foot + Vec3{0, height - 0.15f - drop * 0.5f, -0.12f}, Quat{}, {0.78f, drop, 0.03f}, cloth);
  // A pointed tail and a band of trim.
  b.Add(PrimitiveMesh::Box, foot + Vec3{0, height - 0.15f - drop, -0.12f}, Quat::Euler(0, 0, 45),
        {0.55f, 0.55f, 0.028f}, cloth);
  // Set slightly further forward than the cloth, so the trim's face is not hidden inside it.
  b.Add(PrimitiveMesh::Box, foot + Vec3{0, height - 0.15f - drop * 0.32f, -0.14f}, Quat{}, {0.78f, 0.09f, 0.02f}, trim)
      .castShadows = false;
  b.Add(PrimitiveMesh::Sphere, foot + Vec3{0, height - 0.15f - drop * 0.6f, -0.14f}, Quat{}, {0.3f, 0.3f, 0.02f}, trim)
      .castShadows = false;
}

void Torch(StaticMeshBatch& b, Vec3 foot, float height) {
  b.Add(PrimitiveMesh::Cylinder, foot + Vec3{0, height * 0.5f, 0}, Quat{}, {0.14f, height * 0.5f, 0.14f}, kPole);
  b.Add(PrimitiveMesh::Cylinder, foot + Vec3{0, height + 0.06f, 0}, Quat{}, {0.3f, 0.08f, 0.3f}, kIron);
  StaticInstance& f =
      b.Add(PrimitiveMesh::Cone, foot + Vec3{0, height + 0.32f, 0}, Quat{}, {0.26f, 0.45f, 0.26f}, kFlame);
  // Fully emissive, and without a shadow, since a flame should not darken the ground around it.
  f.emission = 1.0f;
  f.castShadows = false;
}

void Hedge(StaticMeshBatch& b, Vec3 from, Vec3 to, float height, float thickness, Color leaf) {
  Span sp;
  if (!SpanOf(from, to, sp)) return;
  const auto& [dir, rot, mid, len] = sp;
  b.Add(PrimitiveMesh::Box, mid + Vec3{0, height * 0.45f, 0}, rot, {thickness, height * 0.9f, len}, leaf);
  // Rounded tufts along the top break the box's straight edge.
  const int tufts = std::max(1, int(len / 1.1f));
  // Tufts are centred just below the box's top at 0.9 of the height, so they show as low domes.
  // Alternating shades keep neighbours distinct: a length of 5 gives four, 1.25 apart and 1.3
  // long, which overlap.
  for (int i = 0; i < tufts; ++i) {
    const Vec3 at = from + dir * ((float(i) + 0.5f) * len / float(tufts));
    b.Add(PrimitiveMesh::Sphere, at + Vec3{0, height * 0.88f, 0}, rot, {thickness * 1.05f, 0.5f, 1.3f},
          Shade(leaf, i % 2 ? 1.06f : 0.96f));
  }
}

}  // namespace place
}  // namespace cf
