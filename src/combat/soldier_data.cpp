/*
 * Turns the authored soldier list into a table of stats and template names per type and level, and
 * keeps the copy the game reads. ParseSoldierTable walks the types and hands each level to
 * ParseLevel, which checks one level on its own; the rules that tie a level to the one below stay
 * in the caller. Problems go into the ContentReport and parsing carries on where it can, so a
 * caller may get a partly filled table.
 */
#include "combat/soldier_data.h"

#include <optional>

#include "platform/log.h"

namespace cf {
namespace {

// Empty until the first Soldiers() call or SetSoldierTable; a table set before that first call
// means the file is not read.
std::optional<SoldierTable> gTable;

// Stops at the first problem, so one bad level yields one report. On false, `s` may be half filled
// and must be dropped.
bool ParseLevel(const nlohmann::json& j, SoldierType type, const std::string& path, ContentReport& r, SoldierStats& s) {
  if (!j.is_object()) {
    r.Fail(path, "needs an object");
    return false;
  }
  double reach = 0, vProj = 0, interval = 0.75, radius = 0;
  bool ok = ReadInt(j, "level", path, r, s.level) && ReadInt(j, "health", path, r, s.health) &&
            ReadInt(j, "damage", path, r, s.damage) && ReadNumber(j, "rangeAttack_Melee", path, r, reach) &&
            ReadNumber(j, "v_ProjectTile", path, r, vProj) && ReadNumber(j, "radius", path, r, radius);
  if (!ok) return false;
  // Optional: when the key is absent the 0.75 set above stands.
  if (j.contains("intervalAttack") && !ReadNumber(j, "intervalAttack", path, r, interval)) return false;
  s.rangeAttack_Melee = float(reach);
  s.v_ProjectTile = float(vProj);
  s.intervalAttack = float(interval);
  s.radius = float(radius);
  if (s.health <= 0) return r.Fail(path + ".health", "must be above 0"), false;
  if (s.damage <= 0) return r.Fail(path + ".damage", "must be above 0"), false;
  if (s.intervalAttack < 0) return r.Fail(path + ".intervalAttack", "must not be negative"), false;
  if (s.radius <= 0) return r.Fail(path + ".radius", "must be above 0"), false;
  // A shot's flight time is distance / speed: a ranged unit without speed would never land.
  if (type == SoldierType::Range && s.v_ProjectTile <= 0)
    return r.Fail(path + ".v_ProjectTile", "a ranged soldier needs a projectile speed above 0"), false;
  if (type == SoldierType::Melee && s.rangeAttack_Melee <= 0)
    return r.Fail(path + ".rangeAttack_Melee", "a melee soldier needs a reach above 0"), false;
  if (auto look = j.find("look"); look != j.end()) {
    if (auto sc = look->find("scale"); sc != look->end() && sc->is_number()) s.look.scale = sc->get<float>();
    if (auto tr = look->find("trim"); tr != look->end()) {
      if (!tr->is_string() || !Color::FromHex(tr->get<std::string>().c_str(), s.look.trim))
        return r.Fail(path + ".look.trim", "needs a colour like \"#4aa3df\""), false;
    }
  }
  return true;
}

}  // namespace

// Builds the key stored in lvTemplates, so the name a template is registered under has to match it
// exactly.
std::string SoldierTemplateName(SoldierType type, int level) {
  return "Soldier_" + std::string(SoldierTypeName(type)) + "_Lv" + std::to_string(level);
}

SoldierTable ParseSoldierTable(const nlohmann::json& j, ContentReport& r) {
  SoldierTable table;
  if (!j.is_object() || !j.contains("soldiers") || !j["soldiers"].is_array()) {
    r.Fail("soldiers", "needs a list of soldier types");
    return table;
  }
  // Indexed by the enum's integer value, so SoldierType must keep its two values at 0 and 1.
  bool seen[2] = {false, false};
  const auto& list = j["soldiers"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string path = "soldiers[" + std::to_string(i) + "]";
    const auto& e = list[i];
    auto typeIt = e.is_object() ? e.find("type") : e.end();
    std::optional<SoldierType> type;
    if (typeIt != e.end() && typeIt->is_string()) type = ParseSoldierType(typeIt->get<std::string>());
    if (!type) {
      r.Fail(path + ".type", "needs \"Melee\" or \"Range\"");
      continue;
    }
    if (seen[int(*type)]) {
      r.Fail(path + ".type", "repeats a type listed before");
      continue;
    }
    // Marked before the levels are checked, so a type with broken levels is not reported a second
    // time as missing at the end.
    seen[int(*type)] = true;
    auto levels = e.find("levels");
    if (levels == e.end() || !levels->is_array() || levels->empty()) {
      r.Fail(path + ".levels", "needs at least one level");
      continue;
    }
    if (!WithinLimit(levels->size(), 100, path + ".levels", r)) continue;
    SoldierData& data = table.Of(*type);
    // Points into data.stats; map entries stay where they are as later levels are inserted, so the
    // pointer holds through the loop.
    const SoldierStats* below = nullptr;
    for (std::size_t k = 0; k < levels->size(); ++k) {
      std::string lp = path + ".levels[" + std::to_string(k) + "]";
      SoldierStats s;
      if (!ParseLevel((*levels)[k], *type, lp, r, s)) break;
      if (s.level != int(k) + 1) {
        r.Fail(lp + ".level", "must be " + std::to_string(k + 1) + " (levels run from 1 without gaps)");
        break;
      }
      // The player gives up two soldiers for one: the one must be the better deal.
      if (below && (s.health <= 2 * int64_t(below->health) || s.damage <= 2 * int64_t(below->damage))) {
        // With 10 health below, 20 is refused and 21 passes. The doubling is done in 64 bits
        // because twice a large int could overflow. `k` counts from 0, so it is also the number of
        // the level below: k = 3 checks level 4 against level 3.
        r.Fail(lp, "health and damage must each exceed twice those of level " + std::to_string(k));
        break;
      }
      // Both maps gain the level together and only after every check, which keeps maxLevel() equal
      // to the highest level that has stats.
      data.stats[s.level] = s;
      data.lvTemplates[s.level] = TemplateRef{SoldierTemplateName(*type, s.level)};
      below = &data.stats[s.level];
    }
  }
  for (SoldierType t : {SoldierType::Melee, SoldierType::Range})
    if (!seen[int(t)]) r.Fail("soldiers", "has no entry of type " + std::string(SoldierTypeName(t)));
  return table;
}

SoldierTable LoadSoldierTable(const std::string& path, ContentReport& report) {
  // A file name the caller has already put in the report is kept.
  if (report.file.empty()) report.file = "content/soldiers.json";
  nlohmann::json j = ReadContentJson(path, report);
  if (j.is_null()) return {};
  return ParseSoldierTable(j, report);
}

const SoldierTable& Soldiers() {
  if (!gTable) {
    ContentReport r;
    gTable = LoadSoldierTable(ContentPath("soldiers.json"), r);
  }
  return *gTable;
}

// Replaces the contents behind the reference Soldiers() returns, so SoldierStats pointers taken
// earlier must not be used afterwards.
void SetSoldierTable(SoldierTable table) { gTable = std::move(table); }

}  // namespace cf
