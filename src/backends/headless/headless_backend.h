// The headless backend: frames of exactly 1/60 s, input from a queue that
// the driver (or a test) fills, no window. Rendering and screenshots are
// hooks the renderer fills in when an offscreen context is asked for, so a
// headless run computes the same game whether or not anything is drawn.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/math.h"

namespace cf {

class HeadlessBackend : public Backend {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  const char* name() const override { return "headless"; }
  bool PollEvents(World& w) override;
  double FrameDeltaSeconds() override { return kFrameSeconds; }
  void Present(World& w) override;
  bool Screenshot(World& w, const std::string& path, std::string& error) override;

  // Input for the next frame, applied after its flags are cleared.
  void QueuePointerMove(Vec2 screen);
  void QueuePointerDown(Vec2 screen);
  void QueuePointerUp();
  void QueueKey(Key k, bool down);
  bool pointerHeld() const { return held_; }

  // Filled by an offscreen renderer when one is attached.
  std::function<void(World&)> presenter;
  std::function<bool(World&, const std::string&, std::string&)> screenshotter;

 private:
  struct Event {
    enum Kind { Move, Down, Up, KeyDown, KeyUp } kind;
    Vec2 pos;
    Key key = Key::None;
  };
  std::deque<Event> queue_;
  bool held_ = false;
};

}  // namespace cf
