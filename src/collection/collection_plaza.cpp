#include "collection/collection_plaza.h"

#include <cmath>

#include "platform/object.h"
#include "platform/render_scene.h"
#include "presentation/level_world.h"
#include "presentation/palette.h"
#include "presentation/place_kit.h"

namespace cf {
namespace {

using namespace plaza;

// Depths of the garden, in front of (-z) and behind (+z) the row.
constexpr float kFloorFront = -16.0f;
constexpr float kFloorBack = 11.5f;
constexpr float kPathZ = -2.7f;  // an inlaid band the visitor walks along
constexpr float kTopiaryZ = 2.3f;
constexpr float kFlowerZ = 3.55f;
constexpr float kHedgeZ = 4.6f;
constexpr float kWallZ = 10.5f;
constexpr float kWallHeight = 2.6f;
constexpr float kWallThickness = 0.9f;
constexpr float kMargin = 12.0f;  // the garden runs this far past the first and last statue
constexpr Color kTerracotta{0.78f, 0.42f, 0.28f, 1};
constexpr Color kSoil{0.36f, 0.25f, 0.18f, 1};
constexpr Color kRoof{0.72f, 0.26f, 0.24f, 1};
constexpr Color kFlowers[] = {
    {0.95f, 0.30f, 0.35f, 1}, {1.0f, 0.85f, 0.25f, 1}, {0.98f, 0.96f, 0.92f, 1}, {0.85f, 0.45f, 0.90f, 1}};

// A banner hung from the wall's walk down its face.
void WallBanner(StaticMeshBatch& b, Vec3 top, Color cloth) {
  constexpr float kW = 1.1f, kDrop = 1.6f;
  b.Add(PrimitiveMesh::Box, top + Vec3{0, 0, -0.04f}, Quat{}, {kW + 0.3f, 0.1f, 0.1f}, {0.32f, 0.26f, 0.22f, 1});
  b.Add(PrimitiveMesh::Box, top + Vec3{0, -kDrop * 0.5f, -0.06f}, Quat{}, {kW, kDrop, 0.04f}, cloth);
  b.Add(PrimitiveMesh::Box, top + Vec3{0, -kDrop, -0.06f}, Quat::Euler(0, 0, 45), {kW * 0.7f, kW * 0.7f, 0.035f},
        cloth);
  for (float y : {-0.18f, -kDrop + 0.12f})
    b.Add(PrimitiveMesh::Box, top + Vec3{0, y, -0.085f}, Quat{}, {kW, 0.08f, 0.02f}, palette::kGold).castShadows =
        false;
  // The emblem: a gold disc with a star-like cross.
  const Vec3 e = top + Vec3{0, -kDrop * 0.52f, -0.09f};
  b.Add(PrimitiveMesh::Cylinder, e, Quat::Euler(90, 0, 0), {0.55f, 0.015f, 0.55f}, palette::kGold).castShadows = false;
  b.Add(PrimitiveMesh::Box, e + Vec3{0, 0, -0.02f}, Quat{}, {0.1f, 0.4f, 0.02f}, cloth).castShadows = false;
  b.Add(PrimitiveMesh::Box, e + Vec3{0, 0, -0.02f}, Quat{}, {0.4f, 0.1f, 0.02f}, cloth).castShadows = false;
}

// A clipped ball of box-hedge in a clay pot.
void Topiary(StaticMeshBatch& b, Vec3 foot, Color leaf) {
  b.Add(PrimitiveMesh::Cylinder, foot + Vec3{0, 0.25f, 0}, Quat{}, {0.8f, 0.25f, 0.8f}, kTerracotta);
  b.Add(PrimitiveMesh::Cylinder, foot + Vec3{0, 0.5f, 0}, Quat{}, {0.92f, 0.05f, 0.92f}, Shade(kTerracotta, 0.85f));
  b.Add(PrimitiveMesh::Sphere, foot + Vec3{0, 1.1f, 0}, Quat{}, Vec3::One() * 1.1f, leaf);
  b.Add(PrimitiveMesh::Sphere, foot + Vec3{0, 1.85f, 0}, Quat{}, Vec3::One() * 0.6f, Shade(leaf, 1.08f));
}

}  // namespace

void AddCarvedPlinth(StaticMeshBatch& b, Vec3 at, const WorldTheme& t) {
  const Color stone = Shade(t.causeway, 0.9f);
  const Color dark = Shade(t.causeway, 0.7f);
  // An inlaid ring of darker paving marks each statue's place on the plaza.
  b.Add(PrimitiveMesh::Cylinder, at + Vec3{0, 0.005f, 0}, Quat{}, {4.6f, 0.005f, 4.6f}, Shade(t.causeway, 0.85f))
      .castShadows = false;
  // Stepped base, die, cornice: the top lands exactly on kPlinthTop.
  b.Add(PrimitiveMesh::Box, at + Vec3{0, 0.05f, 0}, Quat{}, {3.2f, 0.1f, 3.2f}, dark);
  StaticInstance& die =
      b.Add(PrimitiveMesh::Box, at + Vec3{0, 0.26f, 0}, Quat{}, {kPlinthHalf * 2, 0.32f, kPlinthHalf * 2}, stone);
  die.material = SurfaceMaterial::Tiles;
  die.materialParam = 0.45f;
  b.Add(PrimitiveMesh::Box, at + Vec3{0, 0.455f, 0}, Quat{}, {2.84f, 0.09f, 2.84f}, Shade(stone, 1.05f));
  // Pilasters at the corners, a touch proud of the die.
  for (float x : {-1.0f, 1.0f})
    for (float z : {-1.0f, 1.0f})
      b.Add(PrimitiveMesh::Box, at + Vec3{x * (kPlinthHalf - 0.06f), 0.26f, z * (kPlinthHalf - 0.06f)}, Quat{},
            {0.22f, 0.32f, 0.22f}, Shade(stone, 1.12f));
  // The gold frame of the plaque that carries the bar.
  b.Add(PrimitiveMesh::Box, at + Vec3{0, 0.26f, -kPlinthHalf - 0.005f}, Quat{}, {1.98f, 0.3f, 0.03f}, palette::kGold)
      .castShadows = false;
}

void BuildCollectionPlaza(Transform* parent, float rowLength, float spacing, const WorldTheme& t) {
  GameObject* root = GameObject::Create("Plaza", parent);
  auto* b = root->AddComponent<StaticMeshBatch>();
  const float x0 = -kMargin, x1 = rowLength + kMargin, mid = rowLength * 0.5f, width = x1 - x0;

  // The paving, its top at y = 0, and a band of darker stone along the front.
  StaticInstance& floor = b->Add(PrimitiveMesh::Box, {mid, -0.1f, (kFloorFront + kFloorBack) * 0.5f}, Quat{},
                                 {width, 0.2f, kFloorBack - kFloorFront}, t.courtyard);
  floor.material = SurfaceMaterial::Tiles;
  floor.materialParam = 1.1f;
  floor.castShadows = false;
  b->Add(PrimitiveMesh::Box, {mid, 0.004f, kPathZ}, Quat{}, {width, 0.01f, 0.5f}, Shade(t.causeway, 0.8f)).castShadows =
      false;

  // Behind the row: flower beds, a hedge, and the wall with its towers.
  b->Add(PrimitiveMesh::Box, {mid, 0.06f, kFlowerZ}, Quat{}, {width, 0.12f, 0.9f}, kSoil).castShadows = false;
  PlaceDice dice(0xC011EC7u);
  for (float x = x0 + 0.3f; x < x1; x += 0.45f) {
    const Color c = kFlowers[int(dice.Next() * 4) % 4];
    b->Add(PrimitiveMesh::Sphere, {x, 0.2f, kFlowerZ + dice.Range(-0.25f, 0.25f)}, Quat{}, Vec3::One() * 0.22f, c)
        .castShadows = false;
  }
  place::Hedge(*b, {x0, 0, kHedgeZ}, {x1, 0, kHedgeZ}, 1.2f, 1.0f, t.foliage);
  place::CrenellatedWall(*b, {x0, 0, kWallZ}, {x1, 0, kWallZ}, kWallHeight, kWallThickness, t.causeway);
  for (float x : {x0, x1})  // the side walls close the garden
    place::CrenellatedWall(*b, {x, 0, kWallZ}, {x, 0, kFloorFront + 4}, kWallHeight, kWallThickness, t.causeway);
  for (float x = -spacing * 1.5f; x <= rowLength + spacing * 1.5f + 0.1f; x += spacing * 2)
    place::Tower(*b, {x, 0, kWallZ + 0.2f}, 2.0f, 3.8f, Shade(t.causeway, 1.04f), kRoof);

  // Between the statues: topiary in front of the hedge and a banner on the wall, in alternating colours.
  int n = 0;
  for (float x = -spacing * 0.5f; x <= rowLength + spacing * 0.5f + 0.1f; x += spacing, ++n) {
    Topiary(*b, {x, 0, kTopiaryZ}, Shade(t.foliage, 1.05f));
    if (n % 2 == 0)
      WallBanner(*b, {x, kWallHeight - 0.05f, kWallZ - kWallThickness * 0.5f},
                 n % 4 == 0 ? palette::kBlue : palette::kRed);
  }

  // The land beyond the wall: the theme's trees and stones, fading into the fog.
  for (int i = 0; i < 90; ++i) {
    const Vec3 at{dice.Range(x0 - 14, x1 + 14), 0, kWallZ + dice.Range(2.5f, 34.0f)};
    place::Scenery(*b, place::PickScenery(t, dice), at, dice.Range(0.9f, 1.5f), t, dice);
  }
}

}  // namespace cf
