// The advertisement mediation client: interstitial, rewarded, banner and
// MREC formats, each with load / ready / show / hide and event callbacks.
//
// The game's ad manager (MaxManager) is the only caller. A client delivers
// every callback on the main thread, from the frame loop — never from
// inside the call that caused it — so a caller may change the save record
// and scene objects in its handlers. Callbacks carry the ad unit and, where
// an impression exists, its information (revenue, network, placement).
//
// No vendor SDK exists on these machines: the implementation installed by
// default is the local ad network (local_ad_network.h). A real SDK would be
// one more implementation of this interface.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/math.h"

namespace cf {

enum class AdFormat { Interstitial, Rewarded, Banner, Mrec };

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

}  // namespace cf
