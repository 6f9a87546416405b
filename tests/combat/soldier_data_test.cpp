/*
 * Checks how a soldier table is read from JSON, first from the game's own soldiers.json and then
 * from small faulty documents built in memory. The parser returns the levels it could keep and
 * writes its complaints into a ContentReport, so the tests look at both results. Each test turns
 * log echo off first.
 */
#include "combat/soldier_data.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace cf {
namespace {

// Builds a level that is sound apart from what the caller passes, so a failing case can be traced
// to its number, health or damage.
nlohmann::json Level(int n, int health, int damage) {
  return {{"level", n},
          {"health", health},
          {"damage", damage},
          {"rangeAttack_Melee", 1.2},
          {"v_ProjectTile", 10.0},
          {"radius", 0.3},
          {"look", {{"scale", 1.0}, {"trim", "#ff0000"}}}};
}

TEST(SoldierTable, TheShippedTableHasTenLevelsPerTypeEachWorthMoreThanTwo) {
  Log::SetEcho(false);
  ContentReport r;
  SoldierTable t = LoadSoldierTable(ContentPath("soldiers.json"), r);
  ASSERT_TRUE(r.ok()) << r.errors[0];
  for (SoldierType type : {SoldierType::Melee, SoldierType::Range}) {
    const SoldierData& d = t.Of(type);
    ASSERT_EQ(d.maxLevel(), 10);
    EXPECT_EQ(d.lvTemplates.at(3).name, SoldierTemplateName(type, 3));
    EXPECT_EQ(d.Stats(1)->intervalAttack, 0.75f);
  }
}

// Each case breaks only Melee: 190 health is under twice 100 although 50 damage beats twice 20,
// and level 3 after level 1 fails on its number alone. Levels before the break stay, and Range
// keeps its one level.
TEST(SoldierTable, BrokenLevelsCutTheTypeThereAndSayWhy) {
  Log::SetEcho(false);
  struct Case {
    const char* name;
    nlohmann::json levels;
    int keptLevels;
    const char* expect;
  } cases[] = {
      {"merge not worth it",
       {Level(1, 100, 20), Level(2, 190, 50)},
       1,
       "soldiers[0].levels[1]: health and damage must each exceed twice"},
      {"gap in levels", {Level(1, 100, 20), Level(3, 300, 50)}, 1, "soldiers[0].levels[1].level: must be 2"},
      {"zero health", {Level(1, 0, 20)}, 0, "soldiers[0].levels[0].health: must be above 0"},
      {"bad colour",
       {[] {
         auto l = Level(1, 10, 2);
         l["look"]["trim"] = "blue";
         return l;
       }()},
       0,
       "soldiers[0].levels[0].look.trim"},
  };
  for (const Case& c : cases) {
    nlohmann::json doc = {
        {"soldiers", {{{"type", "Melee"}, {"levels", c.levels}}, {{"type", "Range"}, {"levels", {Level(1, 50, 10)}}}}}};
    ContentReport r{"content/soldiers.json", {}};
    SoldierTable t = ParseSoldierTable(doc, r);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.errors[0].find(c.expect), std::string::npos) << c.name << ": " << r.errors[0];
    EXPECT_EQ(t.melee.maxLevel(), c.keptLevels) << c.name;
    EXPECT_EQ(t.range.maxLevel(), 1) << c.name;
  }
  // A ranged soldier with no projectile speed could never land a shot.
  nlohmann::json noSpeed = Level(1, 50, 10);
  noSpeed["v_ProjectTile"] = 0;
  nlohmann::json doc = {{"soldiers", {{{"type", "Range"}, {"levels", {noSpeed}}}}}};
  ContentReport r{"content/soldiers.json", {}};
  ParseSoldierTable(doc, r);
  // With Range the only entry, the missing Melee is reported as well, and the size check guards
  // the two index reads below.
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_NE(r.errors[0].find("v_ProjectTile: a ranged soldier needs"), std::string::npos);
  EXPECT_NE(r.errors[1].find("has no entry of type Melee"), std::string::npos);
}

}  // namespace
}  // namespace cf
