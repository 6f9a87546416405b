/*
 * Answers questions about a board without changing it: which cell fills next, which soldiers have
 * a merge partner, what a drop would do, and which cells go into or come out of a save. Callers
 * apply the results themselves.
 */
#include "core/data_matrix.h"

namespace cf {

std::vector<Cell> PlacementOrder() {
  std::vector<Cell> order;
  for (int y = kArenaHeight - 1; y >= 0; --y)
    for (int x = 0; x < kArenaWidth; ++x) order.push_back({x, y});
  return order;
}

std::optional<Cell> FirstFreeCell(const BoardCells& m) {
  for (int y = kArenaHeight - 1; y >= 0; --y)
    for (int x = 0; x < kArenaWidth; ++x)
      if (m[x][y].level == 0) return Cell{x, y};
  return std::nullopt;
}

bool BoardFull(const BoardCells& m) { return !FirstFreeCell(m); }

// Counts soldiers per type and level over the whole board first, then marks each cell whose pair
// was counted more than once, since a cell always counts itself. Two level 3 soldiers of one type
// give a count of 2 and both light up. Level 10 stays at 0, and levels above 64 are skipped so
// they cannot index past the table.
void ComputeMergeHints(const BoardCells& m, bool out[kArenaWidth][kArenaHeight]) {
  constexpr int kMaxLevel = 64;
  int count[2][kMaxLevel + 1] = {};
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) {
      const DataMatrix& c = m[x][y];
      if (c.level > 0 && c.level != 10 && c.level <= kMaxLevel) ++count[int(c.type)][c.level];
    }
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) {
      const DataMatrix& c = m[x][y];
      out[x][y] = c.level > 0 && c.level <= kMaxLevel && count[int(c.type)][c.level] > 1;
    }
}

// The empty target is tested before the match. With maxLevel 10, two level 9 soldiers of one type
// merge and two level 10 ones return.
DropResult ResolveDrop(const BoardCells& m, Cell from, Cell to, int maxLevel) {
  if (!InsideBoard(to.x, to.y) || !InsideBoard(from.x, from.y) || from == to) return DropResult::Return;
  const DataMatrix& src = m[from.x][from.y];
  const DataMatrix& dst = m[to.x][to.y];
  if (dst.level == 0) return DropResult::Move;
  if (dst.type == src.type && dst.level == src.level)
    return src.level < maxLevel ? DropResult::Merge : DropResult::Return;
  return DropResult::Return;
}

std::vector<SavedCell> BoardToSave(const BoardCells& m) {
  std::vector<SavedCell> out;
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y)
      if (m[x][y].level > 0) out.push_back({x, y, m[x][y].type, m[x][y].level});
  return out;
}

std::vector<SavedCell> SavedEntriesToRestore(const std::vector<SavedCell>& saved) {
  std::vector<SavedCell> out;
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y)
      for (const SavedCell& s : saved)
        if (s.x == x && s.y == y) {
          out.push_back(s);
          break;
        }
  return out;
}

}  // namespace cf
