/*
 * Builds a checkered grid of box tiles and recolours single tiles as highlights come and go.
 * BuildArenaBoard clamps the size, lays the base and stores each tile in the view's row-by-row
 * array. The view later finds a tile by y * columns + x, so look.columns must stay as built.
 */
#include "presentation/arena_board.h"

#include <algorithm>

#include "platform/render_scene.h"

namespace cf {

namespace {
constexpr float kTileHeight = 0.12f;
}

Vec3 ArenaBoardView::CellPosition(int x, int y) const {
  if (!InBoard(x, y)) return transform()->position();
  float step = look.cellSize + look.gap;
  // Centres the grid on the origin: with 5 columns and a step of 1.72, x = 0 gives -3.44, x = 2
  // gives 0 and x = 4 gives 3.44.
  float lx = (float(x) - float(look.columns - 1) * 0.5f) * step;
  float lz = (float(y) - float(look.rows - 1) * 0.5f) * step;
  return transform()->TransformPoint({lx, kTileHeight, lz});
}

Color ArenaBoardView::CellColor(int x, int y) const {
  if (lit_[std::size_t(y * look.columns + x)]) return look.highlight;
  return (x + y) % 2 == 0 ? look.cellA : look.cellB;
}

void ArenaBoardView::SetHighlight(int x, int y, bool on) {
  if (!InBoard(x, y)) return;
  std::size_t i = std::size_t(y * look.columns + x);
  // Set before CellColor reads it below; the flag is kept even when the tile is gone.
  lit_[i] = on;
  if (MeshRenderer* r = cells_[i].get()) {
    r->color = CellColor(x, y);
    r->emission = on ? 0.35f : 0.0f;
  }
}

void ArenaBoardView::ClearHighlights() {
  for (int y = 0; y < look.rows; ++y)
    for (int x = 0; x < look.columns; ++x) SetHighlight(x, y, false);
}

bool ArenaBoardView::highlighted(int x, int y) const {
  return InBoard(x, y) && lit_[std::size_t(y * look.columns + x)];
}

GameObject* BuildArenaBoard(Transform* parent, const BoardLook& lookIn) {
  BoardLook look = lookIn;
  // With both clamps the highest index is 2 * 5 + 4 = 14, inside the 15-slot arrays.
  look.columns = std::clamp(look.columns, 1, 5);
  look.rows = std::clamp(look.rows, 1, 3);
  GameObject* root = GameObject::Create("ArenaBoard", parent);
  auto* view = root->AddComponent<ArenaBoardView>();
  // Must precede the tile loop, where CellColor reads the view's own look.
  view->look = look;
  float step = look.cellSize + look.gap;
  Vec3 size{step * float(look.columns) + look.gap, 0.1f, step * float(look.rows) + look.gap};
  auto* base = CreatePrimitive("Base", PrimitiveMesh::Box, root->transform(), {0, -0.05f, 0}, size, look.base);
  base->castShadows = false;
  for (int y = 0; y < look.rows; ++y)
    for (int x = 0; x < look.columns; ++x) {
      float lx = (float(x) - float(look.columns - 1) * 0.5f) * step;
      float lz = (float(y) - float(look.rows - 1) * 0.5f) * step;
      auto* tile = CreatePrimitive("Cell_" + std::to_string(x) + "_" + std::to_string(y), PrimitiveMesh::Box,
                                   root->transform(), {lx, kTileHeight * 0.5f, lz},
                                   {look.cellSize, kTileHeight, look.cellSize}, view->CellColor(x, y));
      tile->castShadows = false;
      view->cells_[std::size_t(y * look.columns + x)] = tile;
    }
  return root;
}

}  // namespace cf
