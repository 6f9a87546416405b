/*
 * Holds the program's log in one shared state object that the Log functions here read and change.
 * Write echoes a line to stderr if its level is high enough, then appends it to a bounded queue
 * that the search and count functions scan. A count of unread lines, measured from the queue's
 * end, lets TakeSinceMark copy out the new lines while leaving them captured for later searches.
 */
#include "platform/log.h"

#include <cstdio>

namespace cf {
namespace {
struct LogState {
  std::deque<LogLine> lines;
  // Counting from the end keeps this valid when old lines are dropped from the front.
  std::size_t markFromEnd = 0;  // lines appended since the last TakeSinceMark
  bool echo = true;
  LogLevel echoLevel = LogLevel::Warning;
};
// A function-local static is built on first use, so logging also works during static
// initialisation.
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (s.echo && int(level) >= int(s.echoLevel)) {
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
  }
  s.lines.push_back({level, std::string(text)});
  ++s.markFromEnd;
  if (s.lines.size() > kCaptureLimit) s.lines.pop_front();
  // Dropping a line can leave the count above the queue size: 20001 unread lines become 20000.
  // Without this clamp TakeSinceMark would start before the first element.
  if (s.markFromEnd > s.lines.size()) s.markFromEnd = s.lines.size();
}

void Log::SetEcho(bool on) { State().echo = on; }
bool Log::echo() { return State().echo; }
void Log::SetEchoLevel(LogLevel lowest) { State().echoLevel = lowest; }
LogLevel Log::echoLevel() { return State().echoLevel; }

const std::deque<LogLine>& Log::Captured() { return State().lines; }

std::vector<LogLine> Log::TakeSinceMark() {
  LogState& s = State();
  std::vector<LogLine> out(s.lines.end() - std::ptrdiff_t(s.markFromEnd), s.lines.end());
  s.markFromEnd = 0;
  return out;
}

void Log::ClearCapture() {
  State().lines.clear();
  State().markFromEnd = 0;
}

bool Log::Contains(std::string_view needle) {
  for (const auto& l : State().lines)
    if (l.text.find(needle) != std::string::npos) return true;
  return false;
}

bool Log::Contains(LogLevel level, std::string_view needle) {
  for (const auto& l : State().lines)
    if (l.level == level && l.text.find(needle) != std::string::npos) return true;
  return false;
}

std::size_t Log::Count(std::string_view needle) {
  std::size_t n = 0;
  for (const auto& l : State().lines)
    if (l.text.find(needle) != std::string::npos) ++n;
  return n;
}

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

// Makes a single pass, so braces inside an inserted argument are not expanded again. "{}", "{a}"
// and an index beyond the arguments are copied through unchanged.
std::string Format(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      std::size_t close = pattern.find('}', i);
      if (close != std::string_view::npos && close > i + 1) {
        bool digits = true;
        std::size_t idx = 0;
        for (std::size_t k = i + 1; k < close; ++k) {
          if (pattern[k] < '0' || pattern[k] > '9') {
            digits = false;
            break;
          }
          idx = idx * 10 + std::size_t(pattern[k] - '0');
        }
        if (digits && idx < args.size()) {
          out += args[idx];
          // The loop's own increment then steps past the closing brace.
          i = close;
          continue;
        }
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace cf
