/*
 * Holds one process-wide input state: the backend's event setters write it and the game's getters
 * read it. BeginFrame has to run before a frame's events are fed in, because it drops the edges
 * and typed text of the last frame but keeps held buttons, keys and the position. While a replay
 * is being recorded, the event setters note each event before applying it.
 */
#include "platform/input.h"
#include "platform/replay_log.h"

#include <bitset>
#include <string>

namespace cf {
namespace {
struct InputState {
  bool held = false, down = false, up = false;
  Vec2 pos{};
  std::bitset<size_t(Key::Count)> keys, keysDown;
  std::string text;
};
InputState& S() {
  static InputState s;
  return s;
}
}  // namespace

bool Input::GetMouseButtonDown(int b) { return b == 0 && S().down; }
// A tap that begins and ends inside one frame has already cleared held, so down keeps the button
// pressed for that frame.
bool Input::GetMouseButton(int b) { return b == 0 && (S().held || S().down); }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().up; }
Vec2 Input::mousePosition() { return S().pos; }
bool Input::GetKeyDown(Key k) { return S().keysDown[size_t(k)]; }
bool Input::GetKey(Key k) { return S().keys[size_t(k)]; }
const char* Input::inputString() { return S().text.c_str(); }

void Input::BeginFrame() {
  S().down = S().up = false;
  S().keysDown.reset();
  S().text.clear();
}
void Input::SetPointerPosition(Vec2 p) {
  if (ReplayLog::recording()) ReplayLog::Note({"move", p.x, p.y});
  S().pos = p;
}
void Input::PointerDown() {
  if (ReplayLog::recording()) ReplayLog::Note({"down"});
  if (!S().held) S().down = true;
  S().held = true;
}
void Input::PointerUp() {
  if (ReplayLog::recording()) ReplayLog::Note({"up"});
  if (S().held || S().down) S().up = true;
  S().held = false;
}
void Input::KeyDown(Key k) {
  if (ReplayLog::recording()) ReplayLog::Note({"key", int(k), true});
  // Repeated events from a key that stays down raise no new edge.
  if (!S().keys[size_t(k)]) S().keysDown[size_t(k)] = true;
  S().keys[size_t(k)] = true;
}
void Input::KeyUp(Key k) {
  if (ReplayLog::recording()) ReplayLog::Note({"key", int(k), false});
  S().keys[size_t(k)] = false;
}
void Input::AppendText(const char* utf8) {
  if (ReplayLog::recording()) ReplayLog::Note({"text", std::string(utf8)});
  S().text += utf8;
}
void Input::Reset() { S() = InputState{}; }

}  // namespace cf
