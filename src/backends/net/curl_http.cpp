/*
 * Performs HTTP requests on worker threads and returns the results to the thread that calls
 * Deliver. PostEmptyForm starts a thread that runs Perform and appends the answer to finished_
 * under the mutex; Deliver takes that list and runs the callbacks. Plain HTTP connections are
 * limited to loopback addresses.
 */
#include "backends/net/curl_http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cmath>

namespace cf {
namespace {

struct Sink {
  std::string body;
  std::size_t cap;
  bool overflow = false;
};

size_t Write(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  // The cap is tested before appending, so body never exceeds it. Returning fewer bytes than
  // offered makes libcurl stop with a write error, and the flag lets Perform name the real cause.
  if (s->body.size() + size * n > s->cap) {
    s->overflow = true;
    return 0;  // aborts the transfer
  }
  s->body.append(data, size * n);
  return size * n;
}

// Plain HTTP goes to loopback only: checked again on the address the resolver
// gave, so no name or odd numeric form can lead a request elsewhere.
curl_socket_t OpenLoopbackOnly(void*, curlsocktype, struct curl_sockaddr* a) {
  bool loopback = false;
  if (a->family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&a->addr);
    loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  } else if (a->family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a->addr);
    // Accepts ::1, and IPv4 loopback written as ::ffff:127.x.x.x.
    loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) ||
               (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127);
  }
  if (!loopback) return CURL_SOCKET_BAD;
  return ::socket(a->family, a->socktype, a->protocol);
}

HttpResponse Perform(const HttpRequest& req) {
  HttpResponse r;
  CURL* c = curl_easy_init();
  if (!c) {
    r.error = "cannot start libcurl";
    return r;
  }
  Sink sink{{}, req.maxBytes};
  // 2.5 s gives 2500 ms. The floor of 1 ms matters because libcurl reads a total timeout of 0 as
  // no limit.
  long ms = long(std::max(0.001, req.timeoutSeconds) * 1000);
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  if (req.method == HttpMethod::Get) {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
  }
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms);
  // Stops libcurl from using signals for timeouts, which do not work across threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  const bool plain = req.url.rfind("http://", 0) == 0;
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, plain ? "http" : "https");
  if (plain) curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenLoopbackOnly);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  r.status = int(status);
  // Tested before rc, since an overflow also shows up there as a general write error.
  if (sink.overflow) {
    r.error = "the answer is larger than " + std::to_string(req.maxBytes) + " bytes";
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    r.error = "timed out after " + std::to_string(req.timeoutSeconds) + " s";
  } else if (rc != CURLE_OK) {
    r.error = curl_easy_strerror(rc);
  } else if (status < 200 || status >= 300) {
    r.error = "HTTP " + std::to_string(status);
    // An HTTP error keeps its body for the caller, though ok stays false.
    r.body = std::move(sink.body);
  } else {
    r.ok = true;
    r.body = std::move(sink.body);
  }
  return r;
}

}  // namespace

CurlHttpClient::CurlHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

CurlHttpClient::~CurlHttpClient() {
  // Workers use this object and libcurl, so they must finish before the global cleanup. Results
  // not yet delivered are dropped without a callback.
  for (auto& t : workers_) t.join();
  curl_global_cleanup();
}

void CurlHttpClient::PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) {
  ++awaiting_;
  workers_.emplace_back([this, req, done = std::move(done)]() mutable {
    HttpResponse r = Perform(req);
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.push_back({std::move(done), std::move(r)});
    // Lowered once the result is queued, so a count of zero can still leave answers for Deliver.
    --awaiting_;
  });
}

void CurlHttpClient::Deliver() {
  std::vector<Done> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(finished_);
  }
  // Callbacks run with the mutex released, so a slow one does not hold up the workers.
  for (auto& d : ready) d.callback(std::move(d.response));
}

}  // namespace cf
