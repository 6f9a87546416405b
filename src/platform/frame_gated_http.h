// HTTP whose results reach the game at a frame decided by frame count.
//
// A headless run steps frames as fast as the machine allows, so a real
// answer (even a loopback refusal that takes a millisecond) lands on
// whichever frame happens to be running when the worker finishes: a
// scripted run would print its lines in a different order from run to run,
// and earlier again under a sanitiser. This client wraps the real one and
// hands every result over exactly `framesToAnswer` deliveries after the
// request was made, in the order the requests were made; if the real answer
// is not in by then, that delivery waits for it (in real time, bounded by
// the request's own timeout), so the game sees the same result on the same
// frame every run. Requests still go out and answers are still real; only
// their arrival is pinned. Windowed and web builds keep the plain client:
// a player's frames must never wait on the network. Scripts and the bot
// (FrameGatedHttpScope) run gated.
#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "platform/http.h"

namespace cf {

class FrameGatedHttpClient : public HttpClient {
 public:
  explicit FrameGatedHttpClient(std::unique_ptr<HttpClient> inner, int framesToAnswer = 1);
  void PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) override;
  void Deliver() override;
  int awaitingAnswers() const override;
  // The wrapped client back, for whoever lent it (answers still pending are dropped).
  std::unique_ptr<HttpClient> TakeInner() { return std::move(inner_); }

 private:
  struct Pending {
    int64_t due = 0;  // the delivery that hands the result over
    double timeoutSeconds = 0;
    std::function<void(HttpResponse)> done;
    std::optional<HttpResponse> result;
  };
  std::unique_ptr<HttpClient> inner_;
  int framesToAnswer_;
  int64_t deliveries_ = 0;
  std::deque<std::shared_ptr<Pending>> pending_;
};

// Gates the process's client for as long as it lives and gives the plain
// one back after (a bot run inside a test leaves the process as it found it).
class FrameGatedHttpScope {
 public:
  FrameGatedHttpScope();
  ~FrameGatedHttpScope();
  FrameGatedHttpScope(const FrameGatedHttpScope&) = delete;
  FrameGatedHttpScope& operator=(const FrameGatedHttpScope&) = delete;

 private:
  FrameGatedHttpClient* gate_ = nullptr;
};

}  // namespace cf
