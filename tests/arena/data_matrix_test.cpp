/*
 * Checks the board's rules as plain functions over a cell matrix, with no scene, units or time
 * involved. Each test fills a small board and looks at the answer for placement order, merge
 * hints, the outcome of a drop, or the conversion to and from saved cells. Level 0 marks an empty
 * cell throughout, whatever its type says.
 */
#include "core/data_matrix.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

struct Board {
  BoardCells m;
  // Sets only the type and level and does not check the coordinates, so callers must stay within
  // the board.
  void Put(int x, int y, SoldierType t, int level) {
    m[x][y].type = t;
    m[x][y].level = level;
  }
};

TEST(PlacementOrder, FrontRowFirstLeftToRight) {
  Board b;
  std::vector<Cell> taken;
  // Runs until no free cell is reported. Filling each cell it is given is what makes the loop end.
  while (auto c = FirstFreeCell(b.m)) {
    taken.push_back(*c);
    b.Put(c->x, c->y, SoldierType::Melee, 1);
  }
  ASSERT_EQ(taken.size(), 15u);
  EXPECT_EQ(taken, PlacementOrder());
  std::vector<Cell> head(taken.begin(), taken.begin() + 6);
  EXPECT_EQ(head, (std::vector<Cell>{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {0, 1}}));
  EXPECT_TRUE(BoardFull(b.m));
  // A hole in the middle is found before the rows behind it.
  b.m[3][1].level = 0;
  b.m[0][0].level = 0;
  // (0,0) is free as well, but row y = 1 is searched before row y = 0.
  EXPECT_EQ(FirstFreeCell(b.m), (Cell{3, 1}));
}

TEST(MergeHints, CountOverTheWholeBoardAndNeverAtLevelTen) {
  Board b;
  b.Put(0, 2, SoldierType::Melee, 1);
  b.Put(4, 0, SoldierType::Melee, 1);  // far apart still partners
  b.Put(2, 1, SoldierType::Melee, 1);
  b.Put(1, 1, SoldierType::Range, 1);  // same level, other type: alone
  b.Put(3, 2, SoldierType::Melee, 10);
  b.Put(3, 1, SoldierType::Melee, 10);
  // Left without values, so ComputeMergeHints has to write every cell, empty ones included.
  bool hint[kArenaWidth][kArenaHeight];
  ComputeMergeHints(b.m, hint);
  EXPECT_TRUE(hint[0][2] && hint[4][0] && hint[2][1]);
  EXPECT_FALSE(hint[1][1]);
  EXPECT_FALSE(hint[3][2] || hint[3][1]);
  EXPECT_FALSE(hint[0][0]);  // empty
  // After two of the three merge, the last level-1 melee has no partner.
  b.m[0][2].level = 0;
  // The merge on (4,0) makes a level 2, and the third soldier is moved to (2,2). Each is now the
  // only one of its level, while the level-10 pair stays on the board.
  b.Put(4, 0, SoldierType::Melee, 2);
  b.m[2][1].level = 0;
  b.Put(2, 2, SoldierType::Melee, 1);
  ComputeMergeHints(b.m, hint);
  EXPECT_FALSE(hint[2][2]);
  EXPECT_FALSE(hint[4][0]);
}

TEST(ResolveDrop, MoveMergeOrReturn) {
  // The source is a melee on (0,2) in each case. The ceiling is an argument: two level 4s return
  // when the table ends at 4, though a pair below the ceiling merges.
  struct Case {
    const char* name;
    SoldierType dstType;
    int dstLevel;
    int srcLevel;
    Cell to;
    int maxLevel;
    DropResult want;
  } cases[] = {
      {"empty cell moves", SoldierType::Melee, 0, 3, {4, 0}, 10, DropResult::Move},
      {"equal merges", SoldierType::Melee, 3, 3, {4, 0}, 10, DropResult::Merge},
      {"other type returns", SoldierType::Range, 3, 3, {4, 0}, 10, DropResult::Return},
      {"other level returns", SoldierType::Melee, 2, 3, {4, 0}, 10, DropResult::Return},
      {"equal at the ceiling returns", SoldierType::Melee, 10, 10, {4, 0}, 10, DropResult::Return},
      {"ceiling of a short table", SoldierType::Melee, 4, 4, {4, 0}, 4, DropResult::Return},
      {"own cell returns", SoldierType::Melee, 0, 3, {0, 2}, 10, DropResult::Return},
      {"off the board returns", SoldierType::Melee, 0, 3, {5, 0}, 10, DropResult::Return},
  };
  for (const Case& c : cases) {
    Board b;
    b.Put(0, 2, SoldierType::Melee, c.srcLevel);
    // Skips the write for x = 5, which would fall outside the array, and for the source's own
    // cell, where level 0 would erase the soldier being dropped.
    if (c.to.x < kArenaWidth && !(c.to == Cell{0, 2})) b.Put(c.to.x, c.to.y, c.dstType, c.dstLevel);
    EXPECT_EQ(ResolveDrop(b.m, {0, 2}, c.to, c.maxLevel), c.want) << c.name;
  }
}

TEST(BoardSave, RoundTripsInSaveOrderAndIgnoresBadEntries) {
  Board b;
  b.Put(2, 1, SoldierType::Range, 5);
  b.Put(0, 2, SoldierType::Melee, 1);
  b.Put(0, 0, SoldierType::Melee, 3);
  auto saved = BoardToSave(b.m);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].y, 0);  // x outer, y inner: (0,0), (0,2), (2,1)
  EXPECT_EQ(saved[1].y, 2);
  EXPECT_EQ(saved[2].x, 2);
  EXPECT_EQ(saved[2].type, SoldierType::Range);

  std::vector<SavedCell> withJunk = saved;
  withJunk.push_back({2, 1, SoldierType::Melee, 9});  // repeats a filled cell: ignored
  withJunk.push_back({7, 1, SoldierType::Melee, 2});  // off the board
  withJunk.push_back({-1, 0, SoldierType::Melee, 2});
  // The first entry for a cell wins, so (2,1) stays a level-5 ranged and the later level 9 is
  // dropped. Three of the six entries remain.
  auto restore = SavedEntriesToRestore(withJunk);
  ASSERT_EQ(restore.size(), 3u);
  EXPECT_EQ(restore[2].level, 5);
  EXPECT_EQ(restore[2].type, SoldierType::Range);
}

}  // namespace
}  // namespace cf
