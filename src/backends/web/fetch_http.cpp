/*
 * Sends GET or empty POST requests through Emscripten's fetch. PostEmptyForm starts a request and
 * returns; Finish turns its outcome into an HttpResponse and queues it, and Deliver runs the
 * queued callbacks.
 */
#include "backends/web/fetch_http.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

namespace cf {
namespace {

// Carries one request from PostEmptyForm to Finish, which deletes it. The client pointer is raw,
// so the client must outlive its fetches.
struct Pending {
  FetchHttpClient* client;
  std::function<void(HttpResponse)> done;
  HttpRequest req;
};

void Finish(emscripten_fetch_t* f, bool success) {
  auto* p = static_cast<Pending*>(f->userData);
  HttpResponse r;
  r.status = int(f->status);
  if (success && f->numBytes > p->req.maxBytes) {
    r.error = "the answer is larger than " + std::to_string(p->req.maxBytes) + " bytes";
  } else if (success && f->status >= 200 && f->status < 300) {
    r.ok = true;
    r.body.assign(f->data, std::size_t(f->numBytes));
  } else if (f->status == 0) {
    r.error = "no answer (timed out after " + std::to_string(p->req.timeoutSeconds) + " s, or the network failed)";
  } else {
    r.error = "HTTP " + std::to_string(f->status);
  }
  // The body was copied out above, because closing the fetch frees its data.
  p->client->finished.push_back({std::move(p->done), std::move(r)});
  delete p;
  emscripten_fetch_close(f);
}

}  // namespace

void FetchHttpClient::PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) {
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  const bool get = req.method == HttpMethod::Get;
  std::strcpy(attr.requestMethod, get ? "GET" : "POST");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  // 2.5 s becomes 2500 ms; the floor of 1 keeps a zero timeout from meaning no limit.
  attr.timeoutMSecs = unsigned(std::max(1.0, req.timeoutSeconds * 1000));
  if (!get) {
    static const char* headers[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
    attr.requestHeaders = headers;
    attr.requestData = "";
    attr.requestDataSize = 0;
  }
  attr.userData = new Pending{this, std::move(done), req};
  attr.onsuccess = [](emscripten_fetch_t* f) { Finish(f, true); };
  attr.onerror = [](emscripten_fetch_t* f) { Finish(f, false); };
  emscripten_fetch(&attr, req.url.c_str());
}

void FetchHttpClient::Deliver() {
  std::vector<Done> ready;
  // Swapped out first, so a callback that leads to new results cannot disturb the loop.
  ready.swap(finished);
  for (auto& d : ready) d.callback(std::move(d.response));
}

}  // namespace cf
