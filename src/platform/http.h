// HTTP for the game: a POST of an empty form, or a plain GET, that answers
// with text.
//
// Requests are asynchronous; their results are delivered on the main thread
// in the frame's first slot (HttpSystem, OnFrameBegin), never from a worker,
// because the game's callbacks change the save and scene objects. Every
// client honours the same rules: HTTPS only, except plain HTTP to loopback
// addresses (which tests use); a timeout; a cap on the size of the answer.
// A request that breaks a rule fails at once with a clear error (delivered
// next frame like any other result), never silently.
//
// Clients: libcurl (desktop and headless), emscripten_fetch (web), or one a
// test installs. Without a client every request fails with "no HTTP client".
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/world.h"

namespace cf {

struct HttpResponse {
  bool ok = false;  // a 2xx answer arrived whole
  int status = 0;   // HTTP status, 0 when none arrived
  std::string body;
  std::string error;  // why it failed ("timed out after 5 s", "HTTP 404" …)
};

using HttpCallback = std::function<void(const HttpResponse&)>;

enum class HttpMethod { PostEmptyForm, Get };

struct HttpRequest {
  std::string url;
  double timeoutSeconds = 10;
  std::size_t maxBytes = 256 * 1024;
  HttpMethod method = HttpMethod::PostEmptyForm;
};

// Whether a URL may be fetched: https://host/…, or http:// to a loopback
// host. Loopback is decided on the parsed address, as a resolver would read
// the host: 127.0.0.0/8 in any numeric form ("127.1", "0x7f.0.0.1") and ::1
// (or ::ffff:127.x.y.z), or the name localhost. A host that is not a valid
// address ("127.0.0.999", "127.08.0.1") would go to DNS and may resolve
// anywhere, so it is refused like any other name. False with the reason.
bool HttpUrlAllowed(std::string_view url, std::string& why);
// The URL as it is sent: a plain-HTTP host in its canonical dotted form
// ("http://127.1:8/x" -> "http://127.0.0.1:8/x"); nullopt with the reason when refused.
std::optional<std::string> NormalisedHttpUrl(std::string_view url, std::string& why);

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts the request (req.method says which); `done` is called with the
  // result from Deliver(), on the main thread.
  virtual void PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) = 0;
  // Hands finished results to their callbacks (main thread).
  virtual void Deliver() = 0;
  // Requests started whose answer has not arrived yet (finished ones waiting
  // for Deliver() do not count).
  virtual int awaitingAnswers() const { return 0; }
};

class Http {
 public:
  static void SetClient(std::unique_ptr<HttpClient> c);
  static std::unique_ptr<HttpClient> TakeClient();
  static HttpClient* client();
  // The game's entry: validates, then asks the client. The callback runs on
  // the main thread in a later frame, exactly once.
  static void PostEmptyForm(const HttpRequest& req, HttpCallback callback);
  // The same rules and delivery for a GET (remote configuration documents).
  static void Get(HttpRequest req, HttpCallback callback);
  // Delivers results now (HttpSystem calls it each frame; tests may too).
  static void DeliverResults();
  // Requests of the client still waiting for their answer (the driver's `net settle`).
  static int AwaitingAnswers();
};

class HttpSystem : public System {
 public:
  int order() const override { return -200; }
  void OnFrameBegin() override { Http::DeliverResults(); }
};

}  // namespace cf
