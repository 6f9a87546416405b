// The remote-configuration client: switches the game reads without a new
// release.
//
// Its shape is that of a vendor's client, so one would drop in: settings, an
// asynchronous fetch (with a cache expiration), an asynchronous activation
// that makes the fetched values the active ones, all active values, and typed
// lookups by key. Completions are never called inside the call that started
// them; they come from the frame loop (RemoteConfigSystem, the frame's first
// slot, as HTTP results do), because the game's handlers change scene
// objects and schedule timers.
//
// The local client reads one JSON object of key -> string from its source:
// an address fetched with a GET through platform/http.h (so HTTPS only, plain
// HTTP only to loopback addresses, a timeout and a size cap), or a file for
// offline play. A document that is not an object fails the fetch; a value
// that is not a string is skipped with a logged error, so one typo on the
// server costs one key, not all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/world.h"

namespace cf {

struct RemoteConfigSettings {
  double fetchTimeoutSeconds = 10;
  std::size_t maxBytes = 64 * 1024;
};

enum class RemoteFetchStatus { Completed, Faulted, Cancelled };

// One value as the client holds it: the text, and typed readings of it.
struct RemoteConfigValue {
  std::string text;  // empty when the key is absent
  bool present = false;

  // "true"/"1"/"yes"/"on" or "false"/"0"/"no"/"off" (any case); throws
  // std::invalid_argument naming the text otherwise.
  bool BooleanValue() const;
  // A whole decimal number in the 64-bit range; throws std::invalid_argument otherwise.
  int64_t LongValue() const;
};

using RemoteFetchCallback = std::function<void(RemoteFetchStatus status, const std::string& error)>;

class RemoteConfigClient {
 public:
  virtual ~RemoteConfigClient() = default;
  virtual void SetConfigSettings(const RemoteConfigSettings& settings) = 0;
  virtual RemoteConfigSettings configSettings() const = 0;
  // Fetches unless the last good fetch is younger than `cacheExpirationSeconds`
  // (0: always ask the source). Fetched values wait for ActivateAsync.
  virtual void FetchAsync(double cacheExpirationSeconds, RemoteFetchCallback done) = 0;
  // Makes the fetched values active; `done` (true when something new was activated) comes later.
  virtual void ActivateAsync(std::function<void(bool activated)> done = {}) = 0;
  // The active values.
  virtual const std::map<std::string, std::string>& allValues() const = 0;
  virtual RemoteConfigValue GetValue(std::string_view key) const = 0;
  // Hands finished work to its callbacks (main thread; RemoteConfigSystem calls it).
  virtual void Deliver() = 0;
};

// Reads its values from `source`: "https://…" (or http:// to loopback), or a file path.
class LocalRemoteConfigClient : public RemoteConfigClient {
 public:
  explicit LocalRemoteConfigClient(std::string source = "");
  ~LocalRemoteConfigClient() override;

  void SetConfigSettings(const RemoteConfigSettings& settings) override { settings_ = settings; }
  RemoteConfigSettings configSettings() const override { return settings_; }
  void FetchAsync(double cacheExpirationSeconds, RemoteFetchCallback done) override;
  void ActivateAsync(std::function<void(bool activated)> done = {}) override;
  const std::map<std::string, std::string>& allValues() const override { return active_; }
  RemoteConfigValue GetValue(std::string_view key) const override;
  void Deliver() override;

  const std::string& source() const { return source_; }
  int fetchRequests() const { return fetchRequests_; }

  // The values of a document, or false with `error` (not JSON, not an object).
  static bool ParseValues(std::string_view text, std::map<std::string, std::string>& out, std::string& error);

 private:
  struct Queue;
  void Finish(RemoteFetchCallback done, RemoteFetchStatus status, std::string error,
              const std::map<std::string, std::string>* values);

  std::string source_;
  RemoteConfigSettings settings_;
  std::map<std::string, std::string> fetched_, active_;
  bool hasFetched_ = false;
  bool fetchedNew_ = false;
  double lastFetchTime_ = -1;
  int fetchRequests_ = 0;
  // Shared with HTTP callbacks still in flight, so a client dropped first is never called.
  std::shared_ptr<Queue> queue_;
};

class RemoteConfig {
 public:
  // The installed client (a local one without a source, whose fetches fail, until one is installed).
  static RemoteConfigClient& Get();
  static void Set(std::unique_ptr<RemoteConfigClient> client);
};

class RemoteConfigSystem : public System {
 public:
  int order() const override { return -190; }
  void OnFrameBegin() override { RemoteConfig::Get().Deliver(); }
};

}  // namespace cf
