/*
 * Keeps the saved values as one JSON text with an earlier copy beside it. LoadFrom takes the main
 * text, or the backup when that is absent or unreadable; Save writes the whole map back, first
 * rotating durableText_ into the backup. An empty durableText_ means no text is fit to rotate, so
 * the backup stays untouched. Until LoadFrom sets the storage functions, Save writes nothing and
 * returns true.
 */
#include "backends/web/web_store.h"

#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace cf {

// Each value is wrapped under a type tag, so the text "5" becomes {"s":"5"} and the number 5
// becomes {"i":5}.
std::string WebStore::Serialize(const MemoryStore& s) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : s.values()) {
    if (const auto* str = std::get_if<std::string>(&v))
      j[k] = {{"s", *str}};
    else
      j[k] = {{"i", std::get<int>(v)}};
  }
  return j.dump();
}

// Stops at the first bad entry with the earlier ones already in `into`, so LoadFrom parses into a
// scratch store.
bool WebStore::Deserialize(const std::string& text, MemoryStore& into) {
  if (!FindExcessiveNesting(text).empty()) return false;
  // With exceptions off, a syntax error gives a discarded value instead of a throw.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  for (const auto& [k, v] : j.items()) {
    if (v.is_object() && v.contains("s") && v["s"].is_string())
      into.SetString(k, v["s"].get<std::string>());
    else if (v.is_object() && v.contains("i") && IsInt32(v["i"]))
      into.SetInt(k, v["i"].get<int>());
    else
      return false;
  }
  return true;
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(char*, cf_local_storage_get, (const char* key), {
  var v = null;
  try { v = window.localStorage.getItem(UTF8ToString(key)); } catch (e) {}
  if (v === null) return 0;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(int, cf_local_storage_set, (const char* key, const char* value), {
  try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) { return 0; }
});
EM_JS(void, cf_storage_persist, (), {
  try { if (navigator.storage && navigator.storage.persist) navigator.storage.persist(); } catch (e) {}
});
// clang-format on
#endif

WebStore::WebStore(std::string storageKey) : key_(std::move(storageKey)) {
#ifdef __EMSCRIPTEN__
  cf_storage_persist();
  LoadFrom(
      [](const std::string& k) -> std::optional<std::string> {
        char* text = cf_local_storage_get(k.c_str());
        if (!text) return std::nullopt;
        std::string t(text);
        // The JavaScript side allocated this copy with _malloc, so it is freed here.
        free(text);
        return t;
      },
      [](const std::string& k, const std::string& v) { return cf_local_storage_set(k.c_str(), v.c_str()) != 0; });
#endif
}

void WebStore::LoadFrom(const std::function<std::optional<std::string>(const std::string&)>& get,
                        const std::function<bool(const std::string&, const std::string&)>& set) {
  get_ = get;
  set_ = set;
  values_.clear();
  durableText_.clear();
  readFromBackup_ = false;
  backup_.reset();
  const std::string bakKey = key_ + ".bak";
  if (auto t = get_(key_)) {
    MemoryStore parsed;
    if (t->size() <= kMaxStoreTextBytes && Deserialize(*t, parsed)) {
      values_ = parsed.values();
      durableText_ = *t;
      // The backup is parsed now because the next save may overwrite it; OlderValue reads this
      // copy.
      if (auto b = get_(bakKey)) {
        MemoryStore older;
        if (b->size() <= kMaxStoreTextBytes && Deserialize(*b, older)) backup_ = std::move(older);
      }
      return;
    }
    Log::Error("WebStore: the saved text does not parse; kept aside as " + key_ + ".bad, reading the backup");
    set_(key_ + ".bad", *t);
  }
  if (auto b = get_(bakKey)) {
    MemoryStore parsed;
    if (b->size() <= kMaxStoreTextBytes && Deserialize(*b, parsed)) {
      values_ = parsed.values();
      // durableText_ stays empty here, so the next save replaces the main text and leaves this
      // backup alone.
      readFromBackup_ = true;
      return;
    }
    Log::Error("WebStore: the backup does not parse either; kept aside as " + bakKey + ".bad");
    set_(bakKey + ".bad", *b);
  }
}

std::optional<std::string> WebStore::OlderValue(std::string_view key) const {
  // After a load from the backup the current values are already the older ones, so there is
  // nothing further back.
  if (readFromBackup_ || !backup_ || !backup_->HasKey(key)) return std::nullopt;
  auto it = backup_->values().find(key);
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

void WebStore::KeepCurrentAside(const std::string& reason) {
  if (!set_) return;
  // Picks the copy the values came from: the backup's text is read again from storage, the main
  // text is still in durableText_.
  if (readFromBackup_) {
    if (auto b = get_(key_ + ".bak")) set_(key_ + ".bak.bad", *b);
  } else if (!durableText_.empty()) {
    set_(key_ + ".bad", durableText_);
  } else {
    return;
  }
  Log::Error("WebStore: the saved text holds a damaged value (" + reason + "); kept aside as " + key_ + ".bad");
  durableText_.clear();  // never rotated over the backup
  if (readFromBackup_) backup_.reset();
  readFromBackup_ = false;
}

bool WebStore::Write(const std::string& key, const std::string& text) { return set_ && set_(key, text); }

bool WebStore::Save() {
  ++saves_;
  if (!set_) return true;  // no storage behind this store (a native build)
  std::string text = Serialize(*this);
  // Besides sparing a write, this stops a repeated save from rotating the current text over the
  // older backup.
  if (text == durableText_) return true;
  // The backup is a second line: the save itself does not depend on it.
  if (!durableText_.empty() && !Write(key_ + ".bak", durableText_))
    Log::Error("WebStore: localStorage refused the backup; saving without it");
  if (!Write(key_, text)) {
    Log::Error("WebStore: localStorage refused the save (quota or private mode)");
    return false;
  }
  // Updated only after the write succeeds: a refused save keeps the old text here, so the next
  // Save tries again.
  durableText_ = std::move(text);
  readFromBackup_ = false;
  return true;
}

}  // namespace cf
