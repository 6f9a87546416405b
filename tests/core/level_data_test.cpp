/*
 * Checks the level table from two sides: choosing a level from a filled LevelData, and parsing the
 * JSON that fills it. Numbered() builds bare definitions for the first, while GoodLevel() builds a
 * valid JSON level that the loader tests copy and then spoil or extend. ParseLevels returns the
 * levels it could use and collects its complaints in a ContentReport, so the tests look at both.
 * The last test runs the real content file through LoadLevelData.
 */
#include "core/level_data.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace cf {
namespace {

LevelData Numbered(int n) {
  std::vector<LevelDefinition> defs;
  for (int i = 1; i <= n; ++i) defs.push_back(LevelDefinition{i, {}, {}, 1, {}, {}});
  LevelData d;
  d.FillLevel(defs);
  return d;
}

// With N levels, a number that is not in the table falls back to N - 10: 61 of 60 gives 50. With 5
// levels that would be -5, so the highest, 5, is used instead. An overrideLevel of -1 means no
// override; with 99 set, the same 60 levels give 60 rather than 50.
TEST(ResolveLevel, FallbackRules) {
  struct Case {
    const char* name;
    int count, requested, overrideLevel;
    int key;
    bool fellBack;
  } cases[] = {
      {"present", 60, 12, -1, 12, false},
      {"after the last replays the ten before it", 60, 61, -1, 50, true},
      {"debug override past the end plays the last", 60, 99, 99, 60, true},
      {"eleven levels: N - 10 is level 1", 11, 12, -1, 1, true},
      {"too few levels for N - 10 uses the highest", 5, 9, -1, 5, true},
      {"level 0 falls back too", 60, 0, -1, 50, true},
  };
  Log::SetEcho(false);
  for (const Case& c : cases) {
    LevelChoice ch = ResolveLevel(Numbered(c.count), c.requested, c.overrideLevel);
    EXPECT_EQ(ch.key, c.key) << c.name;
    EXPECT_EQ(ch.fellBack, c.fellBack) << c.name;
    if (c.fellBack) {
      EXPECT_EQ(ch.newSaveLevel, c.key) << c.name;
    }
  }
  // An empty table has nothing to fall back to, and the key is then 0, which no level made by
  // Numbered() has.
  EXPECT_EQ(ResolveLevel(LevelData{}, 3, -1).key, 0);
}

TEST(LevelData, FillLevelKeepsTheFirstOfARepeat) {
  Log::SetEcho(false);
  // Drops earlier log lines so that the error looked for below can only come from this FillLevel
  // call.
  Log::ClearCapture();
  LevelDefinition a{3, {}, {}, 1, {}, {}}, b{3, {}, {}, 1, {}, {}};
  a.arena.heightAdd = 1;
  b.arena.heightAdd = 2;
  LevelData d;
  d.FillLevel({a, b});
  ASSERT_EQ(d.Levels.size(), 1u);
  // The two definitions differ in heightAdd, so 1 shows that the first was kept; 2 would mean the
  // later one had replaced it.
  EXPECT_EQ(d.Levels[3].arena.heightAdd, 1);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "level 3 is listed twice"));
}

nlohmann::json GoodLevel(int n) {
  nlohmann::json col = nlohmann::json::array();
  for (int x = 0; x < 5; ++x) col.push_back({{x, 0, 0}, {x, 0, -1}, {x, 0, -2}});
  // Brace depth decides the JSON shape: a list of string-keyed pairs becomes an object, and one
  // more pair of braces wraps it in an array. Roads and enemies need that extra pair to be lists
  // of one.
  return {{"level", n},
          {"roads", {{{"pathPoints", {{0, 0, 0}, {0, 0, -10}}}}}},
          {"arena",
           {{"heightAdd", 0.1},
            {"matrixPos", col},
            {"s1", {0, 0, 0}},
            {"s2", {1, 0, 0}},
            {"enemies", {{{"type", "Melee"}, {"level", 2}, {"position", {0, 0, -8}}}}}}}};
}

