// The statue table: the shipped statues, what the generator makes of a
// description, and the errors of broken tables.
#include "collection/statue_table.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "core/game_manager.h"
#include "test_support.h"

namespace cf {
namespace {

// Defaults make an otherwise valid table, so each test varies only the parts, the id or the piece
// count. The 0.1 block size is what the position checks below divide or multiply by, and
// maxProgress must not exceed the blocks the parts produce.
Json Statue(int id, Json parts, int maxProgress = 2) {
  return {{"idStatue", id}, {"name", "T"},      {"maxProgress", maxProgress}, {"zoomCam", 50},
          {"camY", 3},      {"blockStartY", 3}, {"blockSize", 0.1},           {"bodyParts", std::move(parts)}};
}
Json Part(const char* name, Json shapes) { return {{"name", name}, {"shapes", std::move(shapes)}}; }
// Both corners are inclusive: y 0 to 3 in a single column fills four cells, not three.
Json Box(int x0, int y0, int z0, int x1, int y1, int z1, const char* color = "#ff0000") {
  return {{"box", {x0, y0, z0, x1, y1, z1}}, {"color", color}};
}

StatueTable Read(const Json& doc, ContentReport& r) { return ReadStatueTable(doc, r); }

TEST(StatueTable, ShippedStatuesAreSixFiguresOfAFewHundredBlocks) {
  ContentReport r{"content/statues.json", {}};
  StatueTable t = LoadStatueTable(ContentPath("statues.json"), r);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty error list.
  EXPECT_TRUE(r.ok()) << r.errors.front();
  ASSERT_EQ(t.statues.size(), 6u);
  std::set<std::string> names;
  for (std::size_t i = 0; i < t.statues.size(); ++i) {
    const StatueDef& s = t.statues[i];
    // Ids count from 1 while the list counts from 0, so the statue at index 0 must have id 1.
    EXPECT_EQ(s.idStatue, int(i) + 1);
    names.insert(s.name);
    EXPECT_GE(s.blockCount(), 300u) << s.name;
    EXPECT_LE(s.blockCount(), 800u) << s.name;
    // Each brick adds a handful of blocks, never an invisible piece.
    EXPECT_GE(s.blockCount() / std::size_t(s.maxProgress), 5u) << s.name;
    EXPECT_GE(s.bodyParts.size(), 4u) << s.name;
    // Tall enough to read as a statue, small enough for the camera's frame.
    EXPECT_GT(s.height(), 2.5f) << s.name;
    EXPECT_LT(s.height(), 5.0f) << s.name;
  }
  // The set drops duplicates, so six entries mean that no two statues share a name.
  EXPECT_EQ(names.size(), 6u);
  // Later statues take more bricks.
  for (std::size_t i = 1; i < t.statues.size(); ++i) EXPECT_GT(t.statues[i].maxProgress, t.statues[i - 1].maxProgress);
}

class StatueCounts : public test::WorldTest {};

TEST_F(StatueCounts, TheHudsBrickCountsAreTheStatuesPieces) {
  // The HUD's collection badge reads the GameManager's copy of the counts.
  std::vector<int> pieces;
  for (const StatueDef& s : GameStatueTable().statues) pieces.push_back(s.maxProgress);
  // Nothing here hands the counts over: the component must have filled maxBlocks by itself once
  // AddComponent returns. Comparing whole vectors checks the order and the number of statues too.
  GameManager* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
  EXPECT_EQ(gm->maxBlocks, pieces);
}

TEST(StatueTable, TheGeneratorKeepsTheSkinAndAppliesMirrorPaintAndCarve) {
  ContentReport r{"t", {}};
  // A solid 3 x 3 x 3 cube: its inner cell and the bottom one in the middle,
  // on the plinth, are never seen.
  StatueTable t = Read({{"statues", {Statue(1, {Part("cube", {Box(-1, 0, -1, 1, 2, 1)})})}}}, r);
  ASSERT_TRUE(r.ok()) << r.errors.front();
  // 3 x 3 x 3 is 27 cells, less the two unseen ones at (0, 1, 0) and (0, 0, 0).
  EXPECT_EQ(t.statues[0].blockCount(), 25u);

  // The box fills x 2 and 3 and its mirror -2 and -3. Paint and carve are not mirrored, so they
  // touch only x 2 and x 3, and the far side keeps both cells in red.
  Json shapes = {Box(2, 0, 0, 3, 0, 0),  // mirrored: two more cells at x -2, -3
                 {{"box", {2, 0, 0, 2, 0, 0}}, {"color", "blue"}, {"mode", "paint"}},
                 {{"box", {3, 0, 0, 3, 0, 0}}, {"mode", "carve"}}};
  shapes[0]["mirror"] = true;
  // The paint shape names its colour, which has to be found in this palette; the box gives a hex
  // value and needs no entry.
  Json doc = {{"colors", {{"blue", "#0000ff"}}}, {"statues", {Statue(1, {Part("arms", shapes)})}}};
  t = Read(doc, r);
  ASSERT_TRUE(r.ok()) << r.errors.front();
  std::set<std::tuple<int, bool>> cells;  // x and "is blue"
  // Dividing by the block size turns a position back into a cell index. Rounding is needed because
  // the float quotient may fall just short of a whole number and would otherwise be cut to the
  // wrong cell.
  for (const StatueBlock& b : t.statues[0].bodyParts[0].blocks)
    cells.insert({int(std::lround(b.position.x / 0.1f)), b.color.b > 0.5f});
  EXPECT_EQ(cells, (std::set<std::tuple<int, bool>>{{-3, false}, {-2, false}, {2, true}}));
}

TEST(StatueTable, ACellBelongsToTheFirstPartThatFillsItAndPartsKeepTheirOrder) {
  ContentReport r{"t", {}};
  StatueTable t = Read(
      {{"statues", {Statue(1, {Part("low", {Box(0, 0, 0, 0, 3, 0)}), Part("high", {Box(0, 2, 0, 0, 5, 0)})})}}}, r);
  ASSERT_TRUE(r.ok()) << r.errors.front();
  ASSERT_EQ(t.statues[0].bodyParts.size(), 2u);
  // The parts overlap at y 2 and 3; the earlier one keeps those cells, so it has all of y 0 to 3.
  EXPECT_EQ(t.statues[0].bodyParts[0].blocks.size(), 4u);
  EXPECT_EQ(t.statues[0].bodyParts[1].blocks.size(), 2u);  // y 4 and 5 only
  // Heights are cell centres: (4 + 0.5) x 0.1 = 0.45. The statue's blockStartY of 3 is not part of
  // it.
  EXPECT_NEAR(t.statues[0].bodyParts[1].blocks[0].position.y, 0.45f, 1e-5);
}

TEST(StatueTable, BrokenTablesNameThePathAndTheReason) {
  struct Case {
    Json doc;
    std::string error;
  };
  Json noColor = Statue(1, {Part("p", {{{"box", {0, 0, 0, 0, 3, 0}}}})});
  Json badColor = Statue(1, {Part("p", {Box(0, 0, 0, 0, 3, 0, "teal")})});
  Json twoShapes =
      Statue(1, {Part("p", {{{"box", {0, 0, 0, 0, 3, 0}}, {"cone", {0, 0, 1, 0, 2}}, {"color", "#fff"}}})});
  Json belowGround = Statue(1, {Part("p", {Box(0, -2, 0, 0, 3, 0)})});
  // 121 x 101 x 121 is about 1.48 million cells.
  Json huge = Statue(1, {Part("p", {Box(-60, 0, -60, 60, 100, 60)})});
  // Both cells of the second part, y 0 and 1, already belong to the first, which leaves it with
  // nothing.
  Json hidden = Statue(1, {Part("a", {Box(0, 0, 0, 0, 3, 0)}), Part("b", {Box(0, 0, 0, 0, 1, 0)})});
  Json wrongId = Statue(2, {Part("p", {Box(0, 0, 0, 0, 3, 0)})});
  Json badZoom = Statue(1, {Part("p", {Box(0, 0, 0, 0, 3, 0)})});
  // Set afterwards because the helper fixes the zoom at 50.
  badZoom["zoomCam"] = 400;
  // The seventh number, index 6, is the radius, which is why the expected path ends in [6].
  Json zeroRadius = Statue(1, {Part("p", {{{"capsule", {0, 0, 0, 0, 4, 0, 0}}, {"color", "#fff"}}})});
  const Case cases[] = {
      {Json::array(), "statues: missing"},
      {{{"statues", Json::array()}}, "statues: expected a list of at least one statue"},
      {{{"statues", {noColor}}}, "statues[0].bodyParts[0].shapes[0].color: missing"},
      {{{"statues", {badColor}}}, "statues[0].bodyParts[0].shapes[0].color: 'teal' is not a colour of \"colors\""},
      {{{"statues", {twoShapes}}}, "statues[0].bodyParts[0].shapes[0]: has both 'box' and 'cone'"},
      {{{"statues", {belowGround}}}, "statues[0].bodyParts[0].shapes[0].box: outside the statue's grid"},
      {{{"statues", {huge}}}, "the figure grows past any statue's size"},
      {{{"statues", {hidden}}}, "statues[0].bodyParts[1]: 'b' adds no block"},
      {{{"statues", {Statue(1, {Part("p", {Box(0, 0, 0, 0, 2, 0)})}, 5)}}},
       "statues[0].maxProgress: 5 pieces but only 3 blocks"},
      {{{"statues", {wrongId}}}, "statues[0].idStatue: ids count 1, 2, 3"},
      {{{"statues", {badZoom}}}, "statues[0].zoomCam: a field of view from 10 to 120 degrees"},
      {{{"statues", {zeroRadius}}}, "statues[0].bodyParts[0].shapes[0].capsule[6]: the radius must be above 0"},
      {{{"statues", {Statue(1, {Part("p", {Box(0, 0, 0, 0, 3, 0)})}, 0)}}},
       "statues[0].maxProgress: a statue takes at least 1 brick"},
      {{{"statues", {Statue(1, {Part("p", Json(std::vector<Json>(300, Box(0, 0, 0, 0, 3, 0))))})}}},
       "statues[0].bodyParts[0].shapes: 300 shapes; a body part has at most 256"},
  };
  for (const Case& c : cases) {
    // A fresh report for each case keeps front() from returning an earlier case's error. Only the
    // first error is compared, since dropping a statue can add further ones.
    ContentReport r{"content/statues.json", {}};
    StatueTable t = Read(c.doc, r);
    ASSERT_FALSE(r.ok()) << c.error;
    EXPECT_NE(r.errors.front().find("content/statues.json: "), std::string::npos) << r.errors.front();
    EXPECT_NE(r.errors.front().find(c.error), std::string::npos) << "got: " << r.errors.front();
    EXPECT_TRUE(t.statues.empty()) << c.error;
  }
}

TEST(StatueTable, TheRowEndsBeforeABrokenStatue) {
  ContentReport r{"content/statues.json", {}};
  Json ok1 = Statue(1, {Part("p", {Box(0, 0, 0, 0, 3, 0)})});
  Json broken = Statue(2, {Part("p", {Box(0, 0, 0, 0, 3, 0, "nope")})});
  Json ok3 = Statue(3, {Part("p", {Box(0, 0, 0, 0, 3, 0)})});
  // The third statue is valid but goes too: keeping it would leave ids 1 and 3, and ids must match
  // the place in the row.
  StatueTable t = Read({{"statues", {ok1, broken, ok3}}}, r);
  ASSERT_EQ(t.statues.size(), 1u);
  // The first error is the unknown colour, the second the shortened row. Stopping here on a wrong
  // count protects the index below.
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_NE(r.errors[1].find("statues[1]: the row ends before this statue; the 1 after it are left out"),
            std::string::npos)
      << r.errors[1];
}

TEST(StatueTable, AMissingFileIsReportedNotFatal) {
  ContentReport r{"content/statues.json", {}};
  StatueTable t = LoadStatueTable("/nonexistent/statues.json", r);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(t.statues.empty());
}

}  // namespace
}  // namespace cf
