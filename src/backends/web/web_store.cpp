#include "backends/web/web_store.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace cf {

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

bool WebStore::Deserialize(const std::string& text, MemoryStore& into) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  for (const auto& [k, v] : j.items()) {
    if (v.is_object() && v.contains("s") && v["s"].is_string())
      into.SetString(k, v["s"].get<std::string>());
    else if (v.is_object() && v.contains("i") && v["i"].is_number_integer())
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
  if (char* text = cf_local_storage_get(key_.c_str())) {
    std::string t(text);
    free(text);
    MemoryStore parsed;
    if (Deserialize(t, parsed)) {
      values_ = parsed.values();
    } else {
      Log::Error("WebStore: the saved text does not parse; kept aside as " + key_ + ".bad");
      cf_local_storage_set((key_ + ".bad").c_str(), t.c_str());
    }
  }
#endif
}

bool WebStore::Save() {
  ++saves_;
#ifdef __EMSCRIPTEN__
  if (!cf_local_storage_set(key_.c_str(), Serialize(*this).c_str())) {
    Log::Error("WebStore: localStorage refused the save (quota or private mode)");
    return false;
  }
#endif
  return true;
}

}  // namespace cf
