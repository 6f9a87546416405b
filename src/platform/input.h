// Pointer and keyboard input, as the backend polled it at step 1 of the frame.
//
// The game tracks one touch (multi-touch is off), so the pointer is the
// mouse on the desktop, the first touch on the web and the script in the
// headless driver. Positions are screen pixels with the origin at the
// bottom-left, y up (the convention the game's screen maths uses).
// "Down" and "Up" hold for exactly the frame in which they happened; a press
// and release inside one frame reports both.
#pragma once

#include <cstdint>

#include "platform/math.h"

namespace cf {

// Recorded replays store keys by number, so new keys go at the end.
enum class Key : uint16_t {
  None = 0,
  Escape,
  Space,
  Enter,
  Backspace,
  F12,
  A,
  D,
  S,
  W,
  Left,
  Right,
  Up,
  Down,
  B,
  Count
};

class Input {
 public:
  static bool GetMouseButtonDown(int button = 0);
  static bool GetMouseButton(int button = 0);
  static bool GetMouseButtonUp(int button = 0);
  static Vec2 mousePosition();
  static bool GetKeyDown(Key k);
  static bool GetKey(Key k);
  // Typed text this frame (UTF-8), for number inputs.
  static const char* inputString();

  // Backend side.
  static void BeginFrame();  // clears this-frame flags
  static void SetPointerPosition(Vec2 screenPos);
  static void PointerDown();
  static void PointerUp();
  static void KeyDown(Key k);
  static void KeyUp(Key k);
  static void AppendText(const char* utf8);
  static void Reset();
};

}  // namespace cf
