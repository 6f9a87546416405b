/*
 * Plays a soldier's drag as pointer input: `drag-cell` checks its cells and the scene, then queues
 * a press, a run of moves and a release, with one frame after each. World points become screen
 * points through the main camera. Success means that the gesture was played, not that the board
 * accepted the drop.
 */
#include "app/driver_board.h"

#include "app/app.h"
#include "app/driver.h"
#include "arena/arena.h"
#include "backends/headless/headless_backend.h"
#include "platform/camera.h"

namespace cf {
namespace {

constexpr int kMoveFrames = 6;
constexpr int kRestFrames = 3;
constexpr double kSettleSeconds = 0.3;  // the drop's 0.2 s move, and a little
constexpr float kPickHeight = 0.9f;     // the middle of a unit's pick collider

bool DragCell(Driver& d, const Driver::Args& a, std::string& error) {
  int c[4];
  if (a.size() != 5) {
    error = "usage: drag-cell X Y X2 Y2";
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    int64_t v = 0;
    // The range is wider than the board, so a cell such as `5 0` gets the message below that names
    // the valid cells.
    if (std::string why = Driver::ParseWhole(a[i + 1], -1000, 1000, v); !why.empty()) {
      error = "drag-cell: " + why;
      return false;
    }
    c[i] = int(v);
  }
  if (!InsideBoard(c[0], c[1]) || !InsideBoard(c[2], c[3])) {
    error = "drag-cell: cells are x 0..4, y 0..2";
    return false;
  }
  Arena* arena = Arena::instanceOrNull();
  if (!arena) {
    error = "drag-cell: no arena in this scene";
    return false;
  }
  SoldierBase* unit = arena->ReturnSoldierByCoordinate(c[0], c[1]);
  if (!unit) {
    error = "drag-cell: no soldier on cell (" + a[1] + "," + a[2] + ")";
    return false;
  }
  Camera* cam = Camera::main();
  if (!cam) {
    error = "drag-cell: no camera looks at the arena";
    return false;
  }
  HeadlessBackend* hb = d.app().headless();
  if (!hb) {
    error = "drag-cell needs the headless backend";
    return false;
  }
  auto screen = [cam](Vec3 w) {
    Vec3 s = cam->WorldToScreenPoint(w);
    return Vec2{s.x, s.y};
  };
  // Both ends are fixed before the press, so the path does not depend on where the unit moves
  // while it is dragged.
  const Vec3 from = unit->transform()->position() + Vec3{0, kPickHeight, 0};
  const Vec3 to = arena->CellPosition(c[2], c[3]);
  hb->QueuePointerDown(screen(from));
  d.app().Frame();
  // Nine moves: i = 3 gives t = 0.5, i = 6 gives 1, and 7 to 9 stay at 1, so the pointer rests on
  // the target before the release.
  for (int i = 1; i <= kMoveFrames + kRestFrames; ++i) {
    float t = std::min(1.0f, float(i) / kMoveFrames);
    hb->QueuePointerMove(screen(from + (to - from) * t));
    d.app().Frame();
  }
  hb->QueuePointerUp();
  d.app().Frame();
  d.AdvanceSeconds(kSettleSeconds);
  return true;
}

}  // namespace

void RegisterBoardDriverCommands() { Driver::RegisterCommand("drag-cell", DragCell); }

}  // namespace cf
