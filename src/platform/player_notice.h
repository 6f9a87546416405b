// Player notices: short messages the game owes the player about things that
// happened outside play — a damaged save restored from its backup, a save
// folder that cannot be written. Posting logs the text as a warning and
// queues it; the scene's notice view (built with every scene controller)
// shows the queue one message at a time, so a notice posted during start-up,
// before any screen exists, is still seen.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace cf {

class PlayerNotice {
 public:
  static void Post(std::string_view text);
  // The oldest notice not yet shown ("" when none); Take removes it.
  static const std::string& Front();
  static std::string Take();
  static bool pending();
  // Every notice posted in this process, oldest first (tests, the driver).
  static const std::deque<std::string>& History();
  static void Clear();
};

}  // namespace cf
