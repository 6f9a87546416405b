/*
 * Builds the recording as one growing string in a single process-wide State and copies it to an
 * optional file in pieces. Note queues events in `pending`, FrameEnd turns the queue into that
 * frame's line, and Stop puts what is left into the closing line. The text stays readable after
 * Stop, until the next Start resets the state.
 */
#include "platform/replay_log.h"

#include <cstdio>

#include "platform/log.h"

namespace cf {
namespace {

struct State {
  bool on = false;
  std::string text;         // every line so far
  std::size_t flushed = 0;  // bytes of `text` already in the file
  std::FILE* file = nullptr;
  OrderedJson pending = OrderedJson::array();
  int64_t frame = 0;
};
State& S() {
  static State s;
  return s;
}

void Flush() {
  State& s = S();
  if (!s.file || s.flushed >= s.text.size()) return;
  // Only the tail is written: with 500 bytes in text and 420 flushed, 80 bytes go out from offset
  // 420.
  std::fwrite(s.text.data() + s.flushed, 1, s.text.size() - s.flushed, s.file);
  std::fflush(s.file);
  s.flushed = s.text.size();
}

void Append(const OrderedJson& line) {
  State& s = S();
  std::string t = DumpCompact(line);
  if (s.text.size() + t.size() + 1 > ReplayLog::kMaxBytes) {
    Log::Error("replay: the recording reached " + std::to_string(ReplayLog::kMaxBytes) + " bytes; it stops here");
    ReplayLog::Stop();
    return;
  }
  s.text += t;
  s.text += '\n';
}

}  // namespace

bool ReplayLog::Start(OrderedJson header, const std::string& file, std::string& error) {
  // Closes a running recording first, since the reset below overwrites the only handle to its
  // file.
  Stop();
  State& s = S();
  s = State{};
  if (!file.empty()) {
    s.file = std::fopen(file.c_str(), "wb");
    if (!s.file) {
      error = "cannot write the replay '" + file + "'";
      return false;
    }
  }
  header["replay"] = kFormat;
  s.on = true;
  Append(header);
  Flush();
  return true;
}

void ReplayLog::Stop() {
  State& s = S();
  if (!s.on) return;
  OrderedJson end = OrderedJson::object();
  end["end"] = true;
  end["e"] = std::move(s.pending);
  s.pending = OrderedJson::array();
  s.on = false;  // before the append: a full log stops without recursing
  s.text += DumpCompact(end) + "\n";
  Flush();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

bool ReplayLog::recording() { return S().on; }

void ReplayLog::Note(OrderedJson event) {
  if (!S().on) return;
  S().pending.push_back(std::move(event));
}

void ReplayLog::FrameEnd(double dt) {
  State& s = S();
  if (!s.on) return;
  OrderedJson line = OrderedJson::object();
  line["f"] = ++s.frame;
  line["dt"] = dt;
  if (!s.pending.empty()) line["e"] = std::move(s.pending);
  // Reset before Append, because a full log makes Append call Stop, which writes `pending` into
  // the closing line.
  s.pending = OrderedJson::array();
  Append(line);
  // Append may have stopped the recording, hence the second look at s.on.
  if (s.on && s.frame % 60 == 0) Flush();
}

std::string ReplayLog::Text() {
  State& s = S();
  if (!s.on) return s.text;
  OrderedJson end = OrderedJson::object();
  end["end"] = true;
  // Copied, not moved: the recording goes on and still needs these events.
  end["e"] = s.pending;
  return s.text + DumpCompact(end) + "\n";
}

int64_t ReplayLog::frame() { return S().frame; }

}  // namespace cf
