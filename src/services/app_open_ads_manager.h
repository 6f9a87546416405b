// AppOpenAdsManager: the app-open advertisement — loading, showing, the
// 30-second guard and the return-from-background rule.
//
// One ad is kept loaded (an ad is shown once; after it closes or fails the
// next is requested at once, and a failed load is retried every second of
// game time until one fills). A show is refused while any other ad is up,
// while a removal switch is on, and within 30 s of `switchAppsTime` — the
// moment the player last left the app, or an app-open ad was shown or closed
// — so a player coming back never meets two ads in a row. Times are read
// from the device clock (Clock), which tests and the driver inject.
//
// The return rule runs on the app's pause and resume, and only once the
// start-up's first-open flow is done: a resume after at least
// AOA_SwitchApps_Seconds away asks for a show; a resume from another ad (the
// ad manager still marks one as showing) or too soon clears the ad
// manager's showing and waiting marks instead.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/singleton.h"
#include "platform/ads.h"
#include "platform/coroutine.h"

namespace cf {

class AppOpenAdsManager : public Singleton<AppOpenAdsManager> {
 public:
  // No show within this many seconds of switchAppsTime.
  static constexpr double kCappingSeconds = 30;
  // A failed load is asked again after this long (game time).
  static constexpr float kRetryLoadSeconds = 1;

  std::string AD_UNIT_ID;
  std::string AD_UNIT_ID_IOS;
  std::shared_ptr<AppOpenAd> ad;
  bool isStartWaittingAd = false;
  bool isShowingAd = false;
  std::optional<double> switchAppsTime;  // local epoch seconds
  std::optional<double> timeLastAOAShow;
  bool dropAOA = false;
  bool isLoading = false;

  void Awake() override;
  void OnApplicationPause(bool paused) override;

  void Init();
  void LoadAd();
  void ShowAOA();
  void DropShowAOA();
  void ShowAdIfAvailable();
  bool IsAdAvailable() const { return ad != nullptr; }

  // The ad's handlers (attached to each ad before it is shown).
  void HandlePresented();
  void HandleDismissed();
  void HandleFailedToPresent(const AdError& error);
  void HandleImpression();
  void HandlePaid(const AdValue& value);

 private:
  Coroutine ie_ShowAOA();
  CoroutineHandle showSequence_;
};

}  // namespace cf
