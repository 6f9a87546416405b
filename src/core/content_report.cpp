/*
 * Reads content files and their typed members, turning each problem into a report line. The
 * readers share one path: Member finds the key, the reader checks the type, and the output is
 * written on success alone, so a caller's default survives a failure. Since failures are
 * collected, a loader can go on and gather several in one run.
 */
#include "core/content_report.h"

#include <cstdlib>

#include "platform/log.h"

namespace cf {
namespace {
// Join("missions[3]", "id") gives "missions[3].id"; at the top level the key stands alone.
std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

// A non-object is reported under its own path, a missing key under the joined one. The returned
// pointer refers into `obj`, so it holds only while `obj` lives unchanged. A key present with a
// null value is found here and left to the type check.
const Json* Member(const Json& obj, const char* key, const std::string& path, ContentReport& r) {
  if (!obj.is_object()) {
    r.Fail(path, "expected an object, found " + KindName(obj));
    return nullptr;
  }
  auto it = obj.find(key);
  if (it == obj.end()) {
    r.Fail(Join(path, key), "missing");
    return nullptr;
  }
  return &*it;
}
}  // namespace

// The line begins with `file`, which ReadContentJson doesn't set, so the loader fills it in
// beforehand. An empty path prints as "(top)".
void ContentReport::Fail(const std::string& path, const std::string& reason) {
  std::string line = file + ": " + (path.empty() ? std::string("(top)") : path) + ": " + reason;
  Log::Error(line);
  errors.push_back(std::move(line));
}

Json ReadContentJson(const std::string& path, ContentReport& report, std::size_t maxBytes) {
  std::string why;
  auto text = ReadTextFile(path, &why, maxBytes);
  if (!text) {
    report.Fail("", why);
    // This becomes a JSON null, which the member readers then report as not being an object.
    return nullptr;
  }
  auto j = ParseJson(*text, &why);
  if (!j) {
    report.Fail("", "not valid JSON: " + why);
    return nullptr;
  }
  return std::move(*j);  // moved: a copy of a parsed document recurses once per level
}

std::string ContentPath(const std::string& fileName) {
  // CROWDFORGE_CONTENT points an installed or test build at another content folder.
  const char* dir = std::getenv("CROWDFORGE_CONTENT");
  // A variable set to an empty text counts as unset.
  return std::string(dir && *dir ? dir : CF_CONTENT_DIR) + "/" + fileName;
}

// The limit itself is allowed: with a maximum of 10, ten entries pass and eleven fail.
bool WithinLimit(std::size_t count, std::size_t max, const std::string& path, ContentReport& r) {
  if (count <= max) return true;
  r.Fail(path, std::to_string(count) + " entries, over the limit of " + std::to_string(max));
  return false;
}

bool ReadInt(const Json& obj, const char* key, const std::string& path, ContentReport& r, int& out) {
  const Json* v = Member(obj, key, path, r);
  if (!v) return false;
  // Checked before the conversion, because get<int>() would silently cut a fraction or an
  // oversized number.
  if (!IsInt32(*v)) {
    r.Fail(Join(path, key), "expected a whole number, found " + KindName(*v));
    return false;
  }
  out = v->get<int>();
  return true;
}

// Whole numbers pass as well: 3 is read as 3.0.
bool ReadNumber(const Json& obj, const char* key, const std::string& path, ContentReport& r, double& out) {
  const Json* v = Member(obj, key, path, r);
  if (!v) return false;
  if (!v->is_number()) {
    r.Fail(Join(path, key), "expected a number, found " + KindName(*v));
    return false;
  }
  out = v->get<double>();
  return true;
}

// Strict about type: 0, 1 or "true" in quotes is a failure.
bool ReadBool(const Json& obj, const char* key, const std::string& path, ContentReport& r, bool& out) {
  const Json* v = Member(obj, key, path, r);
  if (!v) return false;
  if (!v->is_boolean()) {
    r.Fail(Join(path, key), "expected true or false, found " + KindName(*v));
    return false;
  }
  out = v->get<bool>();
  return true;
}

bool ReadString(const Json& obj, const char* key, const std::string& path, ContentReport& r, std::string& out,
                bool allowEmpty) {
  const Json* v = Member(obj, key, path, r);
  if (!v) return false;
  if (!v->is_string()) {
    r.Fail(Join(path, key), "expected a string, found " + KindName(*v));
    return false;
  }
  // Tests the text through a reference, so a rejected value is never copied.
  if (!allowEmpty && v->get_ref<const std::string&>().empty()) {
    r.Fail(Join(path, key), "must not be empty");
    return false;
  }
  out = v->get<std::string>();
  return true;
}

}  // namespace cf
