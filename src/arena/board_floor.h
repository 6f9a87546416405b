// The board's floor: what the board input's ray meets between the soldiers.
//
// One flat box under the cells on the floor layer (combat/board_pick.h),
// larger than the board, so a finger dragged past the edge still has a
// point to follow.
#pragma once

#include "platform/object.h"

namespace cf {

class Arena;

// Builds the floor under the arena's cells (call once the cell anchors are placed).
GameObject* BuildBoardFloor(Arena& arena);

}  // namespace cf
