// The web save store: the key-value map lives in memory and Save() writes
// it whole, as one JSON text, to localStorage (one setItem is atomic, so a
// closed tab leaves either the old or the new text). Storage persistence is
// requested once so the browser does not evict the save under pressure.
// A stored text that does not parse is kept aside under its own key, never
// overwritten, and the game starts from an empty store.
#pragma once

#include <string>

#include "platform/store.h"

namespace cf {

class WebStore : public MemoryStore {
 public:
  explicit WebStore(std::string storageKey);
  bool Save() override;

  // The JSON form of a store's values and back (the part testable natively).
  static std::string Serialize(const MemoryStore& s);
  // False when the text is not a JSON object of strings and integers.
  static bool Deserialize(const std::string& text, MemoryStore& into);

 private:
  std::string key_;
};

}  // namespace cf
