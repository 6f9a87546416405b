// GameSettings: every identifier, address and build flag the game is
// configured with (content/settings.json), so none of them is a literal in
// code. `--settings FILE` lays a partial document over it (a JSON merge
// patch: the members it names replace those of the table), which is how
// tests and the driver point the game at loopback addresses or flip flags.
//
// Validation is strict, because a typo here silently breaks an outside
// service: unknown members are errors, ad-unit ids are 16 hexadecimal
// characters, the SDK key is 86 characters, addresses are https (plain http
// only to loopback hosts, which tests use).
#pragma once

#include <string>

#include "core/content_report.h"

namespace cf {

struct AdUnitIds {
  std::string interstitial;
  std::string rewarded;
  std::string banner;
};

// The local ad network's behaviour (ads.localNetwork; optional, these are the defaults).
struct LocalAdNetworkSettings {
  double fillDelaySeconds = 1.0;
  double fillRate = 1.0;
  double countdownSeconds = 5.0;
};

struct GameSettings {
  // Advertisement mediation.
  std::string sdkKey;
  LocalAdNetworkSettings localNetwork;
  AdUnitIds android;
  AdUnitIds ios;
  std::string mrec;
  std::string appOpenAndroid;
  std::string appOpenIos;
  // The mediation platform's name as analytics (lower case) and attribution (mixed case) get it.
  std::string mediationPlatformName;
  std::string mediationPlatformDisplayName;
  // Store page of this app.
  std::string androidPackageId;
  std::string iosAppId;
  std::string androidStorePage;  // the package id is appended
  std::string iosStorePage;      // the app id is appended
  // Addresses.
  std::string privacyPolicyUrl;
  std::string geolocationUrl;
  std::string remoteConfigSource;  // an address, or "file:" and a path relative to the content folder
  // Build flags.
  bool isCDPR_CCPA = false;
  bool isCheat = false;
  bool IS_REMOVE_ADS = false;
  bool isIOS = false;

  std::string AndroidStoreUrl() const { return androidStorePage + androidPackageId; }
  std::string IosStoreUrl() const { return iosStorePage + iosAppId; }
};

// Validates a settings document. `report.file` names it in messages.
GameSettings ParseGameSettings(const Json& doc, ContentReport& report);
// content/settings.json with the optional override file laid over it.
GameSettings LoadGameSettings(const std::string& path, const std::string& overridePath, ContentReport& report);

// content/settings.json alone (a failure is a default-valued record).
GameSettings LoadShippedSettings();
// The settings in force, held by the current World's game context: loaded
// from the content folder on first use unless the app installed others at
// boot, so every fresh World (every test) starts from the shipped file.
const GameSettings& Settings();
void InstallSettings(GameSettings settings);

// https://..., or http:// to loopback hosts (127.0.0.0/8, localhost, [::1]); never with credentials.
bool IsAllowedAddress(const std::string& url);
// What the remote-config client reads: the address as it stands, or the file
// of "file:PATH" (relative to the content folder unless absolute).
std::string RemoteConfigSourcePath(const std::string& source);
// Validates an offline remote-configuration file (an object of switch name -> text within the fetch's size cap).
void CheckRemoteConfigFile(const std::string& path, ContentReport& r);

}  // namespace cf
