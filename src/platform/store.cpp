/*
 * Keeps strings and ints in an ordered in-memory map and holds the one store the process uses.
 * Reads never convert between the two kinds: a key stored as an int gives the fallback when read
 * as a string, and the other way round.
 */
#include "platform/store.h"

namespace cf {

bool MemoryStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string MemoryStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(fallback);
}

int MemoryStore::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

void MemoryStore::SetString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), Value(std::string(value)));
}
void MemoryStore::SetInt(std::string_view key, int value) { values_.insert_or_assign(std::string(key), Value(value)); }
void MemoryStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}
void MemoryStore::DeleteAll() { values_.clear(); }
bool MemoryStore::Save() {
  ++saves_;
  return true;
}

namespace {
// Built on first use, so a caller running during static initialisation still finds a store.
std::unique_ptr<KeyValueStore>& Current() {
  static std::unique_ptr<KeyValueStore> s = std::make_unique<MemoryStore>();
  return s;
}
}  // namespace

KeyValueStore& Store::Get() { return *Current(); }
// Null is ignored, so Get can dereference without a test. Installing a store destroys the previous
// one, along with references Get returned.
void Store::Set(std::unique_ptr<KeyValueStore> store) {
  if (store) Current() = std::move(store);
}

}  // namespace cf
