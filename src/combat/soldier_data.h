// SoldierData: the authored unit of every type and level.
//
// content/soldiers.json holds, per type, ten levels of stats and look; the
// loader validates them (levels 1..N without gaps, positive stats, a merge
// worth more than the pair it came from) and registers one unit template per
// level ("Soldier_Melee_Lv3"). A unit's stats come only from its template;
// nothing scales them at run time. The highest level of a type is the number
// of its templates, which is what the merge rule asks.
#pragma once

#include <map>
#include <string>

#include "core/content_report.h"
#include "core/soldier_types.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace cf {

struct SoldierLookEntry {
  float scale = 1.0f;
  Color trim = Color::White();
};

struct SoldierStats {
  int level = 1;
  int health = 1;
  int damage = 1;
  float rangeAttack_Melee = 1.0f;
  float v_ProjectTile = 10.0f;
  float intervalAttack = 0.75f;
  float radius = 0.35f;
  SoldierLookEntry look;
};

struct SoldierData {
  SoldierType type = SoldierType::Melee;
  std::map<int, TemplateRef> lvTemplates;  // level (1 upward) -> unit template
  std::map<int, SoldierStats> stats;       // the authored values behind each template

  int maxLevel() const { return static_cast<int>(lvTemplates.size()); }
  const SoldierStats* Stats(int level) const {
    auto it = stats.find(level);
    return it == stats.end() ? nullptr : &it->second;
  }
};

struct SoldierTable {
  SoldierData melee{SoldierType::Melee, {}, {}};
  SoldierData range{SoldierType::Range, {}, {}};
  const SoldierData& Of(SoldierType t) const { return t == SoldierType::Range ? range : melee; }
  SoldierData& Of(SoldierType t) { return t == SoldierType::Range ? range : melee; }
};

// Template name of one unit ("Soldier_Range_Lv4").
std::string SoldierTemplateName(SoldierType type, int level);

// Validates a parsed table; a type whose levels are broken keeps the sound
// levels below the first bad one, so merging still has a ceiling.
SoldierTable ParseSoldierTable(const nlohmann::json& j, ContentReport& report);
SoldierTable LoadSoldierTable(const std::string& path, ContentReport& report);

// The table the game runs on (loaded from content/soldiers.json on first use).
const SoldierTable& Soldiers();
// Replaces the game's table (tests use small fixtures).
void SetSoldierTable(SoldierTable table);

}  // namespace cf
