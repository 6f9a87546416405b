/*
 * Fetches key-to-text settings from an address or a file and holds them apart from the active ones
 * until they are activated. FetchAsync ends in Finish, which stores good values; ActivateAsync
 * then copies them to the set that GetValue reads. Cached answers, file results and activation
 * answers wait in a queue that Deliver drains from the frame loop, while HTTP results reach Finish
 * through their own callback. One installed client serves the whole program.
 */
#include "platform/remote_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>
#include <stdexcept>

#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"

namespace cf {
namespace {

std::string Lower(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = char(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

// Eight characters are enough for the longer prefix. A source that matches neither is treated as a
// file path.
bool IsAddress(const std::string& source) {
  const std::string l = Lower(source.substr(0, 8));
  return l.rfind("https://", 0) == 0 || l.rfind("http://", 0) == 0;
}

double Now() {
  World* w = World::CurrentOrNull();
  return w ? w->time().unscaledTime : 0.0;
}

// RemoteConfigSystem is what calls Deliver each frame. Without a world nothing is requested, and
// queued answers wait.
void EnsureSystem() {
  if (World* w = World::CurrentOrNull()) w->GetSystem<RemoteConfigSystem>();
}

std::unique_ptr<RemoteConfigClient>& Installed() {
  static std::unique_ptr<RemoteConfigClient> c;
  return c;
}

}  // namespace

bool RemoteConfigValue::BooleanValue() const {
  const std::string t = Lower(text);
  if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
  if (t == "false" || t == "0" || t == "no" || t == "off") return false;
  throw std::invalid_argument("'" + text + "' is not a boolean");
}

// The whole text must be consumed, so "12abc" fails, as do a leading space or plus sign, which
// from_chars does not accept.
int64_t RemoteConfigValue::LongValue() const {
  int64_t v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [end, ec] = std::from_chars(b, e, v);
  if (text.empty() || ec != std::errc() || end != e)
    throw std::invalid_argument("'" + text + "' is not a whole number");
  return v;
}

// The back pointer lets an HTTP callback find the client, or learn that it has been destroyed.
struct LocalRemoteConfigClient::Queue {
  LocalRemoteConfigClient* owner = nullptr;
  std::deque<std::function<void()>> items;
};

LocalRemoteConfigClient::LocalRemoteConfigClient(std::string source)
    : source_(std::move(source)), queue_(std::make_shared<Queue>()) {
  queue_->owner = this;
}

LocalRemoteConfigClient::~LocalRemoteConfigClient() { queue_->owner = nullptr; }

bool LocalRemoteConfigClient::ParseValues(std::string_view text, std::map<std::string, std::string>& out,
                                          std::string& error) {
  std::string why;
  auto doc = ParseJson(text, &why);
  if (!doc) {
    error = "not JSON: " + why;
    return false;
  }
  if (!doc->is_object()) {
    error = "expected an object of key -> text, found " + KindName(*doc);
    return false;
  }
  out.clear();
  for (auto& [k, v] : doc->items()) {
    if (!v.is_string()) {
      Log::Error("Remote config: '" + k + "' is " + KindName(v) + ", not text; skipped");
      continue;
    }
    out[k] = v.get<std::string>();
  }
  return true;
}

// A failed fetch leaves the earlier values and their fetch time alone, so they can still be
// activated and still count for the cache. State is stored before done runs, so the callback can
// activate at once.
void LocalRemoteConfigClient::Finish(RemoteFetchCallback done, RemoteFetchStatus status, std::string error,
                                     const std::map<std::string, std::string>* values) {
  if (status == RemoteFetchStatus::Completed && values) {
    fetched_ = *values;
    hasFetched_ = true;
    fetchedNew_ = true;
    lastFetchTime_ = Now();
  }
  if (done) done(status, error);
}

void LocalRemoteConfigClient::FetchAsync(double cacheExpirationSeconds, RemoteFetchCallback done) {
  EnsureSystem();
  auto later = [this](std::function<void()> f) { queue_->items.push_back(std::move(f)); };
  // With an expiration of 3600, a fetch finished at time 100 still answers at time 200. This path
  // neither counts as a request nor marks anything new to activate.
  if (hasFetched_ && cacheExpirationSeconds > 0 && Now() - lastFetchTime_ < cacheExpirationSeconds) {
    later([done] {
      if (done) done(RemoteFetchStatus::Completed, "");
    });
    return;
  }
  ++fetchRequests_;
  if (source_.empty()) {
    later([this, done] { Finish(done, RemoteFetchStatus::Faulted, "no remote-config source is configured", nullptr); });
    return;
  }
  if (IsAddress(source_)) {
    // Held weakly so that a pending request does not keep the queue alive after its client.
    std::weak_ptr<Queue> weak = queue_;
    HttpRequest req{source_, settings_.fetchTimeoutSeconds, settings_.maxBytes};
    Http::Get(req, [weak, done](const HttpResponse& r) {
      auto q = weak.lock();
      if (!q || !q->owner) return;  // the client is gone; nobody waits for it
      LocalRemoteConfigClient* self = q->owner;
      if (!r.ok) {
        self->Finish(done, RemoteFetchStatus::Faulted, r.error, nullptr);
        return;
      }
      std::map<std::string, std::string> values;
      std::string error;
      if (!ParseValues(r.body, values, error)) {
        self->Finish(done, RemoteFetchStatus::Faulted, error, nullptr);
        return;
      }
      self->Finish(done, RemoteFetchStatus::Completed, "", &values);
    });
    return;
  }
  // A file for offline play: read now, answered from the frame loop like the network.
  std::string path = source_.rfind("file:", 0) == 0 ? source_.substr(5) : source_;
  std::string error;
  std::map<std::string, std::string> values;
  auto text = ReadTextFile(path, &error, settings_.maxBytes);
  bool ok = false;
  if (!text) {
    error = path + ": " + error;
  } else if (text->size() > settings_.maxBytes) {
    error = path + ": larger than " + std::to_string(settings_.maxBytes) + " bytes";
  } else if (!ParseValues(*text, values, error)) {
    error = path + ": " + error;
  } else {
    ok = true;
  }
  // The result is captured by value because these locals are gone when the queue runs. Capturing
  // this is enough here, since only the client's own Deliver runs the items.
  later([this, done, ok, error, values] {
    Finish(done, ok ? RemoteFetchStatus::Completed : RemoteFetchStatus::Faulted, error, ok ? &values : nullptr);
  });
}

void LocalRemoteConfigClient::ActivateAsync(std::function<void(bool activated)> done) {
  EnsureSystem();
  // The values turn active at once (they are already in memory); only the answer waits for the frame loop.
  const bool changed = fetchedNew_;
  // The flag is cleared after the copy, so a second activation without a new fetch in between
  // reports false.
  if (fetchedNew_) active_ = fetched_;
  fetchedNew_ = false;
  queue_->items.push_back([done, changed] {
    if (done) done(changed);
  });
}

RemoteConfigValue LocalRemoteConfigClient::GetValue(std::string_view key) const {
  auto it = active_.find(std::string(key));
  if (it == active_.end()) return {};
  return {it->second, true};
}

void LocalRemoteConfigClient::Deliver() {
  // Work queued while delivering waits for the next frame.
  std::size_t n = queue_->items.size();
  // The count is taken up front, and the empty check covers a callback that drains the queue
  // itself by calling Deliver.
  for (std::size_t i = 0; i < n && !queue_->items.empty(); ++i) {
    // Removed before it runs, because the callback may add to the same queue.
    auto f = std::move(queue_->items.front());
    queue_->items.pop_front();
    f();
  }
}

RemoteConfigClient& RemoteConfig::Get() {
  auto& c = Installed();
  if (!c) c = std::make_unique<LocalRemoteConfigClient>();
  return *c;
}

// The previous client is destroyed here, so references obtained from Get must not be kept across
// this call. After a null client, the next Get creates a local one.
void RemoteConfig::Set(std::unique_ptr<RemoteConfigClient> client) { Installed() = std::move(client); }

}  // namespace cf
