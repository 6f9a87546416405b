// A cpp-httplib server on 127.0.0.1 in the test process, with the libcurl
// client installed, for tests of the game's outside services. Nothing leaves
// the machine. A route may hold its answer until Release() (a service that
// never answers in time); TearDown releases it before the client joins its
// workers.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "backends/net/curl_http.h"
#include "platform/http.h"

namespace cf::test {

class LoopbackServer {
 public:
  LoopbackServer() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // stop() before the listener runs would leave it running for ever.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Http::SetClient(std::make_unique<CurlHttpClient>());
  }
  ~LoopbackServer() {
    Release();
    Http::SetClient(nullptr);  // joins the workers
    server.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Answers a POST (or GET) of `path` with `status` and `body`.
  void Answer(const std::string& path, int status, std::string body, bool get = false) {
    auto h = [status, body](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    };
    if (get)
      server.Get(path, h);
    else
      server.Post(path, h);
  }
  // Answers only once Release() is called (bounded, so a forgotten release cannot hang the run).
  void Hold(const std::string& path, std::string body, bool get = false) {
    auto h = [this, body](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 1000 && !released_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content(body, "application/json");
    };
    if (get)
      server.Get(path, h);
    else
      server.Post(path, h);
  }
  void Release() { released_ = true; }

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> released_{false};
};

// Frames (with short real pauses, since the answer comes from another thread) until `done` or ~5 s.
template <class StepFn, class Pred>
bool StepUntil(StepFn step, Pred done) {
  for (int i = 0; i < 500 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    step();
  }
  return done();
}

}  // namespace cf::test
