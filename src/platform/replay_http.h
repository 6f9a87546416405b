// HTTP for recorded and replayed plays. The recording client wraps the real
// one and notes every result with its request number as it is delivered, so
// the log holds the frame it reached the game in; the replay client contacts
// nothing and hands each request the recorded result in that same frame.
// Requests are numbered in the order the game makes them, which a
// deterministic run repeats.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/http.h"

namespace cf {

class RecordingHttpClient : public HttpClient {
 public:
  // `inner` is the real client (null when the build has none).
  explicit RecordingHttpClient(std::unique_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
  // The real client back (the recording app is ending).
  std::unique_ptr<HttpClient> TakeInner() { return std::move(inner_); }
  void PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) override;
  void Deliver() override;

 private:
  std::unique_ptr<HttpClient> inner_;
  std::vector<std::pair<std::function<void(HttpResponse)>, HttpResponse>> failed_;
  int next_ = 0;
};

class ReplayHttpClient : public HttpClient {
 public:
  struct Result {
    int64_t frame = 0;
    HttpResponse response;
  };
  // Results by request number.
  explicit ReplayHttpClient(std::map<int, Result> results) : results_(std::move(results)) {}
  void PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) override;
  void Deliver() override;
  // The frame being replayed (the replay backend sets it each frame).
  void SetFrame(int64_t f) { frame_ = f; }

 private:
  std::map<int, Result> results_;
  std::map<int, std::function<void(HttpResponse)>> waiting_;
  int next_ = 0;
  int64_t frame_ = 0;
};

}  // namespace cf
