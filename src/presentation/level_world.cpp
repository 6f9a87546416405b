/*
 * Builds the look of a level from its plan: a colour theme chosen by level number, causeways under
 * the roads, a walled courtyard and scattered scenery. The geometry goes into one StaticMeshBatch
 * on the returned root. Roads are laid first and leave their segments behind, the arena then
 * widens its bounds, and the scenery pass tests candidate spots against both, so that order must
 * hold. Theme settings are applied during the build and once more from a component's Start, when a
 * light made later can be found.
 */
#include "presentation/level_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render_scene.h"
#include "platform/world.h"
#include "presentation/place_kit.h"

namespace cf {
namespace {

constexpr Color C(float r, float g, float b) { return {r, g, b, 1}; }

// Six themes, ten levels each: bright and saturated, every one with its own
// sky, ground and plants so a player feels the journey.
const std::vector<WorldTheme>& Themes() {
  // Filled once, on the first call, and constant afterwards, so references handed out by
  // ThemeForLevel stay valid. The push order is the order in which levels meet the themes.
  static const std::vector<WorldTheme> themes = [] {
    std::vector<WorldTheme> t;
    WorldTheme meadow;
    meadow.name = "meadow";
    meadow.skyTop = C(0.22f, 0.52f, 0.95f);
    meadow.skyHorizon = C(0.78f, 0.90f, 1.00f);
    meadow.ground = C(0.45f, 0.74f, 0.32f);
    meadow.ground2 = C(0.36f, 0.64f, 0.27f);
    meadow.sun = C(1.00f, 0.96f, 0.88f);
    meadow.ambientSky = C(0.50f, 0.56f, 0.66f);
    meadow.ambientGround = C(0.30f, 0.33f, 0.24f);
    meadow.road = C(0.36f, 0.38f, 0.44f);
    meadow.causeway = C(0.72f, 0.66f, 0.56f);
    meadow.courtyard = C(0.80f, 0.74f, 0.62f);
    meadow.pit = C(0.42f, 0.30f, 0.20f);
    meadow.foliage = C(0.20f, 0.58f, 0.26f);
    meadow.foliage2 = C(0.40f, 0.72f, 0.25f);
    meadow.trunk = C(0.45f, 0.30f, 0.18f);
    meadow.rock = C(0.60f, 0.60f, 0.62f);
    meadow.accent = C(1.00f, 0.82f, 0.20f);
    // Order sets frequency in BuildLevelWorld: half pines, a quarter round trees, an eighth each
    // of bushes and rocks.
    meadow.scenery = {SceneryKind::Pine, SceneryKind::RoundTree, SceneryKind::Bush, SceneryKind::Rock};
    t.push_back(meadow);

    // Later themes start as copies of meadow and override what differs, so a change to meadow
    // shows wherever a field is not set again; autumn, for one, keeps its road, causeway and pit
    // colours.
    WorldTheme autumn = meadow;
    autumn.name = "autumn";
    autumn.skyTop = C(0.30f, 0.50f, 0.88f);
    autumn.skyHorizon = C(1.00f, 0.86f, 0.70f);
    autumn.ground = C(0.70f, 0.62f, 0.30f);
    autumn.ground2 = C(0.60f, 0.50f, 0.24f);
    autumn.sun = C(1.00f, 0.88f, 0.70f);
    autumn.ambientGround = C(0.36f, 0.30f, 0.20f);
    autumn.foliage = C(0.92f, 0.45f, 0.12f);
    autumn.foliage2 = C(0.85f, 0.22f, 0.15f);
    autumn.accent = C(0.95f, 0.75f, 0.25f);
    autumn.scenery = {SceneryKind::RoundTree, SceneryKind::Pine, SceneryKind::Bush, SceneryKind::Rock};
    t.push_back(autumn);

    WorldTheme desert = meadow;
    desert.name = "desert";
    desert.skyTop = C(0.25f, 0.58f, 0.92f);
    desert.skyHorizon = C(0.98f, 0.92f, 0.76f);
    desert.ground = C(0.93f, 0.80f, 0.52f);
    desert.ground2 = C(0.86f, 0.70f, 0.44f);
    desert.sun = C(1.00f, 0.95f, 0.82f);
    desert.ambientGround = C(0.45f, 0.36f, 0.24f);
    desert.causeway = C(0.86f, 0.62f, 0.40f);
    desert.courtyard = C(0.90f, 0.76f, 0.54f);
    desert.pit = C(0.62f, 0.40f, 0.24f);
    desert.foliage = C(0.30f, 0.62f, 0.30f);
    desert.foliage2 = C(0.45f, 0.70f, 0.32f);
    desert.rock = C(0.80f, 0.52f, 0.34f);
    desert.accent = C(0.25f, 0.70f, 0.85f);
    // Naming a kind twice adds up its shares: rocks get 1/4 + 1/8, cacti 1/2 and bushes 1/8.
    desert.scenery = {SceneryKind::Cactus, SceneryKind::Rock, SceneryKind::Rock, SceneryKind::Bush};
    t.push_back(desert);

    WorldTheme snow = meadow;
    snow.name = "snow";
    snow.skyTop = C(0.36f, 0.58f, 0.90f);
    snow.skyHorizon = C(0.88f, 0.94f, 1.00f);
    snow.ground = C(0.95f, 0.97f, 1.00f);
    snow.ground2 = C(0.84f, 0.89f, 0.96f);
    snow.sun = C(1.00f, 0.98f, 0.95f);
    // The one theme that sets this; the others keep the WorldTheme default.
    snow.sunIntensity = 0.9f;
    snow.ambientSky = C(0.56f, 0.62f, 0.74f);
    snow.ambientGround = C(0.42f, 0.45f, 0.52f);
    snow.causeway = C(0.62f, 0.66f, 0.74f);
    snow.courtyard = C(0.78f, 0.82f, 0.88f);
    snow.pit = C(0.40f, 0.48f, 0.62f);
    snow.foliage = C(0.18f, 0.45f, 0.36f);
    snow.foliage2 = C(0.92f, 0.96f, 1.00f);
    snow.rock = C(0.70f, 0.80f, 0.92f);
    snow.accent = C(0.45f, 0.80f, 1.00f);
    snow.scenery = {SceneryKind::Pine, SceneryKind::Pine, SceneryKind::Rock, SceneryKind::Crystal};
    t.push_back(snow);

    WorldTheme canyon = meadow;
    canyon.name = "canyon";
    canyon.skyTop = C(0.32f, 0.28f, 0.62f);
    canyon.skyHorizon = C(1.00f, 0.66f, 0.48f);
    canyon.ground = C(0.62f, 0.34f, 0.24f);
    canyon.ground2 = C(0.52f, 0.27f, 0.20f);
    canyon.sun = C(1.00f, 0.80f, 0.62f);
    canyon.ambientSky = C(0.52f, 0.44f, 0.58f);
    canyon.ambientGround = C(0.36f, 0.22f, 0.18f);
    canyon.causeway = C(0.56f, 0.40f, 0.36f);
    canyon.courtyard = C(0.88f, 0.78f, 0.64f);  // pale sandstone against the red rock
    canyon.pit = C(0.40f, 0.20f, 0.14f);
    canyon.rock = C(0.72f, 0.40f, 0.28f);
    canyon.foliage = C(0.55f, 0.55f, 0.25f);
    canyon.foliage2 = C(0.70f, 0.45f, 0.20f);
    canyon.accent = C(1.00f, 0.40f, 0.75f);
    // Rocks come to 5/8 here, crystals to 1/4 and cacti to 1/8.
    canyon.scenery = {SceneryKind::Rock, SceneryKind::Crystal, SceneryKind::Rock, SceneryKind::Cactus};
    t.push_back(canyon);

    WorldTheme blossom = meadow;
    blossom.name = "blossom";
    blossom.skyTop = C(0.40f, 0.55f, 0.95f);
    blossom.skyHorizon = C(1.00f, 0.86f, 0.92f);
    blossom.ground = C(0.56f, 0.80f, 0.46f);
    blossom.ground2 = C(0.48f, 0.72f, 0.40f);
    blossom.sun = C(1.00f, 0.94f, 0.92f);
    blossom.causeway = C(0.84f, 0.76f, 0.78f);
    blossom.courtyard = C(0.92f, 0.84f, 0.84f);
    blossom.foliage = C(1.00f, 0.62f, 0.78f);
    blossom.foliage2 = C(0.98f, 0.80f, 0.88f);
    blossom.trunk = C(0.40f, 0.26f, 0.22f);
    blossom.accent = C(0.60f, 0.40f, 0.95f);
    blossom.scenery = {SceneryKind::Blossom, SceneryKind::Blossom, SceneryKind::Bush, SceneryKind::Rock};
    t.push_back(blossom);
    return t;
  }();
  return themes;
}

// One stretch of road as built, with its ends already lengthened; the scenery pass keeps clear of
// these.
struct Segment {
  Vec3 a, b;
};

// Measures on the ground plane and ignores height. For a segment from (0,0,0) to (0,0,-10) and a
// point at (3,0,-14), t is clamped to 1 and the distance is 5, taken to the end rather than to the
// endless line.
float DistanceToSegment2D(Vec3 p, const Segment& s) {
  Vec3 ab{s.b.x - s.a.x, 0, s.b.z - s.a.z}, ap{p.x - s.a.x, 0, p.z - s.a.z};
  float len2 = Dot(ab, ab);
  // A segment with no length on the plane counts as its start point, which avoids a division by
  // zero.
  float t = len2 > 1e-6f ? std::clamp(Dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
  Vec3 q{s.a.x + ab.x * t - p.x, 0, s.a.z + ab.z * t - p.z};
  return q.Length();
}

// A kerb rail along one edge of a segment: posts and a bar, low enough that
// the crowd stays in view over it.
void AddRail(StaticMeshBatch& b, Vec3 a, Vec3 c, float side, float halfWidth, Quat rot, const WorldTheme& t) {
  Vec3 d = c - a;
  float len = d.Length();
  if (len < 0.1f) return;
  Vec3 dir = d / len;
  // side is 1 or -1 and flips the offset to the other edge; rot must already face from a to c,
  // since the bar's length runs along its local z.
  Vec3 right = Cross(Vec3::Up(), dir).Normalized() * side;
  Vec3 off = right * (halfWidth + 0.18f);
  Color post = C(0.95f, 0.95f, 0.97f);
  // Counts the gaps, so there is one post more: a 10-unit rail gets 4 gaps of 2.5 and 5 posts. At
  // least one gap keeps the division below valid on short rails.
  int posts = std::max(1, int(len / 2.4f));
  for (int i = 0; i <= posts; ++i) {
    Vec3 p = a + dir * (len * float(i) / float(posts)) + off;
    b.Add(PrimitiveMesh::Box, p + Vec3{0, 0.28f, 0}, rot, {0.16f, 0.56f, 0.16f}, post);
  }
  b.Add(PrimitiveMesh::Box, (a + c) * 0.5f + off + Vec3{0, 0.5f, 0}, rot, {0.12f, 0.12f, len}, t.accent);
}

}  // namespace

int ThemeCount() { return int(Themes().size()); }

// Levels 1 to 10 give index 0, 11 to 20 index 1, and 61 wraps round to the first theme. Zero and
// negative levels count as 1.
const WorldTheme& ThemeForLevel(int level) {
  const auto& t = Themes();
  int i = (std::max(1, level) - 1) / 10;
  return t[std::size_t(i % int(t.size()))];
}

void ApplyTheme(const WorldTheme& theme, RenderSettings& rs, Light* sun) {
  rs.skyTop = theme.skyTop;
  rs.skyHorizon = theme.skyHorizon;
  rs.fogColor = theme.skyHorizon;  // the far ground melts into the sky's foot
  rs.fog = true;
  rs.fogStart = 45;
  rs.fogEnd = 170;
  rs.ground = true;
  rs.groundY = kWorldGroundY;
  rs.groundColor = theme.ground;
  rs.groundColor2 = theme.ground2;
  rs.shadows = true;
  // The scene settings above are written even without a light, so a level built before its sun
  // still gets sky, fog and ground.
  if (!sun) return;
  sun->color = theme.sun;
  sun->intensity = theme.sunIntensity;
  sun->ambient = theme.ambientSky;
  sun->groundAmbient = theme.ambientGround;
  // From behind the player's shoulder (the views look down -z): lit fronts,
  // shadows falling away up the road and a little to the side.
  sun->transform()->SetEulerAngles({52, 155, 0});
}

// Running length at each point, with 0 at the first: gaps of 3 and 4 give 0, 3, 7. An empty list
// gives an empty result.
std::vector<float> DistancesAlong(const std::vector<Vec3>& points) {
  std::vector<float> d(points.size(), 0.0f);
  for (std::size_t i = 1; i < points.size(); ++i) d[i] = d[i - 1] + Distance(points[i - 1], points[i]);
  return d;
}

namespace {

// Applies the theme to a light made after the level (the arena entry makes
// its sun last), once, on the first frame.
class ThemeSun : public Component {
 public:
  int level = 1;
  void Start() override {
    // Looks the light up again at Start, since the build may have found none.
    RenderRegistry& reg = RenderRegistry::Of(world());
    ApplyTheme(ThemeForLevel(level), reg.settings, reg.mainLight());
  }
};

}  // namespace

// Creates the level's static scenery under parent and returns its root. Heights are relative to
// the road surface at 0, with the world ground below it.
GameObject* BuildLevelWorld(Transform* parent, const LevelWorldPlan& plan) {
  const WorldTheme& t = ThemeForLevel(plan.level);
  GameObject* root = GameObject::Create("LevelWorld", parent);
  root->AddComponent<ThemeSun>()->level = plan.level;
  RenderRegistry& reg = RenderRegistry::Of(World::Current());
  ApplyTheme(t, reg.settings, reg.mainLight());
  auto* b = root->AddComponent<StaticMeshBatch>();
  const float half = plan.roadWidth * 0.5f;
  // Drop from road level to the ground, used as the height of the stone banks.
  const float depth = -kWorldGroundY;

  // The causeway: a stone bank under every stretch of road, its rails and
  // the lines at both ends.
  std::vector<Segment> segments;
  for (const auto& road : plan.roads) {
    // The start and finish lines below read two points, so a shorter road is left out entirely.
    if (road.size() < 2) continue;
    for (std::size_t i = 1; i < road.size(); ++i) {
      Vec3 a = road[i - 1], c = road[i];
      Vec3 d = c - a;
      float len = d.Length();
      // Coinciding points have no direction, and dividing by their distance would spoil the
      // rotation.
      if (len < 0.01f) continue;
      Vec3 dir = d / len;
      // Only the outer ends are lengthened; inner joints stay on the road's points. A single
      // 10-unit stretch with a reach of 2 becomes 14 long.
      if (i == 1) a -= dir * plan.roadEndReach;
      if (i + 1 == road.size()) c += dir * plan.roadEndReach;
      segments.push_back({a, c});
      // Drops the slope from the direction, so the bank turns with the road but stays upright.
      Quat rot = Quat::LookRotation({dir.x, 0, dir.z});
      float l = Distance(a, c);
      Vec3 mid = (a + c) * 0.5f;
      // With depth 2 and the road at 0, the box is 1.94 high and centred at -1.03, so it runs from
      // -0.06 down to the ground at -2. The gap on top keeps it under the road surface, and the
      // extra 0.02 of length overlaps neighbouring stretches.
      b->Add(PrimitiveMesh::Box, mid + Vec3{0, -0.06f - (depth - 0.06f) * 0.5f, 0}, rot,
             {plan.roadWidth + 0.7f, depth - 0.06f, l + 0.02f}, t.causeway)
          .material = SurfaceMaterial::Tiles;
      // Refers to the box just added, so it has to be set before AddRail appends more.
      b->items.back().materialParam = 1.2f;
      AddRail(*b, a, c, 1, half, rot, t);
      AddRail(*b, a, c, -1, half, rot, t);
    }
    // Start line and, at the far end, a checkered finish with an arch over it.
    Vec3 s0 = road[0], s1 = road[1];
    Vec3 dir0 = (s1 - s0).Normalized();
    Quat rot0 = Quat::LookRotation({dir0.x, 0, dir0.z});
    // Lifted 0.004 above the road's points so that the flat strip does not flicker against a
    // surface at the same height.
    b->Add(PrimitiveMesh::Plane, s0 + dir0 * 0.2f + Vec3{0, 0.004f, 0}, rot0, {plan.roadWidth, 1, 0.8f},
           C(0.12f, 0.12f, 0.14f))
        .material = SurfaceMaterial::Checker;
    b->items.back().materialParam = 0.4f;
    b->items.back().castShadows = false;
    Vec3 e1 = road.back(), e0 = road[road.size() - 2];
    Vec3 dir1 = (e1 - e0).Normalized();
    Quat rot1 = Quat::LookRotation({dir1.x, 0, dir1.z});
    // The strip is 1.2 long, so moving its centre back by 0.6 puts its far edge on the road's last
    // point.
    Vec3 finish = e1 - dir1 * 0.6f;
    b->Add(PrimitiveMesh::Plane, finish + Vec3{0, 0.004f, 0}, rot1, {plan.roadWidth, 1, 1.2f}, C(0.1f, 0.1f, 0.12f))
        .material = SurfaceMaterial::Checker;
    b->items.back().materialParam = 0.4f;
    b->items.back().castShadows = false;
    Vec3 right = Cross(Vec3::Up(), dir1).Normalized();
    for (float side : {1.0f, -1.0f}) {
      Vec3 p = finish + right * side * (half + 0.6f);
      b->Add(PrimitiveMesh::Box, p + Vec3{0, 2.4f, 0}, rot1, {0.5f, 4.8f, 0.5f}, t.accent);
      b->Add(PrimitiveMesh::Cone, p + Vec3{0, 5.2f, 0}, rot1, {0.7f, 0.8f, 0.7f}, C(0.95f, 0.25f, 0.25f));
    }
    // Wide enough to reach the outer faces of both pillars: for a road 6 wide they stand at 3.6
    // either side and are 0.5 thick, and the bar is 7.7 long.
    b->Add(PrimitiveMesh::Box, finish + Vec3{0, 4.6f, 0}, rot1, {plan.roadWidth + 1.7f, 0.8f, 0.3f},
           C(0.12f, 0.12f, 0.14f))
        .material = SurfaceMaterial::Checker;
    b->items.back().materialParam = 0.4f;
  }

  // The arena: a raised courtyard of stone tiles with low walls, towers at
  // the far corners and banners, open towards the road.
  Vec3 lo = plan.arenaMin, hi = plan.arenaMax;
  // Bounds that are empty or reversed in x or z mean a level without a courtyard.
  bool hasArena = hi.x > lo.x && hi.z > lo.z;
  if (hasArena) {
    // From here on lo and hi are the widened bounds, which the walls, towers and scenery tests
    // share.
    lo = lo - Vec3{3.5f, 0, 3.0f};
    hi = hi + Vec3{3.5f, 0, 3.0f};
    Vec3 centre = (lo + hi) * 0.5f;
    Vec3 size = hi - lo;
    // Its top lies at -0.045, slightly above the -0.06 of a causeway at road level, so the two do
    // not fight where they overlap.
    b->Add(PrimitiveMesh::Box, {centre.x, -0.03f - depth * 0.5f, centre.z}, Quat{}, {size.x, depth - 0.03f, size.z},
           t.courtyard)
        .material = SurfaceMaterial::Tiles;
    b->items.back().materialParam = 1.6f;
    b->items.back().castShadows = false;
    auto wall = [&](Vec3 from, Vec3 to) {
      Vec3 d = to - from;
      float len = d.Length();
      Vec3 dir = d / len;
      Quat rot = Quat::LookRotation(dir);
      b->Add(PrimitiveMesh::Box, (from + to) * 0.5f + Vec3{0, 0.45f, 0}, rot, {0.7f, 0.9f, len}, t.causeway).material =
          SurfaceMaterial::Tiles;
      b->items.back().materialParam = 0.9f;
      // A wall 17 long gets 10 merlons 1.7 apart, the first 0.85 from its start. Below 1.6 the
      // count is 0 and the loop, with its division, is skipped.
      int merlons = int(len / 1.6f);
      for (int i = 0; i < merlons; ++i) {
        Vec3 p = from + dir * ((float(i) + 0.5f) * len / float(merlons));
        b->Add(PrimitiveMesh::Box, p + Vec3{0, 1.1f, 0}, rot, {0.8f, 0.4f, 0.7f}, Shade(t.causeway, 0.92f));
      }
    };
    // The hi.z side gets no wall; that is the opening towards the road.
    wall({lo.x, 0, lo.z}, {hi.x, 0, lo.z});  // the far wall
    wall({lo.x, 0, lo.z}, {lo.x, 0, hi.z});
    wall({hi.x, 0, lo.z}, {hi.x, 0, hi.z});
    for (Vec3 corner : {Vec3{lo.x, 0, lo.z}, Vec3{hi.x, 0, lo.z}, Vec3{lo.x, 0, hi.z}, Vec3{hi.x, 0, hi.z}}) {
      b->Add(PrimitiveMesh::Cylinder, corner + Vec3{0, 1.3f, 0}, Quat{}, {1.5f, 1.3f, 1.5f}, Shade(t.causeway, 1.05f))
          .material = SurfaceMaterial::Tiles;
      b->items.back().materialParam = 0.8f;
      b->Add(PrimitiveMesh::Cone, corner + Vec3{0, 3.2f, 0}, Quat{}, {1.9f, 1.4f, 1.9f}, C(0.85f, 0.22f, 0.22f));
      b->Add(PrimitiveMesh::Box, corner + Vec3{0, 4.6f, 0}, Quat{}, {0.08f, 1.6f, 0.08f}, C(0.3f, 0.3f, 0.32f));
      b->Add(PrimitiveMesh::Box, corner + Vec3{0.35f, 5.0f, 0}, Quat{}, {0.7f, 0.45f, 0.04f}, t.accent).castShadows =
          false;
    }
  }

  // Scenery on the ground beside the road and around the courtyard, never
  // on the road's own strip of ground or inside the courtyard.
  PlaceDice dice(uint64_t(plan.level) * 7919u + 17u);
  // Road distance is taken from the centre line, hence the added half width; the courtyard test
  // grows its rectangle by the clearance.
  auto blocked = [&](Vec3 p, float clearance) {
    for (const Segment& s : segments)
      if (DistanceToSegment2D(p, s) < half + clearance) return true;
    return hasArena && p.x > lo.x - clearance && p.x < hi.x + clearance && p.z > lo.z - clearance &&
           p.z < hi.z + clearance;
  };
  auto pick = [&]() {
    const auto& kinds = t.scenery;
    // A draw of 0.6 fails the first test, becomes 0.2 and picks the second kind. The last kind
    // takes whatever remains, so the list must not be empty.
    float r = dice.Next();
    // Most common first: halves of the remaining chance.
    for (std::size_t i = 0; i + 1 < kinds.size(); ++i)
      if (r < 0.5f)
        return kinds[i];
      else
        r = (r - 0.5f) * 2.0f;
    return kinds.back();
  };
  auto place = [&](Vec3 at, float minClear) {
    // A blocked spot is dropped, not moved, and uses up no further draws from the dice. Changing
    // the number or order of draws shifts the scenery that follows.
    if (blocked(at, minClear)) return;
    float size = dice.Range(0.8f, 1.35f);
    place::Scenery(*b, pick(), {at.x, kWorldGroundY, at.z}, size, t, dice);
  };
  for (const Segment& s : segments) {
    Vec3 d = s.b - s.a;
    float len = d.Length();
    Vec3 dir = d / len;
    Vec3 right = Cross(Vec3::Up(), dir).Normalized();
    // Offers a spot on both sides at steps of 2.2 and leaves out about a third of them, so the
    // planting looks uneven.
    for (float along = 0; along < len; along += 2.2f)
      for (float side : {1.0f, -1.0f}) {
        if (dice.Next() < 0.35f) continue;
        // For a road 6 wide this is 5.5 to 12 from the centre, or up to 28 with the extra reach.
        // That already clears its own stretch; the test in place matters for other stretches and
        // the courtyard.
        float out = half + dice.Range(2.5f, 9.0f) + (dice.Next() < 0.4f ? dice.Range(4, 16) : 0.0f);
        place(s.a + dir * (along + dice.Range(-0.8f, 0.8f)) + right * side * out, 2.0f);
      }
  }
  if (hasArena) {
    // These are 26 tries, not 26 plants. The ring is an ellipse, which cuts inside the rectangle's
    // corners: with half sizes of 10 and 3 added, a spot at 45 degrees lies at about 9.2 on both
    // axes, inside the courtyard, and is dropped.
    for (int i = 0; i < 26; ++i) {
      float ang = dice.Range(0, 2 * kPi);
      Vec3 c = (lo + hi) * 0.5f;
      float rx = (hi.x - lo.x) * 0.5f + dice.Range(3, 14), rz = (hi.z - lo.z) * 0.5f + dice.Range(3, 14);
      place({c.x + std::cos(ang) * rx, 0, c.z + std::sin(ang) * rz}, 2.5f);
    }
  }
  return root;
}

}  // namespace cf
