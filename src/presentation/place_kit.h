// Dressing for the scenes that are places rather than levels (the statue
// plaza, the challenge field): trees, rocks, banners, crenellated walls,
// towers and torches in a theme's palette, written as StaticMeshBatch
// records. A record costs nothing per frame in the simulation and joins the
// renderer's instanced call for its mesh kind, so a scene may carry a few
// hundred of them within the draw budget.
//
// Pieces that are placed at random take a PlaceDice of their own, seeded by
// the caller, so a place looks the same every time and never draws from the
// game's shared random stream (replays and the bot stay unchanged).
#pragma once

#include <cstdint>

#include "platform/math.h"
#include "platform/render_scene.h"
#include "presentation/level_world.h"

namespace cf {

class PlaceDice {
 public:
  explicit PlaceDice(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  float Next();  // [0, 1)
  float Range(float a, float b) { return a + (b - a) * Next(); }

 private:
  uint64_t s_;
};

// The colour scaled by k, kept in range (small variations between copies).
Color Shade(Color c, float k);

// A theme for a place whose floor is the plane y = `groundY`: sky, fog
// from `fogStart` to `fogEnd` and the endless ground into the settings.
void ApplyPlaceTheme(const WorldTheme& t, RenderSettings& rs, float groundY, float fogStart, float fogEnd);
// The theme's sun colour and ambient into an existing light, its direction
// untouched (the scene has aimed it for its own camera and its effects).
void ApplyThemeColours(const WorldTheme& t, Light& sun);

namespace place {

// One plant or stone of the theme standing with its foot at `foot`.
void Scenery(StaticMeshBatch& b, SceneryKind kind, Vec3 foot, float size, const WorldTheme& t, PlaceDice& dice);
// A kind from the theme's list, the first the most common.
SceneryKind PickScenery(const WorldTheme& t, PlaceDice& dice);

// A stone wall from `from` to `to` (feet on the ground), `height` to the
// walk, with merlons along the top and a darker plinth course at the foot.
void CrenellatedWall(StaticMeshBatch& b, Vec3 from, Vec3 to, float height, float thickness, Color stone);
// A round tower with a ring of merlons, or a pointed roof when `roof` has alpha.
void Tower(StaticMeshBatch& b, Vec3 foot, float diameter, float height, Color stone, Color roof);
// A pole with a hanging banner facing -z (towards the cameras of these scenes).
void Banner(StaticMeshBatch& b, Vec3 foot, float height, Color cloth, Color trim);
// A post with a glowing flame on top.
void Torch(StaticMeshBatch& b, Vec3 foot, float height);
// A clipped hedge block with a rounded top, from `from` to `to`.
void Hedge(StaticMeshBatch& b, Vec3 from, Vec3 to, float height, float thickness, Color leaf);

}  // namespace place
}  // namespace cf
