// The platform log: three levels, UTF-8 text as the game writes it.
//
// Game code logs through Log::Info / Warning / Error. Lines go to stderr
// (unless muted, as tests and the driver do) and to an in-memory capture that
// tests and the driver's `print log` read. The capture is bounded so a long
// soak run cannot grow it without limit.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Echo to stderr (default on). The driver turns it off so its output stays clean.
  static void SetEcho(bool on);
  static bool echo();
  // The lowest level echoed: warnings and errors by default, so a player's
  // console carries no information chatter; `--verbose` lowers it to Info.
  // Every line is captured whatever the level.
  static void SetEchoLevel(LogLevel lowest);
  static LogLevel echoLevel();

  // Captured lines, oldest first (at most kCaptureLimit are kept).
  static const std::deque<LogLine>& Captured();
  // Lines captured since the last call (the driver's `print log`).
  static std::vector<LogLine> TakeSinceMark();
  static void ClearCapture();
  // True if any captured line contains `needle` (optionally of one level).
  static bool Contains(std::string_view needle);
  static bool Contains(LogLevel level, std::string_view needle);
  static std::size_t Count(std::string_view needle);

  static const char* LevelName(LogLevel level);
  static constexpr std::size_t kCaptureLimit = 20000;
};

// Replaces "{0}", "{1}", ... in `pattern` with the given arguments (the
// formatting the game's log texts are written in).
std::string Format(std::string_view pattern, const std::vector<std::string>& args);

}  // namespace cf
