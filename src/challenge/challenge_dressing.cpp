/*
 * Builds the scenery of the challenge battlefield for one level: paved lanes, the bailey behind
 * the wall, the enemy camp, scattered scenery and the wall itself. The positions come from a
 * ChallengeFieldPlan and the colours mostly from the level's WorldTheme. Fixed scenery goes into
 * one StaticMeshBatch under the dressing root, while the wall is a separate GameObject made of its
 * own pieces and is handed back to the caller. The camp and the scenery draw from one PlaceDice in
 * turn, so an extra draw in the camp changes everything placed after it.
 */
#include "challenge/challenge_dressing.h"

#include <cmath>

#include "platform/render_scene.h"
#include "platform/world.h"
#include "presentation/level_world.h"
#include "presentation/palette.h"
#include "presentation/place_kit.h"

namespace cf {
namespace {

constexpr float kLaneWidth = 2.3f;
constexpr float kFieldHalf = 8.7f;    // the battlefield's earth, lanes and margins
constexpr float kFenceX = 9.4f;       // fences along both edges
constexpr float kCampDepth = 6.0f;    // the camp's wall stands this far behind the spawn line
constexpr float kBaileyDepth = 3.6f;  // paving behind the frontline
constexpr float kWallHeight = 2.4f;
constexpr float kWallThickness = 1.0f;
// The flat layers are stacked by small steps so that no two visible tops share a height: this
// ground at -0.06, the field's top at -0.01, turf at 0.01, lanes at 0.015 and chevrons at 0.025.
// Keep the steps when changing a thickness, or the surfaces will flicker.
constexpr float kGroundY = -0.06f;  // the endless ground, just under the field
constexpr Color kWood{0.42f, 0.29f, 0.18f, 1};
constexpr Color kDarkWood{0.22f, 0.15f, 0.13f, 1};
constexpr Color kEnemyRed{0.62f, 0.12f, 0.12f, 1};
constexpr Color kTent[] = {{0.55f, 0.16f, 0.16f, 1}, {0.36f, 0.20f, 0.42f, 1}, {0.48f, 0.36f, 0.24f, 1}};

// Gives the scene's sun the theme's colours once it exists (the scene makes
// its light after the field), without turning it.
class ChallengeThemeSun : public Component {
 public:
  int level = 1;
  void Start() override {
    // Without a main light at this point nothing is coloured, and there is no later retry.
    if (Light* sun = RenderRegistry::Of(world()).mainLight()) ApplyThemeColours(ThemeForLevel(level), *sun);
  }
};

MeshRenderer* Piece(const char* name, PrimitiveMesh m, Transform* parent, Vec3 pos, Vec3 scale, Color c,
                    bool shadow = true) {
  MeshRenderer* r = CreatePrimitive(name, m, parent, pos, scale, c);
  r->castShadows = shadow;
  return r;
}

// A banner hanging from the top of a wall face that looks at -z.
void HangBanner(Transform* parent, Vec3 top, Color cloth) {
  // The parts are layered towards -z, the side the viewer sees: cloth at -0.03, trim at -0.055 and
  // star at -0.06 from the given point. Equal depths would make them flicker against each other.
  constexpr float kW = 0.95f, kDrop = 1.35f;
  Piece("BannerRod", PrimitiveMesh::Box, parent, top, {kW + 0.25f, 0.09f, 0.09f}, kDarkWood, false);
  Piece("Banner", PrimitiveMesh::Box, parent, top + Vec3{0, -kDrop * 0.5f, -0.03f}, {kW, kDrop, 0.04f}, cloth, false);
  // A square turned by 45 degrees and centred on the cloth's lower edge, so that its lower half
  // forms the pointed end. Its side is 0.665 and its diagonal about 0.94, which nearly matches the
  // cloth's width of 0.95.
  Piece("BannerTail", PrimitiveMesh::Box, parent, top + Vec3{0, -kDrop, -0.03f}, {kW * 0.7f, kW * 0.7f, 0.035f}, cloth,
        false)
      ->transform()
      ->SetLocalEulerAngles({0, 0, 45});
  Piece("BannerTrim", PrimitiveMesh::Box, parent, top + Vec3{0, -0.16f, -0.055f}, {kW, 0.08f, 0.02f}, palette::kGold,
        false);
  Piece("BannerStar", PrimitiveMesh::Sphere, parent, top + Vec3{0, -kDrop * 0.55f, -0.06f}, {0.42f, 0.42f, 0.02f},
        palette::kGold, false);
}

void AddLanes(StaticMeshBatch& b, const ChallengeFieldPlan& p, const WorldTheme& t) {
  // The lanes start at the wall's outer face, half its thickness past wallZ, and end just behind
  // the gates that AddCamp puts at spawnZ + 2.
  const float z0 = p.wallZ + kWallThickness * 0.5f, z1 = p.spawnZ + 2.5f;
  const float len = z1 - z0, mid = (z0 + z1) * 0.5f;
  const Color earth = Shade(Color::Lerp(t.causeway, t.pit, 0.4f), 0.95f);
  // Moving the centre by 3 and adding 6 to the length keeps the near end at z0 and extends only
  // the far end, to spawnZ + 8.5. The earth thus runs on beneath the camp wall at spawnZ + 6.
  StaticInstance& field =
      b.Add(PrimitiveMesh::Box, {0, -0.05f, mid + 3}, Quat{}, {kFieldHalf * 2, 0.08f, len + 6}, earth);
  field.castShadows = false;
  const Color kerb = Shade(t.causeway, 0.78f);
  for (int i = 0; i < 5; ++i) {
    const float x = p.laneX[i];
    StaticInstance& lane = b.Add(PrimitiveMesh::Box, {x, -0.005f, mid}, Quat{}, {kLaneWidth, 0.04f, len},
                                 Shade(t.causeway, i % 2 ? 0.97f : 1.03f));
    lane.material = SurfaceMaterial::Tiles;
    lane.materialParam = 0.85f;
    lane.castShadows = false;
    for (float side : {-1.0f, 1.0f})
      b.Add(PrimitiveMesh::Box, {x + side * (kLaneWidth * 0.5f + 0.07f), 0.04f, mid}, Quat{}, {0.16f, 0.12f, len},
            kerb);
    // Chevrons on the paving point the way the enemies walk: at the wall.
    for (float z = z0 + 4.0f; z < z1 - 2.0f; z += 6.5f)
      for (float side : {-1.0f, 1.0f})
        b.Add(PrimitiveMesh::Box, {x + side * 0.32f, 0.02f, z + 0.22f}, Quat::Euler(0, side * 55.0f, 0),
              {0.14f, 0.01f, 0.95f}, Shade(t.causeway, 0.8f))
            .castShadows = false;
  }
  // Strips of turf with stone bollards between the lanes.
  for (int i = 0; i < 4; ++i) {
    const float x = (p.laneX[i] + p.laneX[i + 1]) * 0.5f;
    // The 3.0 is a lane spacing, from which the lane and its kerbs are taken off. At that spacing
    // the kerbs end 1.3 from each lane's centre, so the strip of 0.4 fills the gap exactly; a plan
    // with other spacing needs another width here.
    b.Add(PrimitiveMesh::Box, {x, -0.01f, mid}, Quat{}, {3.0f - kLaneWidth - 0.3f, 0.04f, len}, Shade(t.ground2, 0.9f))
        .castShadows = false;
    for (float z = z0 + 2.0f; z < z1; z += 5.0f) {
      b.Add(PrimitiveMesh::Cylinder, {x, 0.2f, z}, Quat{}, {0.26f, 0.2f, 0.26f}, kerb);
      b.Add(PrimitiveMesh::Sphere, {x, 0.42f, z}, Quat{}, Vec3::One() * 0.26f, Shade(kerb, 1.15f));
    }
  }
  // Fences with torches along both edges.
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * kFenceX;
    for (float z = z0; z <= z1; z += 2.5f) b.Add(PrimitiveMesh::Box, {x, 0.45f, z}, Quat{}, {0.2f, 0.9f, 0.2f}, kWood);
    for (float y : {0.35f, 0.72f}) b.Add(PrimitiveMesh::Box, {x, y, mid}, Quat{}, {0.08f, 0.1f, len}, kWood);
    // Posts stand every 2.5 from z0, so torches at z0 + 5, z0 + 15 and so on each share the place
    // of a post.
    for (float z = z0 + 5.0f; z < z1; z += 10.0f) place::Torch(b, {x, 0, z}, 1.4f);
  }
}

void AddBailey(StaticMeshBatch& b, const ChallengeFieldPlan& p, const WorldTheme& t) {
  // The floor is kFieldHalf * 2 + 2 = 19.4 wide, the same as the parapet that closes it from -9.7
  // to 9.7. Change both together.
  const float z0 = p.frontlineZ - kBaileyDepth, z1 = p.wallZ;
  StaticInstance& floor = b.Add(PrimitiveMesh::Box, {0, -0.04f, (z0 + z1) * 0.5f}, Quat{},
                                {kFieldHalf * 2 + 2, 0.09f, z1 - z0}, Shade(t.courtyard, 0.92f));
  floor.material = SurfaceMaterial::Tiles;
  floor.materialParam = 1.0f;
  floor.castShadows = false;
  // The shooters' platforms: a stone disc with a gold rim and studs, under the spot's own pad.
  const Color stone = Shade(t.causeway, 0.9f);
  for (int i = 0; i < 5; ++i) {
    const Vec3 c{p.laneX[i], 0, p.frontlineZ};
    // The gold disc is 0.16 wider than the stone one laid over it, so only a rim of 0.08 shows all
    // round.
    b.Add(PrimitiveMesh::Cylinder, c + Vec3{0, 0.015f, 0}, Quat{}, {2.86f, 0.02f, 2.86f}, Shade(palette::kGold, 0.8f))
        .castShadows = false;
    StaticInstance& disc = b.Add(PrimitiveMesh::Cylinder, c + Vec3{0, 0.03f, 0}, Quat{}, {2.7f, 0.03f, 2.7f}, stone);
    disc.material = SurfaceMaterial::Tiles;
    disc.materialParam = 0.5f;
    disc.castShadows = false;
    for (int k = 0; k < 6; ++k) {
      // The half step puts the studs at 30, 90, 150 degrees and so on. The yaw of -a below turns
      // each one to face outwards from the disc's centre.
      const float a = (float(k) + 0.5f) * (2 * kPi / 6);
      b.Add(PrimitiveMesh::Box, c + Vec3{std::cos(a) * 1.3f, 0.08f, std::sin(a) * 1.3f},
            Quat::Euler(0, -a * 180 / kPi, 0), {0.22f, 0.16f, 0.22f}, Shade(stone, 1.15f));
    }
  }
  // A low parapet closes the bailey on the near side.
  place::CrenellatedWall(b, {-kFieldHalf - 1, 0, z0}, {kFieldHalf + 1, 0, z0}, 0.6f, 0.6f, t.causeway);
}

void AddCamp(StaticMeshBatch& b, const ChallengeFieldPlan& p, const WorldTheme& t, PlaceDice& dice) {
  // The gates stand at the end of the lanes, four units in front of the camp wall.
  const float zGate = p.spawnZ + 2.0f, zWall = p.spawnZ + kCampDepth;
  const Color darkStone = Shade(Color::Lerp(t.causeway, {0.25f, 0.22f, 0.26f, 1}, 0.6f), 0.9f);
  place::CrenellatedWall(b, {-kFieldHalf - 2, 0, zWall}, {kFieldHalf + 2, 0, zWall}, 3.4f, 1.2f, darkStone);
  for (float side : {-1.0f, 1.0f})
    place::Tower(b, {side * (kFieldHalf + 2.6f), 0, zWall}, 2.8f, 5.2f, darkStone, kEnemyRed);
  for (int i = 0; i < 5; ++i) {
    const float x = p.laneX[i];
    // A dark portal in the camp wall for each lane, glowing faintly red within.
    StaticInstance& portal =
        b.Add(PrimitiveMesh::Box, {x, 1.3f, zWall - 0.62f}, Quat{}, {2.0f, 2.6f, 0.05f}, {0.16f, 0.05f, 0.06f, 1});
    portal.emission = 0.35f;
    portal.castShadows = false;
    b.Add(PrimitiveMesh::Cylinder, {x, 2.6f, zWall - 0.6f}, Quat::Euler(90, 0, 0), {2.0f, 0.03f, 2.0f},
          {0.16f, 0.05f, 0.06f, 1})
        .castShadows = false;
    // The lane's gate: two posts, a lintel with horns, the red line the enemies step over.
    for (float s : {-1.0f, 1.0f})
      b.Add(PrimitiveMesh::Box, {x + s * 1.35f, 1.5f, zGate}, Quat{}, {0.38f, 3.0f, 0.38f}, kDarkWood);
    b.Add(PrimitiveMesh::Box, {x, 3.05f, zGate}, Quat{}, {3.2f, 0.36f, 0.45f}, kDarkWood);
    for (float s : {-1.0f, 1.0f})
      b.Add(PrimitiveMesh::Cone, {x + s * 1.35f, 3.5f, zGate}, Quat::Euler(0, 0, -s * 20), {0.22f, 0.6f, 0.22f},
            {0.92f, 0.88f, 0.78f, 1});
    b.Add(PrimitiveMesh::Box, {x, 0.03f, zGate}, Quat{}, {2.4f, 0.04f, 0.45f}, {0.8f, 0.18f, 0.16f, 1}).emission = 0.5f;
    // Only lanes 0, 2 and 4 get a banner.
    if (i % 2 == 0) place::Banner(b, {x, 0, zWall - 1.0f}, 3.9f, kEnemyRed, {0.15f, 0.12f, 0.12f, 1});
  }
  // Tents and fires beside the camp, outside the field.
  for (float side : {-1.0f, 1.0f})
    for (int k = 0; k < 4; ++k) {
      // The ranges used here are repeated as a keep-out zone in AddScenery. If tents may stand
      // further out or further along z, widen that zone too.
      const Vec3 at{side * dice.Range(11.5f, 19.0f), 0, p.spawnZ + dice.Range(-4.0f, 12.0f)};
      const float s = dice.Range(0.9f, 1.3f);
      // There are four tents a side and three colours, so the fourth repeats the first.
      const Color c = kTent[k % 3];
      b.Add(PrimitiveMesh::Cone, at + Vec3{0, 1.3f * s, 0}, Quat::Euler(0, dice.Range(0, 360), 0),
            {3.2f * s, 2.6f * s, 3.2f * s}, c);
      b.Add(PrimitiveMesh::Box, at + Vec3{0, 2.8f * s, 0}, Quat{}, {0.08f, 0.8f, 0.08f}, kDarkWood);
      b.Add(PrimitiveMesh::Box, at + Vec3{0.2f, 3.05f * s, 0}, Quat{}, {0.4f, 0.26f, 0.03f}, kEnemyRed).castShadows =
          false;
      if (k % 2 == 0) {
        // The fire lies on the side of the tent that faces the field, and its distance grows with
        // the tent's scale s.
        const Vec3 f = at + Vec3{-side * 2.6f * s, 0, -1.2f};
        for (float yaw : {30.0f, -30.0f})
          b.Add(PrimitiveMesh::Box, f + Vec3{0, 0.12f, 0}, Quat::Euler(0, yaw, 0), {0.18f, 0.18f, 1.1f}, kWood);
        StaticInstance& fire =
            b.Add(PrimitiveMesh::Cone, f + Vec3{0, 0.5f, 0}, Quat{}, {0.7f, 0.8f, 0.7f}, {1.0f, 0.55f, 0.15f, 1});
        fire.emission = 1.0f;
        fire.castShadows = false;
      }
    }
}

void AddScenery(StaticMeshBatch& b, const ChallengeFieldPlan& p, const WorldTheme& t, PlaceDice& dice) {
  // Both sides of the field, denser near it, out to where the fog takes over.
  for (int i = 0; i < 140; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f;
    // Six in ten pieces fall in the first 6 units beyond the margin and the rest in the next 20.
    // That is about 10 percent per unit against 2, so the near strip is five times as dense.
    const float out = kFenceX + 1.8f + (dice.Next() < 0.6f ? dice.Range(0, 6) : dice.Range(6, 26));
    const Vec3 at{side * out, 0, dice.Range(p.frontlineZ - 10, p.spawnZ + 30)};
    // The camp's tents have this ground to themselves.
    if (std::fabs(at.z - p.spawnZ - 4) < 9 && out < 20) continue;
    place::Scenery(b, place::PickScenery(t, dice), at, dice.Range(0.85f, 1.4f), t, dice);
  }
}

// Created without a parent, so the wall is not part of the dressing root and does not go away with
// it. The pieces are its children and use local positions, with z = 0 at the middle of the wall's
// thickness.
GameObject* BuildWall(const ChallengeFieldPlan& p, const WorldTheme& t) {
  GameObject* wall = GameObject::Create("Wall");
  wall->transform()->SetPosition({0, 0, p.wallZ});
  Transform* w = wall->transform();
  const float width = p.wallWidth;
  const Color stone = Shade(t.causeway, 0.98f), dark = Shade(t.causeway, 0.76f), light = Shade(t.causeway, 1.1f);
  MeshRenderer* body =
      Piece("WallBody", PrimitiveMesh::Box, w, {0, kWallHeight * 0.5f, 0}, {width, kWallHeight, kWallThickness}, stone);
  body->material = SurfaceMaterial::Tiles;
  body->materialParam = 0.5f;
  Piece("WallFoot", PrimitiveMesh::Box, w, {0, 0.22f, 0}, {width + 0.2f, 0.44f, kWallThickness + 0.3f}, dark);
  Piece("WallWalk", PrimitiveMesh::Box, w, {0, kWallHeight + 0.06f, 0}, {width + 0.14f, 0.14f, kWallThickness + 0.16f},
        light);
  const int merlons = 10;
  for (int i = 0; i < merlons; ++i) {
    // Each merlon sits in the middle of its tenth of the width: for a width of 18 they stand at
    // -8.1, -6.3 and so on up to 8.1. Their own width is fixed at 0.85, so a wider wall only opens
    // the gaps.
    const float x = -width * 0.5f + (float(i) + 0.5f) * width / float(merlons);
    Piece("Merlon", PrimitiveMesh::Box, w, {x, kWallHeight + 0.45f, 0.12f}, {0.85f, 0.65f, 0.75f}, stone);
  }
  // Banners on the inner face between the lanes, in the player's colours.
  for (int i = 0; i < 4; ++i) {
    const float x = (p.laneX[i] + p.laneX[i + 1]) * 0.5f;
    // Set 0.04 off the inner face, so the banner's rod does not sink into the stone.
    HangBanner(w, {x, kWallHeight - 0.1f, -kWallThickness * 0.5f - 0.04f}, i % 2 ? palette::kRed : palette::kBlue);
  }
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (width * 0.5f + 1.0f);
    MeshRenderer* tower = Piece("Tower", PrimitiveMesh::Cylinder, w, {x, 2.1f, 0}, {2.5f, 2.1f, 2.5f}, stone);
    tower->material = SurfaceMaterial::Tiles;
    tower->materialParam = 0.55f;
    Piece("TowerRing", PrimitiveMesh::Cylinder, w, {x, 4.3f, 0}, {2.9f, 0.12f, 2.9f}, light);
    for (int k = 0; k < 6; ++k) {
      const float a = float(k) * (2 * kPi / 6);
      Piece("TowerMerlon", PrimitiveMesh::Box, w, {x + std::cos(a) * 1.25f, 4.7f, std::sin(a) * 1.25f},
            {0.45f, 0.6f, 0.45f}, stone)
          ->transform()
          ->SetLocalEulerAngles({0, -a * 180 / kPi, 0});
    }
    Piece("FlagPole", PrimitiveMesh::Box, w, {x, 5.6f, 0}, {0.08f, 2.2f, 0.08f}, kDarkWood);
    // Subtracting side * 0.45 makes both flags fly inwards, over the wall. Half the flag is 0.425
    // wide, so its edge meets the pole.
    Piece("Flag", PrimitiveMesh::Box, w, {x - side * 0.45f, 6.35f, 0}, {0.85f, 0.55f, 0.04f}, palette::kBlue, false);
  }
  return wall;
}

}  // namespace

GameObject* BuildChallengeDressing(Transform* parent, const ChallengeFieldPlan& p) {
  const WorldTheme& t = ThemeForLevel(p.level);
  ApplyPlaceTheme(t, RenderRegistry::Of(World::Current()).settings, kGroundY, 40, 150);
  GameObject* root = GameObject::Create("ChallengeDressing", parent);
  // The level must be set before the component's Start runs, or the sun would get the colours of
  // level 1.
  root->AddComponent<ChallengeThemeSun>()->level = p.level;
  auto* b = root->AddComponent<StaticMeshBatch>();
  // The seed depends on the level alone, so different levels get different layouts without any
  // stored state.
  PlaceDice dice(0xC4A11u + uint64_t(p.level) * 131u);
  AddLanes(*b, p, t);
  AddBailey(*b, p, t);
  AddCamp(*b, p, t, dice);
  AddScenery(*b, p, t, dice);
  // The caller receives the wall, not the root: the root stays reachable through parent.
  return BuildWall(p, t);
}

}  // namespace cf
