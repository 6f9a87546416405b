// The replay log: everything from outside the simulation that a play was
// made of, so the same play can be run again headless for a bug report.
//
// A play is deterministic given its start (seed, clock, screen, settings
// override, the store it began from) and, frame by frame, the real frame
// time and what reached the game from outside: pointer and key input, pause
// and focus, clock and network changes, the scripted outcome of the next
// advertisement, and HTTP results (with the frame they were delivered in).
// The platform facilities note each of these here when a recording runs;
// nothing else in the game can change the run.
//
// The log is JSON lines: a header object, then one line per frame
// {"f":N,"dt":S,"e":[events…]}, and a closing line {"end":true,"e":[…]} for
// what happened after the last frame (a quit). Events are arrays whose first
// member names them ("move", "down", "up", "key", "text", "pause", "clock",
// "clockAt" (a clock brought back to the system's time after the frame's
// advance), "net", "ad", "screen", "http", "quit"). It is kept in memory (bounded by
// kMaxBytes; beyond that the recording stops with a logged error) and, when
// a file is given, appended to it once a second of frames, so a crash costs
// at most the last second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/json.h"

namespace cf {

class ReplayLog {
 public:
  static constexpr std::size_t kMaxBytes = 64u << 20;
  static constexpr int kFormat = 1;

  // Starts recording with `header` (the start of the play); `file` may be "".
  // False with `error` when the file cannot be written.
  static bool Start(OrderedJson header, const std::string& file, std::string& error);
  // Writes the closing line and stops.
  static void Stop();
  static bool recording();

  // Hooks of the platform's outside channels (no-ops unless recording).
  static void Note(OrderedJson event);
  static void FrameEnd(double dt);

  // The whole log so far, closed as if the play ended now (the web page's "save replay").
  static std::string Text();
  static int64_t frame();  // frames recorded so far
};

}  // namespace cf
