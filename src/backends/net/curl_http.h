// The libcurl HTTP client of the desktop and headless builds: each request
// runs on a worker thread with connect and total timeouts and a cap on the
// answer's size; finished results queue up and are handed over on the main
// thread by Deliver(). Redirects are not followed (an HTTPS answer must not
// send the game to plain HTTP elsewhere).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/http.h"

namespace cf {

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;  // waits for requests still running
  void PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) override;
  void Deliver() override;
  int awaitingAnswers() const override { return awaiting_.load(); }

 private:
  std::atomic<int> awaiting_{0};
  struct Done {
    std::function<void(HttpResponse)> callback;
    HttpResponse response;
  };
  std::mutex mutex_;
  std::vector<Done> finished_;
  std::vector<std::thread> workers_;
};

}  // namespace cf
