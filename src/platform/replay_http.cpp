/*
 * Both clients count requests from 0 in PostEmptyForm, and that number alone ties a recorded
 * result to the callback waiting for it.
 */
#include "platform/replay_http.h"

#include "platform/replay_log.h"

namespace cf {

void RecordingHttpClient::PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) {
  const int id = next_++;
  auto deliver = [id, done = std::move(done)](HttpResponse r) {
    ReplayLog::Note({"http", id, r.ok, r.status, r.body, r.error});
    done(std::move(r));
  };
  if (inner_) {
    inner_->PostEmptyForm(req, std::move(deliver));
    return;
  }
  // No client in this build: the same failure Http gives without one, recorded like any result.
  HttpResponse r;
  r.error = "no HTTP client in this build";
  failed_.emplace_back(std::move(deliver), std::move(r));
}

void RecordingHttpClient::Deliver() {
  // The list is taken out first so that a callback may post again: its failure lands in the
  // emptied failed_ and waits for the next Deliver.
  auto failed = std::move(failed_);
  failed_.clear();
  for (auto& [done, r] : failed) done(std::move(r));
  if (inner_) inner_->Deliver();
}

void ReplayHttpClient::PostEmptyForm(const HttpRequest&, std::function<void(HttpResponse)> done) {
  waiting_[next_++] = std::move(done);
}

void ReplayHttpClient::Deliver() {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    auto r = results_.find(it->first);
    if (r == results_.end() || r->second.frame > frame_) {
      ++it;
      continue;
    }
    // Callback and result are moved out and both entries erased before the call, so done may post
    // again; inserting into a std::map leaves `it` valid.
    auto done = std::move(it->second);
    HttpResponse resp = std::move(r->second.response);
    results_.erase(r);
    it = waiting_.erase(it);
    done(std::move(resp));
  }
}

}  // namespace cf
