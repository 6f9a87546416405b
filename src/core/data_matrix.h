// The arena board's cells and the rules that read only the cells.
//
// DataMatrix is one cell (type and level of the soldier standing there,
// level 0 = empty, and the cell's anchor). The free functions below are the
// board's rules with no scene in them: the placement order, the merge hints,
// what a drop does and the board's save form. The Arena component applies
// them to its units; keeping them apart lets the rules be checked cell by
// cell without building a level.
#pragma once

#include <optional>
#include <vector>

#include "core/level_data.h"
#include "core/soldier_types.h"
#include "platform/object.h"

namespace cf {

class TransPos;

struct DataMatrix {
  SoldierType type = SoldierType::Melee;
  int level = 0;  // 0: the cell is empty
  Ref<TransPos> transPos;
};

using BoardCells = DataMatrix[kArenaWidth][kArenaHeight];

struct Cell {
  int x = 0, y = 0;
  bool operator==(const Cell&) const = default;
};

inline bool InsideBoard(int x, int y) { return x >= 0 && x < kArenaWidth && y >= 0 && y < kArenaHeight; }

// The order in which new soldiers take cells: the row y = 2 first, then 1,
// then 0; within a row x from 0 to 4.
std::vector<Cell> PlacementOrder();
// The first empty cell in placement order; none when the board is full.
std::optional<Cell> FirstFreeCell(const BoardCells& m);
bool BoardFull(const BoardCells& m);

// Per cell: does its soldier have a merge partner anywhere on the board?
// Level 10 never counts (the ceiling of the authored table).
void ComputeMergeHints(const BoardCells& m, bool out[kArenaWidth][kArenaHeight]);

enum class DropResult { Return, Move, Merge };
// What dropping the soldier of `from` on `to` does. `maxLevel` is the number
// of templates of the dragged soldier's type.
DropResult ResolveDrop(const BoardCells& m, Cell from, Cell to, int maxLevel);

// One saved cell, in the save record's order (x outer, y inner).
struct SavedCell {
  int x = 0, y = 0;
  SoldierType type = SoldierType::Melee;
  int level = 0;
};
std::vector<SavedCell> BoardToSave(const BoardCells& m);
// The entries PrepareBattle recreates, in its cell order: per cell the first
// saved entry naming it; entries outside the board or repeating a cell drop out.
std::vector<SavedCell> SavedEntriesToRestore(const std::vector<SavedCell>& saved);

}  // namespace cf
