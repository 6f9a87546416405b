// What the board input casts its rays against: a pick collider on every
// soldier (layer "SoldierRaycastArena") and the board's floor (layer 9).
//
// The pick collider is a trigger on a child of the unit, a little larger
// than the body, so a finger on the helmet or the feet still picks; the
// controller finds the unit as the SoldierBase above the hit collider. The
// floor (arena/board_floor.h) is one flat box under the cells, larger than
// the board, so a finger dragged past the edge still has a point to follow.
#pragma once

#include "platform/object.h"

namespace cf {

class SoldierBase;

inline constexpr int kBoardFloorLayer = 9;  // mask 512
inline constexpr int kSoldierPickLayer = 10;
inline constexpr const char* kSoldierPickLayerName = "SoldierRaycastArena";
inline constexpr const char* kBoardFloorLayerName = "ArenaFloor";

// Names the two layers (idempotent).
void RegisterBoardLayers();
// Adds the pick collider to a soldier template's root.
void AttachBoardPickCollider(SoldierBase& unit);
// The pick collider answers only on the board: on the road it would meet
// the road's triggers a good way beyond the body, so the run switches it off.
void SetBoardPickEnabled(SoldierBase& unit, bool on);

}  // namespace cf