TEST(LevelLoader, NamesThePathAndReasonOfABadValue) {
  Log::SetEcho(false);
  struct Case {
    const char* name;
    // A plain function pointer, so the spoiling lambdas cannot capture anything.
    void (*spoil)(nlohmann::json&);
    const char* expect;
  } cases[] = {
      {"road without points", [](nlohmann::json& l) { l["roads"][0]["pathPoints"] = nlohmann::json::array(); },
       "levels[0].roads[0].pathPoints: needs at least one point"},
      {"short matrix", [](nlohmann::json& l) { l["arena"]["matrixPos"].erase(4); },
       "levels[0].arena.matrixPos: needs 5 columns"},
      {"bad anchor",
       [](nlohmann::json& l) {
         // Two numbers where a point needs three. The indices in the message count from zero:
         // third column, second point.
         l["arena"]["matrixPos"][2][1] = {1, 2};
       },
       "levels[0].arena.matrixPos[2][1]: needs a point"},
      {"unknown enemy type", [](nlohmann::json& l) { l["arena"]["enemies"][0]["type"] = "Archer"; },
       "levels[0].arena.enemies[0].type: needs \"Melee\" or \"Range\""},
      {"no enemies", [](nlohmann::json& l) { l["arena"]["enemies"] = nlohmann::json::array(); },
       "levels[0].arena.enemies: needs at least one enemy"},
      {"missing heightAdd", [](nlohmann::json& l) { l["arena"].erase("heightAdd"); }, "levels[0].arena.heightAdd:"},
      // Road objects that move, rise or split.
      {"unknown kind", [](nlohmann::json& l) { l["hazards"] = {{{"kind", "saw"}, {"position", {0, 0, -3}}}}; },
       "levels[0].hazards[0].kind: needs one of trap, blade, hammer, roller"},
      {"blade without its box",
       [](nlohmann::json& l) { l["hazards"] = {{{"kind", "blade"}, {"position", {0, 0, -3}}}}; },
       "levels[0].hazards[0].size: needs the kill box"},
      {"flat roller",
       [](nlohmann::json& l) {
         l["hazards"] = {{{"kind", "roller"}, {"position", {0, 0, -3}}, {"size", {2, 0, 1}}}};
       },
       "levels[0].hazards[0].size: needs every side more than 0"},
      {"motion without offset",
       [](nlohmann::json& l) {
         l["hazards"] = {{{"kind", "hammer"}, {"position", {0, 0, -3}}, {"size", {1, 2, 1}},
                          {"motion", {{"period", 2}}}}};
       },
       "levels[0].hazards[0].motion.offset: needs a point"},
      {"still period",
       [](nlohmann::json& l) {
         l["hazards"] = {{{"kind", "blade"}, {"position", {0, 0, -3}}, {"size", {1, 1, 1}},
                          {"motion", {{"offset", {2, 0, 0}}, {"period", 0}}}}};
       },
       "levels[0].hazards[0].motion.period: must be more than 0"},
      {"phase past the cycle",
       [](nlohmann::json& l) {
         // The phase is a share of the cycle and not a time: 1.5 is less than the period of 2 and
         // is still refused.
         l["hazards"] = {{{"kind", "blade"}, {"position", {0, 0, -3}}, {"size", {1, 1, 1}},
                          {"motion", {{"offset", {2, 0, 0}}, {"period", 2}, {"phase", 1.5}}}}};
       },
       "levels[0].hazards[0].motion.phase: must be 0 to 1"},
      {"a hole that moves",
       [](nlohmann::json& l) {
         // The motion itself is well formed, so the kind of hazard is the only thing left to
         // refuse.
         l["hazards"] = {{{"kind", "fall"}, {"position", {0, 0, -3}}, {"motion", {{"offset", {1, 0, 0}}, {"period", 1}}}}};
       },
       "levels[0].hazards[0].motion: only blade, hammer and roller move"},
      {"raised with no height",
       [](nlohmann::json& l) {
         l["hazards"] = {{{"kind", "raised"}, {"position", {0, 0, -3}}, {"size", {6, 0, 4}}}};
       },
       "levels[0].hazards[0].size: needs a width, height and length more than 0"},
      {"split with its switch inside",
       [](nlohmann::json& l) {
         l["hazards"] = {{{"kind", "split"}, {"position", {0, 0, -3}}, {"size", {3, 0, 2}}, {"trigger", -1}}};
       },
       "levels[0].hazards[0].trigger: must be more than 0"},
  };
  for (const Case& c : cases) {
    nlohmann::json doc = {{"levels", nlohmann::json::array()}};
    // Each case starts from a fresh table of 11 levels, the fewest the loader accepts, so that the
    // size of the table adds no error of its own before the spoiling.
    for (int i = 1; i <= 11; ++i) doc["levels"].push_back(GoodLevel(i));
    c.spoil(doc["levels"][0]);
    ContentReport r{"content/levels.json", {}};
    auto levels = ParseLevels(doc, r);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.errors[0].find(std::string("content/levels.json: ") + c.expect), std::string::npos)
        << c.name << ": " << r.errors[0];
    EXPECT_EQ(levels.size(), 10u) << c.name << ": the broken level alone is left out";
  }
}

