#include "platform/http.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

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

std::optional<std::array<uint8_t, 16>> ParseIpv6(const std::string& text) {
  std::array<uint8_t, 16> a{};
  if (::inet_pton(AF_INET6, text.c_str(), a.data()) != 1) return std::nullopt;
  return a;
}

// One part of a numeric IPv4 host as URL parsers read it: decimal, 0x hex or
// 0-led octal. nullopt when the part is not such a number.
std::optional<uint64_t> Ipv4Part(std::string_view p) {
  if (p.empty()) return std::nullopt;
  int base = 10;
  if (p.size() > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p.remove_prefix(2);
    if (p.empty()) return 0;  // "0x" alone is zero
  } else if (p.size() > 1 && p[0] == '0') {
    base = 8;
    p.remove_prefix(1);
  }
  uint64_t v = 0;
  for (char c : p) {
    int d = std::isdigit(static_cast<unsigned char>(c))    ? c - '0'
            : std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                           : 99;
    if (d >= base) return std::nullopt;
    v = v * uint64_t(base) + uint64_t(d);
    if (v > 0xffffffffull) return std::nullopt;
  }
  return v;
}

// The IPv4 address a numeric host stands for ("127.1", "0x7f.0.0.1",
// "2130706433" are all 127.0.0.1), or nullopt when the host is not a valid
// numeric form (then a resolver would send it to DNS: "127.0.0.999", "127.08.0.1").
std::optional<uint32_t> ParseIpv4(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    std::size_t dot = host.find('.', from);
    parts.push_back(host.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> values;
  for (auto p : parts) {
    auto v = Ipv4Part(p);
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  for (std::size_t i = 0; i + 1 < values.size(); ++i)
    if (values[i] > 255) return std::nullopt;
  const unsigned lastBytes = unsigned(5 - values.size());
  if (values.back() >= (uint64_t(1) << (8 * lastBytes))) return std::nullopt;
  uint64_t addr = values.back();
  for (std::size_t i = 0; i + 1 < values.size(); ++i) addr |= values[i] << (8 * (3 - i));
  return uint32_t(addr);
}

// The host a plain-HTTP request may go to, in its canonical form ("127.0.0.1",
// "[::1]", "localhost"), decided on the parsed address, never on the text:
// 127.0.0.0/8 and ::1 (also as ::ffff:127.x.y.z), or the name localhost.
std::optional<std::string> CanonicalLoopbackHost(const std::string& host) {
  if (host == "localhost") return host;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    std::string inner = host.substr(1, host.size() - 2);
    if (inner.find('%') != std::string::npos) return std::nullopt;  // zone ids name interfaces, not hosts
    std::optional<std::array<uint8_t, 16>> a = ParseIpv6(inner);
    if (!a) return std::nullopt;
    static const std::array<uint8_t, 16> kLoop{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (*a == kLoop) return std::string("[::1]");
    bool mapped = std::all_of(a->begin(), a->begin() + 10, [](uint8_t b) { return b == 0; }) && (*a)[10] == 0xff &&
                  (*a)[11] == 0xff && (*a)[12] == 127;
    if (mapped)
      return "[::ffff:" + std::to_string((*a)[12]) + "." + std::to_string((*a)[13]) + "." + std::to_string((*a)[14]) +
             "." + std::to_string((*a)[15]) + "]";
    return std::nullopt;
  }
  auto v4 = ParseIpv4(host);
  if (!v4 || (*v4 >> 24) != 127) return std::nullopt;
  return std::to_string(*v4 >> 24) + "." + std::to_string((*v4 >> 16) & 255) + "." + std::to_string((*v4 >> 8) & 255) +
         "." + std::to_string(*v4 & 255);
}

struct UrlParts {
  bool https = false;
  std::string host, rest;  // rest: ":port/path…" after the host
};

// Splits and checks an address; false with the reason.
bool SplitUrl(std::string_view urlIn, UrlParts& out, std::string& why) {
  std::string url(urlIn);
  std::string lower = Lower(url);
  bool https = lower.rfind("https://", 0) == 0, http = lower.rfind("http://", 0) == 0;
  if (!https && !http) {
    why = "only http(s) addresses can be fetched";
    return false;
  }
  const std::size_t hostAt = https ? 8 : 7;
  std::string rest = url.substr(hostAt);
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
  out.https = https;
  out.host = Lower(host);
  out.rest = rest.substr(host.size());
  return true;
}

}  // namespace

bool HttpUrlAllowed(std::string_view url, std::string& why) { return NormalisedHttpUrl(url, why).has_value(); }

std::optional<std::string> NormalisedHttpUrl(std::string_view url, std::string& why) {
  UrlParts u;
  if (!SplitUrl(url, u, why)) return std::nullopt;
  if (u.https) return std::string(url);
  auto host = CanonicalLoopbackHost(u.host);
  if (!host) {
    why = "plain HTTP is only allowed to loopback addresses (127.0.0.0/8, ::1, localhost); use HTTPS";
    return std::nullopt;
  }
  return "http://" + *host + u.rest;
}

void Http::SetClient(std::unique_ptr<HttpClient> c) { Client() = std::move(c); }
HttpClient* Http::client() { return Client().get(); }
std::unique_ptr<HttpClient> Http::TakeClient() { return std::move(Client()); }

void Http::PostEmptyForm(const HttpRequest& req, HttpCallback callback) {
  if (World* w = World::CurrentOrNull()) w->GetSystem<HttpSystem>();
  HttpResponse fail;
  auto url = NormalisedHttpUrl(req.url, fail.error);
  if (!url) {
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
  HttpRequest sent = req;
  sent.url = *url;  // the client sees the host in its canonical form
  // Plain http only ever goes to this machine, which says nothing of the network.
  const bool remote = req.url.rfind("https://", 0) == 0;
  Client()->PostEmptyForm(sent, [cb, remote](HttpResponse r) {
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

int Http::AwaitingAnswers() { return Client() ? Client()->awaitingAnswers() : 0; }

}  // namespace cf
