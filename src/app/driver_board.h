// The driver's board command: `drag-cell X Y X2 Y2` drags the soldier of
// arena cell (X,Y) to cell (X2,Y2) with the pointer, through the camera and
// the board input, exactly as a finger would: press on the unit, move to the
// target cell over a few frames, rest, lift, and let the drop settle.
#pragma once

namespace cf {

void RegisterBoardDriverCommands();

}  // namespace cf
