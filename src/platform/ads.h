// The advertisement mediation client: interstitial, rewarded, banner and
// MREC formats, each with load / ready / show / hide and event callbacks.
//
// The game's ad manager (MaxManager) is the only caller. A client delivers
// every callback on the main thread, from the frame loop — never from
// inside the call that caused it — so a caller may change the save record
// and scene objects in its handlers. Callbacks carry the ad unit and, where
// an impression exists, its information (revenue, network, placement).
//
// The app-open client (AppOpenAdClient, below) is the second interface:
// initialise, load one ad for a unit and an orientation, show it, and its
// presentation events. A loaded AppOpenAd is shown once.
//
// Privacy: every request a client makes (a load of any format, an ad view)
// is marked non-personalised unless DataConsent::personalisedAdsAllowed()
// (platform/consent.h) at the moment of the request. The clients read the
// gate themselves so no caller can forget it.
//
// No vendor SDK exists on these machines: the implementation installed by
// default is the local ad network (local_ad_network.h), which serves both
// interfaces. A real SDK would be one more implementation of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/math.h"

namespace cf {

enum class AdFormat { Interstitial, Rewarded, Banner, Mrec, AppOpen };

const char* AdFormatName(AdFormat f);

struct AdInfo {
  std::string adUnitIdentifier;
  std::string networkName;
  std::string placement;
  double revenue = 0;  // US dollars for this impression
};

struct AdError {
  int code = 0;
  std::string message;
  std::string ToString() const;
};

// Every event of every format; a format leaves the ones it never raises
// unset (only rewarded ads grant rewards, only ad views expand).
struct AdCallbacks {
  std::function<void(const std::string& unit, const AdInfo&)> onLoaded;
  std::function<void(const std::string& unit, const AdError&)> onLoadFailed;
  std::function<void(const std::string& unit, const AdError&, const AdInfo&)> onDisplayFailed;
  std::function<void(const std::string& unit, const AdInfo&)> onDisplayed;
  std::function<void(const std::string& unit, const AdInfo&)> onClicked;
  std::function<void(const std::string& unit, const AdInfo&)> onHidden;
  std::function<void(const std::string& unit, const AdInfo&)> onRevenuePaid;
  std::function<void(const std::string& unit, const AdInfo&)> onRewardReceived;
  std::function<void(const std::string& unit, const AdInfo&)> onExpanded;
  std::function<void(const std::string& unit, const AdInfo&)> onCollapsed;
};

enum class AdViewPosition { BottomCenter, TopCenter };

class AdMediationClient {
 public:
  virtual ~AdMediationClient() = default;

  // Start-up.
  virtual void SetOnInitialized(std::function<void()> handler) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void Initialize() = 0;
  virtual bool isInitialized() const = 0;
  // The country code of the service's configuration (empty before initialisation).
  virtual std::string countryCode() const = 0;

  // Callbacks of one format (replacing any set before).
  virtual void SetCallbacks(AdFormat format, AdCallbacks callbacks) = 0;

  // Full-screen formats (interstitial, rewarded).
  virtual void Load(AdFormat format, const std::string& unit) = 0;
  virtual bool IsReady(AdFormat format, const std::string& unit) const = 0;
  virtual void Show(AdFormat format, const std::string& unit) = 0;

  // Ad views (banner, MREC): created once, then shown and hidden.
  virtual void CreateAdView(AdFormat format, const std::string& unit, AdViewPosition position) = 0;
  virtual void SetAdViewBackgroundColor(AdFormat format, const std::string& unit, Color color) = 0;
  virtual void ShowAdView(AdFormat format, const std::string& unit) = 0;
  virtual void HideAdView(AdFormat format, const std::string& unit) = 0;
};

class Ads {
 public:
  // The installed client (a local ad network with the default behaviour until one is installed).
  static AdMediationClient& Get();
  static void Set(std::unique_ptr<AdMediationClient> client);
};

// ----- app-open advertisements ---------------------------------------------------

enum class ScreenOrientation { Portrait, Landscape };

// What an impression paid.
struct AdValue {
  std::string currencyCode;
  int64_t valueMicros = 0;
};

// Handlers the game attaches to a loaded ad before showing it; each is
// called on the main thread from the frame loop.
struct AppOpenAdEvents {
  std::function<void()> onPresented;
  std::function<void()> onDismissed;
  std::function<void(const AdError&)> onFailedToPresent;
  std::function<void()> onImpression;
  std::function<void(const AdValue&)> onPaid;
};

class AppOpenAd {
 public:
  virtual ~AppOpenAd() = default;
  AppOpenAdEvents events;
  // Presents the ad full-screen; the outcome comes through `events`.
  virtual void Show() = 0;
  virtual const std::string& unit() const = 0;
  // The request that brought it was marked non-personalised.
  virtual bool nonPersonalized() const = 0;
};

class AppOpenAdClient {
 public:
  virtual ~AppOpenAdClient() = default;
  // `done(true, "")` once the client is ready, or false with the reason.
  virtual void InitializeAppOpen(std::function<void(bool ok, const std::string& error)> done) = 0;
  // Exactly one of `ad` and `error` is set when `done` runs.
  using AppOpenLoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, const AdError* error)>;
  virtual void LoadAppOpen(const std::string& unit, ScreenOrientation orientation, AppOpenLoadCallback done) = 0;
};

class AppOpenAds {
 public:
  // The installed client; without one, the mediation client when it serves
  // app-open ads too (the local ad network does).
  static AppOpenAdClient& Get();
  static void Set(std::unique_ptr<AppOpenAdClient> client);
};

}  // namespace cf
