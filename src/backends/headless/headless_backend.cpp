/*
 * Replays queued input as frames and passes drawing to optional hooks. The Queue methods append
 * events, and PollEvents applies them in order after clearing the frame's input state. Without a
 * presenter Present does nothing, while Screenshot reports an error.
 */
#include "backends/headless/headless_backend.h"

namespace cf {

bool HeadlessBackend::PollEvents(World& /*w*/) {
  Input::BeginFrame();
  // One down or up per frame keeps "pressed this frame" meaningful.
  bool sawEdge = false;
  while (!queue_.empty()) {
    Event e = queue_.front();
    bool edge = e.kind == Event::Down || e.kind == Event::Up;
    // The second edge stays queued for the next frame, along with everything behind it: Down,
    // Move, Up gives Down and Move now, Up next time.
    if (edge && sawEdge) break;
    queue_.pop_front();
    switch (e.kind) {
      case Event::Move: Input::SetPointerPosition(e.pos); break;
      case Event::Down:
        Input::SetPointerPosition(e.pos);
        Input::PointerDown();
        break;
      case Event::Up: Input::PointerUp(); break;
      case Event::KeyDown: Input::KeyDown(e.key); break;
      case Event::KeyUp: Input::KeyUp(e.key); break;
    }
    if (edge) sawEdge = true;
  }
  return true;
}

void HeadlessBackend::Present(World& w) {
  if (presenter) presenter(w);
}

bool HeadlessBackend::Screenshot(World& w, const std::string& path, std::string& error) {
  if (!screenshotter) {
    error = "screenshots need an offscreen renderer (run with --offscreen)";
    return false;
  }
  return screenshotter(w, path, error);
}

void HeadlessBackend::QueuePointerMove(Vec2 p) { queue_.push_back({Event::Move, p}); }
void HeadlessBackend::QueuePointerDown(Vec2 p) {
  // Tracks what has been queued, not what Input has seen yet.
  held_ = true;
  queue_.push_back({Event::Down, p});
}
void HeadlessBackend::QueuePointerUp() {
  held_ = false;
  queue_.push_back({Event::Up, {}});
}
void HeadlessBackend::QueueKey(Key k, bool down) {
  queue_.push_back({down ? Event::KeyDown : Event::KeyUp, {}, k});
}

}  // namespace cf
