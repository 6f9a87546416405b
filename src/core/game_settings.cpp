/*
 * Reads the JSON settings into a GameSettings and notes faults in a ContentReport while reading
 * on, so one pass can list several. LoadGameSettings reads the file, lays an optional patch over
 * it and hands the result to ParseGameSettings, which takes it section by section. A record comes
 * back even when faults were found, so the caller must look at the report before relying on it.
 * Settings() gives the record of the current world's context, or one loaded once per process when
 * there is no world.
 */
#include "core/game_settings.h"

#include <cctype>
#include <optional>
#include <set>

#include "core/game_context.h"
#include "platform/http.h"
#include "platform/remote_config.h"
#include "platform/world.h"

namespace cf {
namespace {

bool IsHex16(const std::string& s) {
  if (s.size() != 16) return false;
  // The cast is needed because std::isxdigit is undefined for a negative char, which a byte
  // outside ASCII can be.
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Fails for members of `obj` that are not in `known`.
void RejectUnknown(const Json& obj, const std::set<std::string>& known, const std::string& path, ContentReport& r) {
  if (!obj.is_object()) return;
  // An unknown member foo of ads.android is reported as ads.android.foo, and one at the top level
  // as plain foo.
  for (auto& [k, v] : obj.items())
    if (!known.count(k)) r.Fail(path.empty() ? k : path + "." + k, "unknown setting");
}

// The result points into doc, so it holds only while doc is unchanged. A nullptr means the fault
// is already reported and the caller just skips the section.
const Json* Section(const Json& doc, const char* key, const std::string& path, ContentReport& r) {
  const std::string at = path.empty() ? key : path + "." + key;
  auto it = doc.find(key);
  if (it == doc.end()) {
    r.Fail(at, "missing");
    return nullptr;
  }
  if (!it->is_object()) {
    r.Fail(at, "expected an object, found " + KindName(*it));
    return nullptr;
  }
  return &*it;
}

// The format is checked only after a successful read, and a malformed id stays in out; only the
// report marks it.
void ReadUnitId(const Json& obj, const char* key, const std::string& path, ContentReport& r, std::string& out) {
  if (ReadString(obj, key, path, r, out) && !IsHex16(out))
    r.Fail(path + "." + key, "an ad-unit id is 16 hexadecimal characters, found '" + out + "'");
}

void ReadUnits(const Json& ads, const char* key, ContentReport& r, AdUnitIds& out) {
  const std::string path = std::string("ads.") + key;
  const Json* s = Section(ads, key, "ads", r);
  if (!s) return;
  RejectUnknown(*s, {"interstitial", "rewarded", "banner"}, path, r);
  ReadUnitId(*s, "interstitial", path, r, out.interstitial);
  ReadUnitId(*s, "rewarded", path, r, out.rewarded);
  ReadUnitId(*s, "banner", path, r, out.banner);
}

// A value is stored only once it has passed its range, so a fillRate of 1.5 is reported and the
// field stays at 1.0. An absent member keeps its default without a fault.
void ReadLocalNetwork(const Json& ads, ContentReport& r, LocalAdNetworkSettings& out) {
  const std::string path = "ads.localNetwork";
  const Json* n = Section(ads, "localNetwork", "ads", r);
  if (!n) return;
  RejectUnknown(*n, {"fillDelaySeconds", "fillRate", "countdownSeconds"}, path, r);
  auto read = [&](const char* key, double& v, double lo, double hi) {
    if (!n->contains(key)) return;
    double x = 0;
    if (!ReadNumber(*n, key, path, r, x)) return;
    // The negated form also refuses a NaN, for which both comparisons are false.
    if (!(x >= lo && x <= hi)) {
      r.Fail(path + "." + key, "must lie in " + DumpCompact(Json(lo)) + ".." + DumpCompact(Json(hi)));
      return;
    }
    v = x;
  };
  read("fillDelaySeconds", out.fillDelaySeconds, 0, 600);
  read("fillRate", out.fillRate, 0, 1);
  read("countdownSeconds", out.countdownSeconds, 0, 600);
}

void ReadAddress(const Json& obj, const char* key, const std::string& path, ContentReport& r, std::string& out) {
  if (ReadString(obj, key, path, r, out) && !IsAllowedAddress(out))
    r.Fail(path.empty() ? key : path + "." + key,
           "'" + out + "' is not an https address (plain http is allowed only to loopback hosts)");
}

}  // namespace

bool IsAllowedAddress(const std::string& url) {
  // The same rule the HTTP client enforces, so a setting that passes here is one it will fetch.
  std::string why;
  return HttpUrlAllowed(url, why);
}

// For example, file:remote.json becomes ContentPath of remote.json, file:/tmp/r.json becomes
// /tmp/r.json, and an https address is returned unchanged.
std::string RemoteConfigSourcePath(const std::string& source) {
  if (source.rfind("file:", 0) != 0) return source;
  std::string path = source.substr(5);
  return !path.empty() && path[0] == '/' ? path : ContentPath(path);
}

void CheckRemoteConfigFile(const std::string& path, ContentReport& r) {
  // The limit is the default maxBytes of RemoteConfigSettings, so the check and the client's
  // default agree on size.
  Json doc = ReadContentJson(path, r, RemoteConfigSettings{}.maxBytes);
  if (doc.is_null()) return;
  if (!doc.is_object()) {
    r.Fail("", "expected an object of switch name -> text, found " + KindName(doc));
    return;
  }
  for (const auto& [key, value] : doc.items())
    if (!value.is_string()) r.Fail(key, "expected a text (the client skips anything else), found " + KindName(value));
}

GameSettings ParseGameSettings(const Json& doc, ContentReport& r) {
  GameSettings s;
  if (!doc.is_object()) {
    r.Fail("", "expected an object of settings, found " + KindName(doc));
    return s;
  }
  RejectUnknown(doc, {"ads", "storePage", "privacyPolicyUrl", "geolocationUrl", "remoteConfigSource", "flags"}, "", r);
  if (const Json* ads = Section(doc, "ads", "", r)) {
    RejectUnknown(*ads,
                  {"sdkKey", "android", "ios", "mrec", "appOpenAndroid", "appOpenIos", "mediationPlatformName",
                   "mediationPlatformDisplayName", "localNetwork"},
                  "ads", r);
    if (ReadString(*ads, "sdkKey", "ads", r, s.sdkKey) && s.sdkKey.size() != 86)
      r.Fail("ads.sdkKey", "the SDK key is 86 characters, found " + std::to_string(s.sdkKey.size()));
    ReadUnits(*ads, "android", r, s.android);
    ReadUnits(*ads, "ios", r, s.ios);
    ReadUnitId(*ads, "mrec", "ads", r, s.mrec);
    ReadString(*ads, "appOpenAndroid", "ads", r, s.appOpenAndroid);
    ReadString(*ads, "appOpenIos", "ads", r, s.appOpenIos);
    if (ReadString(*ads, "mediationPlatformName", "ads", r, s.mediationPlatformName)) {
      for (char c : s.mediationPlatformName)
        if (std::isupper(static_cast<unsigned char>(c))) {
          r.Fail("ads.mediationPlatformName", "analytics get the platform name in lower case");
          break;
        }
    }
    ReadString(*ads, "mediationPlatformDisplayName", "ads", r, s.mediationPlatformDisplayName);
    // This section is optional, and Section would report its absence, hence the test first.
    if (ads->contains("localNetwork")) ReadLocalNetwork(*ads, r, s.localNetwork);
  }
  if (const Json* st = Section(doc, "storePage", "", r)) {
    RejectUnknown(*st, {"androidPackageId", "iosAppId", "androidStorePage", "iosStorePage"}, "storePage", r);
    ReadString(*st, "androidPackageId", "storePage", r, s.androidPackageId);
    ReadString(*st, "iosAppId", "storePage", r, s.iosAppId);
    ReadAddress(*st, "androidStorePage", "storePage", r, s.androidStorePage);
    ReadAddress(*st, "iosStorePage", "storePage", r, s.iosStorePage);
  }
  ReadAddress(doc, "privacyPolicyUrl", "", r, s.privacyPolicyUrl);
  ReadAddress(doc, "geolocationUrl", "", r, s.geolocationUrl);
  if (ReadString(doc, "remoteConfigSource", "", r, s.remoteConfigSource)) {
    const std::string& src = s.remoteConfigSource;
    // The prefix is five characters long, so a bare file: with no path does not count as a file.
    bool isFile = src.rfind("file:", 0) == 0 && src.size() > 5;
    if (!isFile && !IsAllowedAddress(src))
      r.Fail("remoteConfigSource", "'" + src + "' is neither an https address nor file:PATH");
  }
  if (const Json* f = Section(doc, "flags", "", r)) {
    RejectUnknown(*f, {"isCDPR_CCPA", "isCheat", "IS_REMOVE_ADS", "isIOS"}, "flags", r);
    ReadBool(*f, "isCDPR_CCPA", "flags", r, s.isCDPR_CCPA);
    ReadBool(*f, "isCheat", "flags", r, s.isCheat);
    ReadBool(*f, "IS_REMOVE_ADS", "flags", r, s.IS_REMOVE_ADS);
    ReadBool(*f, "isIOS", "flags", r, s.isIOS);
  }
  return s;
}

GameSettings LoadGameSettings(const std::string& path, const std::string& overridePath, ContentReport& r) {
  Json doc = ReadContentJson(path, r, kMaxSettingsFileBytes);
  if (doc.is_null()) return GameSettings{};
  if (!overridePath.empty()) {
    // The override gets its own report so that o.ok() speaks of it alone. If it has faults it is
    // dropped whole, yet the base is still parsed, so the faults of both come out together.
    ContentReport o{overridePath, {}};
    Json patch = ReadContentJson(overridePath, o, kMaxSettingsFileBytes);
    if (!patch.is_null() && !patch.is_object()) o.Fail("", "expected an object of settings, found " + KindName(patch));
    for (auto& e : o.errors) r.errors.push_back(e);
    if (!o.ok()) return ParseGameSettings(doc, r);
    // Nested objects merge member by member, so a patch with only flags.isCheat leaves the other
    // flags alone, and a null removes its member. Parsing comes after the merge so that patched
    // values are validated too.
    doc.merge_patch(patch);
    r.file += " (with " + overridePath + ")";
  }
  return ParseGameSettings(doc, r);
}

GameSettings LoadShippedSettings() {
  ContentReport r{"content/settings.json", {}};
  return LoadGameSettings(ContentPath("settings.json"), "", r);
}

// The static record is read once, so later edits to the file do not reach it, and InstallSettings
// changes the context's settings, not this record.
const GameSettings& Settings() {
  if (World* w = World::CurrentOrNull()) return w->Context<GameContext>().settings();
  // Outside any world (content checks, tools) only the shipped file can be meant.
  static const GameSettings shipped = LoadShippedSettings();
  return shipped;
}

void InstallSettings(GameSettings settings) { Game().InstallSettings(std::move(settings)); }

}  // namespace cf
