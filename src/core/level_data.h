// LevelData: the table of authored level definitions, keyed by level number.
//
// content/levels.json lists each level's number, its roads (paths of points
// in running order), its arena (the 5 x 3 cell anchors, `heightAdd`, the two
// tutorial anchors) and the enemy army as units with type, level and
// position. The loader validates every field and names the bad one; a broken
// level is left out (so the table may have a gap, which the fallback of
// InitLevel copes with) and never stops the others from loading.
//
// ResolveLevel is the fallback rule on its own, so it can be reasoned about
// without a scene: a missing level in normal play replays the ten before the
// last authored one; under a debug override it plays the last one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/content_report.h"
#include "core/soldier_types.h"
#include "platform/math.h"

namespace cf {

struct RoadDefinition {
  std::vector<Vec3> pathPoints;
};

struct EnemyUnitDefinition {
  SoldierType type = SoldierType::Melee;
  int level = 1;
  Vec3 position{};
};

inline constexpr int kArenaWidth = 5;   // x: 0..4
inline constexpr int kArenaHeight = 3;  // y: 0..2

struct ArenaDefinition {
  Vec3 matrixPos[kArenaWidth][kArenaHeight]{};
  float heightAdd = 0.0f;
  Vec3 s1{}, s2{};
  std::vector<EnemyUnitDefinition> enemies;
};

// One row of gates across the road: one panel, or two side by side that are
// partners (the first soldier through either switches both off).
struct GateRowDefinition {
  Vec3 position{};
  std::vector<int> values;  // left to right as the player sees them
};

// Authored back-and-forth travel of a moving trap: from its position to
// position + offset and back in `period` seconds, starting `phase` (0..1)
// into that cycle.
struct TrapMotion {
  Vec3 offset{};
  float period = 2.0f;
  float phase = 0.0f;
};

// One object of the road besides gates: "trap" (a box that kills, size),
// "blade", "hammer" and "roller" (kill boxes of those looks, moving when they
// have a `motion`), "fall" (a fall zone, size), "pad" (jump pad), "tnt" (a
// barrel pair with its kill radius; `hidden` pairs wait for a trigger
// `trigger` units before them), "raised" (a raised road section, size
// [w, h, len], jumped onto and off), "split" (a split road of size
// [w, 0, len] brought level by a trigger `trigger` units before it), "cage",
// "free" (a free soldier to capture) or "key".
struct HazardDefinition {
  std::string kind;
  Vec3 position{};
  Vec3 size{1, 1, 1};
  float radius = 2.0f;
  bool hidden = false;
  float trigger = 4.0f;
  std::optional<TrapMotion> motion;
};

bool IsMovingTrapKind(const std::string& kind);

struct LevelDefinition {
  int level = 0;
  std::vector<RoadDefinition> roads;
  ArenaDefinition arena;
  int crowd = 1;  // soldiers that start the run
  std::vector<GateRowDefinition> gates;
  std::vector<HazardDefinition> hazards;
};

class LevelData {
 public:
  std::map<int, LevelDefinition> Levels;

  // Replaces the table by the given levels, in list order. A repeated number
  // is an authoring fault: the first stays and the repeat is logged.
  void FillLevel(const std::vector<LevelDefinition>& levels);
  const LevelDefinition* Find(int level) const {
    auto it = Levels.find(level);
    return it == Levels.end() ? nullptr : &it->second;
  }
};

std::vector<LevelDefinition> ParseLevels(const nlohmann::json& j, ContentReport& report);
LevelData LoadLevelData(const std::string& path, ContentReport& report);

// The game's level table (content/levels.json, loaded on first use).
const LevelData& Levels();
void SetLevelData(LevelData data);

struct LevelChoice {
  int key = 0;            // the level to build; 0 when the table is empty
  bool fellBack = false;  // the requested level was missing
  int newSaveLevel = 0;   // what gameSave.level becomes when fellBack
};

// `requested` is the level asked for; `overrideLevel` is GameManager.level
// (-1 in normal play). Falls back to N - 10 in normal play, N under an
// override, N being the number of entries. When that key is itself missing
// (a table with gaps or fewer than 11 levels) the highest key is used, so a
// level always starts while the table has one.
LevelChoice ResolveLevel(const LevelData& data, int requested, int overrideLevel);

}  // namespace cf
