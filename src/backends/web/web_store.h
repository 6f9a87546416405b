// The web save store: the key-value map lives in memory and Save() writes
// it whole, as one JSON text, to localStorage (one setItem is atomic, so a
// closed tab leaves either the old or the new text). Storage persistence is
// requested once so the browser does not evict the save under pressure.
// Like the folder store it keeps the previous good text as a second copy
// (`KEY.bak`), written before the new text: a text that does not parse is
// kept aside under `KEY.bad` and the backup is read instead; a copy the game
// finds damaged (KeepCurrentAside) is kept aside the same way and never
// rotated over the backup.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/store.h"

namespace cf {

class WebStore : public MemoryStore {
 public:
  static constexpr std::size_t kMaxStoreTextBytes = 4u << 20;
  explicit WebStore(std::string storageKey);
  bool Save() override;
  std::optional<std::string> OlderValue(std::string_view key) const override;
  void KeepCurrentAside(const std::string& reason) override;

  // Opening and saving over a text map (localStorage on the page, a map in tests).
  using Storage = std::map<std::string, std::string>;
  void LoadFrom(const std::function<std::optional<std::string>(const std::string&)>& get,
                const std::function<bool(const std::string&, const std::string&)>& set);

  // The JSON form of a store's values and back (the part testable natively).
  static std::string Serialize(const MemoryStore& s);
  // False when the text is not a JSON object of strings and integers.
  static bool Deserialize(const std::string& text, MemoryStore& into);

 private:
  bool Write(const std::string& key, const std::string& text);

  std::string key_;
  std::string durableText_;  // the text under key_ when known good
  bool readFromBackup_ = false;
  std::optional<MemoryStore> backup_;
  std::function<std::optional<std::string>(const std::string&)> get_;
  std::function<bool(const std::string&, const std::string&)> set_;
};

}  // namespace cf
