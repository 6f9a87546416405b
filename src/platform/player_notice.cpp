/*
 * Keeps a queue of notices waiting to be shown and a bounded history, both shared by the whole
 * process. Post adds to both, while Take removes from the queue alone.
 */
#include "platform/player_notice.h"

#include "platform/log.h"

namespace cf {
namespace {
struct Notices {
  std::deque<std::string> queue, history;
};
Notices& N() {
  static Notices n;
  return n;
}
constexpr std::size_t kHistoryLimit = 100;
}  // namespace

void PlayerNotice::Post(std::string_view text) {
  // Logged before the duplicate check, so a repeat still reaches the log.
  Log::Warning("notice: " + std::string(text));
  // The same message twice in a row says nothing new.
  if (!N().queue.empty() && N().queue.back() == text) return;
  N().queue.emplace_back(text);
  N().history.emplace_back(text);
  if (N().history.size() > kHistoryLimit) N().history.pop_front();
}

// The reference lasts only until the notice is taken or cleared.
const std::string& PlayerNotice::Front() {
  static const std::string none;
  return N().queue.empty() ? none : N().queue.front();
}

std::string PlayerNotice::Take() {
  if (N().queue.empty()) return "";
  std::string t = std::move(N().queue.front());
  N().queue.pop_front();
  return t;
}

bool PlayerNotice::pending() { return !N().queue.empty(); }
const std::deque<std::string>& PlayerNotice::History() { return N().history; }
void PlayerNotice::Clear() {
  N().queue.clear();
  N().history.clear();
}

}  // namespace cf
