/*
 * Lays one thin box collider under the whole board, sized from the arena's cell positions, so the
 * cell anchors must be in place before it is built.
 */
#include "arena/board_floor.h"

#include <algorithm>

#include "arena/arena.h"
#include "combat/board_pick.h"
#include "platform/physics.h"

namespace cf {
namespace {
constexpr float kFloorMargin = 4.0f;  // beyond the outer cells
constexpr float kFloorThickness = 0.2f;
}  // namespace

GameObject* BuildBoardFloor(Arena& arena) {
  RegisterBoardLayers();
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) {
      Vec3 p = arena.CellPosition(x, y);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  GameObject* floor = GameObject::Create("BoardFloor", arena.transform());
  floor->layer = kBoardFloorLayer;
  // The centre sits half a thickness down, which puts the top face level with the lowest cell.
  // Cells spanning 4 units give a box 12 wide.
  floor->transform()->SetPosition({(lo.x + hi.x) / 2, lo.y - kFloorThickness / 2, (lo.z + hi.z) / 2});
  auto* box = floor->AddComponent<BoxCollider>();
  box->SetSize({hi.x - lo.x + 2 * kFloorMargin, kFloorThickness, hi.z - lo.z + 2 * kFloorMargin});
  return floor;
}

}  // namespace cf
