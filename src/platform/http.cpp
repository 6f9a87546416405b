#include "platform/http.h"

#include <cctype>
#include <deque>

#include "platform/device.h"
#include "platform/log.h"

namespace cf {
namespace {

std::unique_ptr<HttpClient>& Client() {
  static std::unique_ptr<HttpClient> c;
  return c;
}
// Results decided before any client was asked (rule breaks, no client).
std::deque<std::pair<HttpCallback, HttpResponse>>& Local() {
  static std::deque<std::pair<HttpCallback, HttpResponse>> q;
  return q;
}

std::string Lower(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = char(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.x.y.z, four numbers.
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 0, digits = 0;
  for (char c : host) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 3) {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 3 && digits > 0;
}

}  // namespace

bool HttpUrlAllowed(std::string_view urlIn, std::string& why) {
  std::string url = Lower(urlIn);
  bool https = url.rfind("https://", 0) == 0, http = url.rfind("http://", 0) == 0;
  if (!https && !http) {
    why = "only http(s) addresses can be fetched";
    return false;
  }
  std::string rest = url.substr(https ? 8 : 7);
  std::size_t end = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, end);
  if (authority.find('@') != std::string::npos) {
    why = "addresses with credentials are refused";
    return false;
  }
  std::string host = authority;
  if (!host.empty() && host[0] == '[') {
    std::size_t close = host.find(']');
    host = close == std::string::npos ? host : host.substr(0, close + 1);
  } else if (std::size_t colon = host.find(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  if (host.empty()) {
    why = "the address has no host";
    return false;
  }
  if (http && !IsLoopbackHost(host)) {
    why = "plain HTTP is only allowed to loopback addresses; use HTTPS";
    return false;
  }
  return true;
}

void Http::SetClient(std::unique_ptr<HttpClient> c) { Client() = std::move(c); }
HttpClient* Http::client() { return Client().get(); }

void Http::PostEmptyForm(const HttpRequest& req, HttpCallback callback) {
  if (World* w = World::CurrentOrNull()) w->GetSystem<HttpSystem>();
  HttpResponse fail;
  if (!HttpUrlAllowed(req.url, fail.error)) {
    Log::Error("HTTP: " + req.url + ": " + fail.error);
    Local().emplace_back(std::move(callback), std::move(fail));
    return;
  }
  if (!Client()) {
    fail.error = "no HTTP client in this build";
    Local().emplace_back(std::move(callback), std::move(fail));
    return;
  }
  auto cb = std::make_shared<HttpCallback>(std::move(callback));
  // Plain http only ever goes to this machine, which says nothing of the network.
  const bool remote = req.url.rfind("https://", 0) == 0;
  Client()->PostEmptyForm(req, [cb, remote](HttpResponse r) {
    if (remote) Device::NoteRequestOutcome(r.status != 0);
    if (*cb) (*cb)(r);
  });
}

void Http::Get(HttpRequest req, HttpCallback callback) {
  req.method = HttpMethod::Get;
  PostEmptyForm(req, std::move(callback));
}

void Http::DeliverResults() {
  // Callbacks may start new requests; those wait for the next delivery.
  auto local = std::move(Local());
  Local().clear();
  for (auto& [cb, r] : local)
    if (cb) cb(r);
  if (Client()) Client()->Deliver();
}

}  // namespace cf
