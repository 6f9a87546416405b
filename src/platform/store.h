// The persistent key-value store: strings and integers under string keys,
// with an explicit flush (Save). The game's progress lives here, so every
// implementation must make Save all-or-nothing: after a crash the store
// reads as the last successful Save, never as a mix.
//
// Implementations: MemoryStore (tests), the folder store (headless and
// desktop, crash-safe files), the web store (localStorage). One store is
// current per process; game code reaches it through Store::Get().
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace cf {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = "") const = 0;
  virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Flushes to durable storage; false (with a logged error) when it could not.
  virtual bool Save() = 0;

  // The value of `key` in the older copy the store keeps (the backup of the
  // last save), when there is one and it differs from the current copy's
  // reading; the game restores a damaged value from it.
  virtual std::optional<std::string> OlderValue(std::string_view /*key*/) const { return std::nullopt; }
  // The game found a damaged value in the copy that was read: keep that copy
  // aside for rescue and never let a later save rotate it over the older copy.
  virtual void KeepCurrentAside(const std::string& /*reason*/) {}
  // False when saves cannot reach durable storage (a read-only folder).
  virtual bool writable() const { return true; }
};

// Values live in a map; Save() counts flushes so tests can see them.
class MemoryStore : public KeyValueStore {
 public:
  using Value = std::variant<std::string, int>;
  bool HasKey(std::string_view key) const override;
  std::string GetString(std::string_view key, std::string_view fallback = "") const override;
  int GetInt(std::string_view key, int fallback = 0) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void SetInt(std::string_view key, int value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override;
  int saveCount() const { return saves_; }
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }

 protected:
  std::map<std::string, Value, std::less<>> values_;
  int saves_ = 0;
};

// The stand-in when no durable store can be opened: values live for this
// run, every Save() answers false, and writable() says so (the game tells
// the player progress cannot be kept and plays on).
class UnwritableStore : public MemoryStore {
 public:
  bool Save() override {
    ++saves_;
    return false;
  }
  bool writable() const override { return false; }
};

class Store {
 public:
  // The current store (a MemoryStore until a backend installs another).
  static KeyValueStore& Get();
  static void Set(std::unique_ptr<KeyValueStore> store);
};

}  // namespace cf
