#include "platform/frame_gated_http.h"

#include <chrono>
#include <thread>

#include "platform/log.h"

namespace cf {
namespace {
// Past the request's own timeout the real client has given up too; this
// margin only covers a client that never reports at all.
constexpr double kGraceSeconds = 2.0;
}  // namespace

FrameGatedHttpClient::FrameGatedHttpClient(std::unique_ptr<HttpClient> inner, int framesToAnswer)
    : inner_(std::move(inner)), framesToAnswer_(framesToAnswer < 1 ? 1 : framesToAnswer) {}

void FrameGatedHttpClient::PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) {
  auto p = std::make_shared<Pending>();
  p->due = deliveries_ + framesToAnswer_;
  p->timeoutSeconds = req.timeoutSeconds;
  p->done = std::move(done);
  pending_.push_back(p);
  if (!inner_) {
    p->result = HttpResponse{false, 0, "", "no HTTP client in this build"};
    return;
  }
  // The pending entry, not this client, receives the answer: a result that
  // comes after the entry was dropped (timed out) lands nowhere.
  std::weak_ptr<Pending> weak = p;
  inner_->PostEmptyForm(req, [weak](HttpResponse r) {
    if (auto q = weak.lock()) q->result = std::move(r);
  });
}

void FrameGatedHttpClient::Deliver() {
  ++deliveries_;
  if (inner_) inner_->Deliver();
  // Callbacks may start new requests; those are due at a later delivery, so
  // the loop never hands one over in the frame it was made.
  while (!pending_.empty() && pending_.front()->due <= deliveries_) {
    std::shared_ptr<Pending> p = pending_.front();
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(p->timeoutSeconds + kGraceSeconds);
    while (!p->result) {
      if (inner_) inner_->Deliver();
      if (p->result) break;
      if (std::chrono::steady_clock::now() >= until) {
        Log::Error("HTTP: no answer from the client within the request's timeout; failing it");
        p->result = HttpResponse{false, 0, "", "timed out"};
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pending_.pop_front();
    if (p->done) p->done(*p->result);
  }
}

int FrameGatedHttpClient::awaitingAnswers() const { return inner_ ? inner_->awaitingAnswers() : 0; }

FrameGatedHttpScope::FrameGatedHttpScope() {
  auto gate = std::make_unique<FrameGatedHttpClient>(Http::TakeClient());
  gate_ = gate.get();
  Http::SetClient(std::move(gate));
}

FrameGatedHttpScope::~FrameGatedHttpScope() {
  // Someone may have swapped the client meanwhile; only our own gate is undone.
  if (Http::client() == gate_) Http::SetClient(gate_->TakeInner());
}

}  // namespace cf
