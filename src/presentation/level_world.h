// The world around a level's play: its theme (sky, fog, ground, sun and a
// palette), the dressing of the road (a causeway under it with its kerb
// rails, start and finish lines and a finish arch), the arena as a walled
// courtyard on a raised platform, and scenery beside the road.
//
// Everything here is look only: no colliders, no components that tick. The
// pieces are StaticMeshBatch records, so a level of several hundred trees,
// posts and stones costs one object at load and nothing per frame in the
// simulation. Scenery comes from the level number alone (its own generator,
// never the game's shared random stream), so a level looks the same every
// time and the game's own rolls are untouched. Themes change every ten
// levels and wrap after the last.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace cf {

struct RenderSettings;
class Light;

enum class SceneryKind { Pine, RoundTree, Rock, Cactus, Crystal, Bush, Blossom };

struct WorldTheme {
  std::string name;
  Color skyTop, skyHorizon;
  Color ground, ground2;
  Color sun;
  float sunIntensity = 1.0f;
  Color ambientSky, ambientGround;
  Color road;       // asphalt
  Color causeway;   // the road's sides and the arena's walls
  Color courtyard;  // the arena's floor tiles
  Color pit;        // walls of holes
  Color foliage, foliage2, trunk, rock, accent;
  std::vector<SceneryKind> scenery;  // what grows beside the road, most common first
};

// Level 1..10 the first theme, 11..20 the second, … wrapping.
const WorldTheme& ThemeForLevel(int level);
int ThemeCount();
// Sky, fog and ground into the settings; sun colour, intensity, direction and ambient into the light.
void ApplyTheme(const WorldTheme& theme, RenderSettings& settings, Light* sun);

// What the builder needs to know of a level, in world coordinates.
struct LevelWorldPlan {
  int level = 1;
  float roadWidth = 6.0f;
  float roadEndReach = 1.5f;             // the road's surface runs this far past its end points
  std::vector<std::vector<Vec3>> roads;  // path points of each road, in travel order
  Vec3 arenaMin{}, arenaMax{};           // the box holding the board and the enemy army (x, z)
};

// The ground plane's height: the road and the arena stand this far above it.
inline constexpr float kWorldGroundY = -3.0f;

// Builds the level's world under `parent`, applies its theme to the world's
// render settings at once and to the main light when the scene has one
// (at once, and again on the first frame for lights made after the level).
GameObject* BuildLevelWorld(Transform* parent, const LevelWorldPlan& plan);

// The distance along the road at each of its points, the road's own measure
// for patterns that run along it.
std::vector<float> DistancesAlong(const std::vector<Vec3>& points);

}  // namespace cf
