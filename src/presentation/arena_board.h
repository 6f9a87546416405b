// The arena board: the 5 x 3 cells the player's army stands on, drawn as
// raised tiles on a base, with a highlight for the cell under a dragged
// soldier or a free target. Cell (x, y): x = column 0..4 left to right, y =
// row 0..2 from the front (towards the camera) back. The board only draws;
// which cell holds whom belongs to the arena game code.
#pragma once

#include <array>

#include "platform/math.h"
#include "platform/object.h"

namespace cf {

class MeshRenderer;

struct BoardLook {
  int columns = 5;
  int rows = 3;
  float cellSize = 1.6f;
  float gap = 0.12f;
  Color base{0.32f, 0.36f, 0.42f};
  Color cellA{0.78f, 0.80f, 0.84f};
  Color cellB{0.70f, 0.73f, 0.78f};
  Color highlight{0.35f, 0.90f, 0.45f};
};

class ArenaBoardView : public Component {
 public:
  static constexpr int kMaxCells = 5 * 3;
  BoardLook look;

  // World position of the centre of a cell's top; the board's origin if (x, y) is off the board.
  Vec3 CellPosition(int x, int y) const;
  bool InBoard(int x, int y) const { return x >= 0 && y >= 0 && x < look.columns && y < look.rows; }
  void SetHighlight(int x, int y, bool on);
  void ClearHighlights();
  bool highlighted(int x, int y) const;

 private:
  friend GameObject* BuildArenaBoard(Transform*, const BoardLook&);
  std::array<Ref<MeshRenderer>, kMaxCells> cells_{};
  std::array<bool, kMaxCells> lit_{};
  Color CellColor(int x, int y) const;
};

// Builds the board under `parent`, centred on its origin; the root holds the ArenaBoardView.
// Boards larger than 5 x 3 are clamped to it.
GameObject* BuildArenaBoard(Transform* parent, const BoardLook& look = {});

}  // namespace cf