TEST(LevelLoader, MovingTrapsKeepTheirMotionAndStandWithout) {
  Log::SetEcho(false);
  nlohmann::json doc = {{"levels", nlohmann::json::array()}};
  for (int i = 1; i <= 11; ++i) doc["levels"].push_back(GoodLevel(i));
  // Covers the three forms a motion can take: complete, absent, and without a phase.
  doc["levels"][0]["hazards"] = {
      {{"kind", "roller"}, {"position", {1, 0, -3}}, {"size", {2.4, 0.8, 0.8}},
       {"motion", {{"offset", {0, 0, -4}}, {"period", 3}, {"phase", 0.25}}}},
      {{"kind", "hammer"}, {"position", {0, 0, -5}}, {"size", {1, 2, 1}}},
      {{"kind", "blade"}, {"position", {0, 0, -6}}, {"size", {0.3, 1, 1}}, {"motion", {{"offset", {2, 0, 0}}, {"period", 1}}}}};
  ContentReport r{"content/levels.json", {}};
  auto levels = ParseLevels(doc, r);
  // The streamed text is evaluated only when the assertion fails, so errors[0] is not touched when
  // the table parses.
  ASSERT_TRUE(r.ok()) << r.errors[0];
  const auto& hz = levels[0].hazards;
  ASSERT_EQ(hz.size(), 3u);
  ASSERT_TRUE(hz[0].motion.has_value());
  EXPECT_EQ(hz[0].motion->offset.z, -4.0f);
  EXPECT_EQ(hz[0].motion->period, 3.0f);
  EXPECT_EQ(hz[0].motion->phase, 0.25f);
  // A hazard without motion holds an empty optional, not a motion with zero offset.
  EXPECT_FALSE(hz[1].motion.has_value());
  EXPECT_EQ(hz[2].motion->phase, 0.0f);  // a left-out phase starts at the position
}

TEST(LevelLoader, TableShapeRules) {
  Log::SetEcho(false);
  nlohmann::json doc = {{"levels", nlohmann::json::array()}};
  // Leaves a gap at 3; the second level 2 then lands at index 3, which is the index the message
  // names. Levels 1, 2 and 4 remain, hence the size of 3.
  for (int i : {1, 2, 4}) doc["levels"].push_back(GoodLevel(i));
  doc["levels"].push_back(GoodLevel(2));
  ContentReport r{"content/levels.json", {}};
  auto levels = ParseLevels(doc, r);
  EXPECT_EQ(levels.size(), 3u);
  // The errors are joined because this test does not fix the order in which they are reported.
  std::string all;
  for (auto& e : r.errors) all += e + "\n";
  EXPECT_NE(all.find("levels[3].level: repeats level 2 of levels[1]"), std::string::npos) << all;
  EXPECT_NE(all.find("3 is missing"), std::string::npos) << all;
  EXPECT_NE(all.find("at least 11 levels"), std::string::npos) << all;
}

TEST(LevelLoader, TheShippedTableIsSound) {
  Log::SetEcho(false);
  ContentReport r;
  LevelData d = LoadLevelData(ContentPath("levels.json"), r);
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  // Eleven is the smallest table for which the N - 10 fallback still names a real level, 11 - 10 =
  // 1.
  EXPECT_GE(d.Levels.size(), 11u);
  ContentReport missing{"content/nope.json", {}};
  LoadLevelData(ContentPath("nope.json"), missing);
  ASSERT_FALSE(missing.ok());
  // rfind with position 0 tests for a prefix: the message must begin with the name given to the
  // report.
  EXPECT_EQ(missing.errors[0].rfind("content/nope.json: ", 0), 0u) << missing.errors[0];
}

}  // namespace
}  // namespace cf
