/*
 * Keeps one app-open ad loaded and decides when it may be shown. Init starts the ad library, whose
 * success callback makes the first load. ShowAOA starts a coroutine that waits for an ad and hands
 * over to ShowAdIfAvailable, where the remaining checks sit. The ad's events come back through the
 * Handle methods, which drop a used ad and load the next. switchAppsTime links these paths:
 * pausing, showing and closing stamp it, and both the resume rule and the 30 s cap measure from
 * it.
 */
#include "services/app_open_ads_manager.h"

#include <exception>
#include <sstream>

#include "core/game_manager.h"
#include "core/game_settings.h"
#include "core/timer.h"
#include "platform/device.h"
#include "platform/log.h"
#include "services/max_manager.h"
#include "services/plugin_manager.h"

namespace cf {
namespace {

const char* TF(bool b) { return b ? "True" : "False"; }

double Now() { return Clock::LocalEpochSeconds(); }

std::string Seconds(double t) {
  std::ostringstream o;
  o << t;
  return o.str();
}

bool RemoveAll() {
  GameManager* gm = GameManager::instanceOrNull();
  return gm && gm->isRemoveAllAds;
}
bool RemoveAppOpen() {
  GameManager* gm = GameManager::instanceOrNull();
  return gm && gm->isRemoveAppOpenAds;
}
bool OtherAdShowing() {
  MaxManager* mm = MaxManager::instanceOrNull();
  return mm && mm->showingAds;
}

}  // namespace

void AppOpenAdsManager::Awake() {
  if (!SingletonAwake()) return;
  DontDestroyOnLoad(gameObject());
  AD_UNIT_ID = Settings().appOpenAndroid;
  AD_UNIT_ID_IOS = Settings().appOpenIos;
}

void AppOpenAdsManager::Init() {
  try {
    // The callback may arrive after this object is gone, so it holds a Ref and checks it instead
    // of capturing this.
    Ref<AppOpenAdsManager> self(this);
    AppOpenAds::Get().InitializeAppOpen([self](bool ok, const std::string& error) {
      AppOpenAdsManager* m = self.get();
      if (!m) return;
      if (!ok) {
        Log::Error("Lỗi Init AppOpenAdsManager:" + error);
        return;
      }
      Log::Info("AOA_Initialize()");
      m->LoadAd();
    });
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi Init AppOpenAdsManager:") + e.what());
  }
}

void AppOpenAdsManager::LoadAd() {
  // Makes repeated calls harmless: the show coroutine, the retry timer and the close handlers can
  // all ask, yet only one request runs at a time and a loaded ad is not replaced.
  if (IsAdAvailable() || isLoading) return;
  try {
    isLoading = true;
    Log::Info("AOA_LoadAd()");
    GameManager* gm = GameManager::instanceOrNull();
    const std::string& unit = gm && gm->isIOS ? AD_UNIT_ID_IOS : AD_UNIT_ID;
    Ref<AppOpenAdsManager> self(this);
    AppOpenAds::Get().LoadAppOpen(
        unit, ScreenOrientation::Portrait, [self](std::shared_ptr<AppOpenAd> loaded, const AdError* error) {
          AppOpenAdsManager* m = self.get();
          if (!m) return;
          // Must be cleared before the retry below is scheduled, because LoadAd returns at once
          // while it is set.
          m->isLoading = false;
          if (error || !loaded) {
            Log::Info(Format("Failed to load the ad. (reason: {0})", {error ? error->ToString() : "no ad"}));
            // Each failed attempt schedules the next one a second later, with no limit on the
            // number of tries.
            Timer::Schedule(m, kRetryLoadSeconds, [self] {
              if (AppOpenAdsManager* again = self.get()) again->LoadAd();
            });
            return;
          }
          m->ad = std::move(loaded);
          Log::Info("AOA_ Load AOA thanh cong");
        });
  } catch (const std::exception& e) {
    // A throw means the callback may never come to clear the flag, and leaving it set would block
    // every later load.
    isLoading = false;
    Log::Error(std::string("Lỗi LoadAOA:") + e.what());
  }
}

void AppOpenAdsManager::ShowAOA() {
  Log::Info("AOA_ShowAOA()");
  if (RemoveAll() || RemoveAppOpen()) return;
  // Only one sequence may wait for an ad; a second one left running would attempt its own show
  // when the ad arrives.
  if (showSequence_) StopCoroutine(showSequence_);
  showSequence_ = StartCoroutine(ie_ShowAOA());
}

Coroutine AppOpenAdsManager::ie_ShowAOA() {
  Log::Info("AOA_ie_ShowAOA()");
  LoadAd();
  dropAOA = false;
  // There is no time limit here. With no fill the coroutine keeps waiting until an ad loads, a new
  // ShowAOA replaces it or DropShowAOA stops it.
  co_await WaitUntil([this] { return IsAdAvailable(); });
  Log::Info(std::string("AOA_dropAOA") + TF(dropAOA) + "Chuẩn bị gọi ShowAdIfAvailable()");
  if (!dropAOA) ShowAdIfAvailable();
}

// Cancels a show that is still waiting for its ad. The loaded ad, or the load in progress, is left
// alone and serves the next ShowAOA, which also resets dropAOA.
void AppOpenAdsManager::DropShowAOA() {
  if (showSequence_) StopCoroutine(showSequence_);
  showSequence_ = {};
  dropAOA = true;
}

void AppOpenAdsManager::ShowAdIfAvailable() {
  try {
    Log::Info("AOA_ ShowAdIfAvailable()");
    Log::Info(std::string("AOA_Thoi gian_") + TF(!IsAdAvailable()) + "_" + TF(RemoveAll()) + "_" + TF(RemoveAppOpen()) +
              "_" + TF(isShowingAd) + "_" + TF(OtherAdShowing()));
    // The removal switches are read again because they may have been flipped while the coroutine
    // waited for the ad.
    if (!IsAdAvailable() || RemoveAll() || RemoveAppOpen() || isShowingAd || OtherAdShowing()) {
      Log::Info("AOA_RemoveAll Ads hoặc đang show ads khác");
      return;
    }
    // With switchAppsTime at 100, a show at 129 is refused and one at 130 goes ahead. An unset
    // time means no cap, so the first show of a run is not held back by it.
    if (switchAppsTime && Now() - *switchAppsTime < kCappingSeconds) {
      Log::Info("AOA_Loi thoi gian capping");
      return;
    }
    Ref<AppOpenAdsManager> self(this);
    // Turns a member function into an event callback that does nothing once the manager is gone.
    // The generic parameters let one helper serve handlers with and without arguments.
    auto call = [self](auto fn) {
      return [self, fn](auto&&... a) {
        if (AppOpenAdsManager* m = self.get()) (m->*fn)(a...);
      };
    };
    ad->events.onPresented = call(&AppOpenAdsManager::HandlePresented);
    ad->events.onDismissed = call(&AppOpenAdsManager::HandleDismissed);
    ad->events.onFailedToPresent = call(&AppOpenAdsManager::HandleFailedToPresent);
    ad->events.onImpression = call(&AppOpenAdsManager::HandleImpression);
    ad->events.onPaid = call(&AppOpenAdsManager::HandlePaid);
    Log::Info("AOA_ ShowAdIfAvailable() thanh cong");
    // The development run never shows one, like the authoring tool.
    if (MaxManager::isAuthoringTool || Device::isDevelopment) {
      Log::Info("AOA_Ko show trong Editor");
      return;
    }
    // Marks the gap between asking for the show and the ad appearing. HandlePresented ends it, as
    // do the close and failure handlers and a resume that asks for no show.
    isStartWaittingAd = true;
    // Stamped before Show, so an ad that fails to present still starts the 30 s cap;
    // HandleFailedToPresent does not take it back.
    switchAppsTime = timeLastAOAShow = Now();
    std::shared_ptr<AppOpenAd> shown = ad;  // a handler may drop `ad` while it shows
    shown->Show();
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi ShowAdIfAvailable:") + e.what());
  }
}

void AppOpenAdsManager::HandlePresented() {
  isStartWaittingAd = false;
  Log::Info("Displayed app open ad");
  isShowingAd = true;
}

void AppOpenAdsManager::HandleDismissed() {
  Log::Info("Closed app open ad");
  // The ad must be dropped before LoadAd below, which returns at once while one is still held.
  ad = nullptr;
  isShowingAd = false;
  isStartWaittingAd = false;
  // Moves the start of the cap from the moment the ad was shown to the moment it closed, so a long
  // ad does not use up the 30 s.
  switchAppsTime = Now();
  LoadAd();
}

void AppOpenAdsManager::HandleFailedToPresent(const AdError& error) {
  Log::Info(Format("Failed to present the ad (reason: {0})", {error.ToString()}));
  isShowingAd = false;
  isStartWaittingAd = false;
  ad = nullptr;
  LoadAd();
}

void AppOpenAdsManager::HandleImpression() { Log::Info("Recorded ad impression"); }

void AppOpenAdsManager::HandlePaid(const AdValue& value) {
  Log::Info(Format("Received paid event. (currency: {0}, value: {1}",
                   {value.currencyCode, std::to_string(value.valueMicros)}));
}

void AppOpenAdsManager::OnApplicationPause(bool paused) {
  try {
    if (paused) {
      Log::Info("AOA_Back ra ngoài");
      // This stamp serves twice on return: as the start of the time away, and as the start of the
      // cap in ShowAdIfAvailable.
      switchAppsTime = Now();
      return;
    }
    PluginManager* plugins = PluginManager::instanceOrNull();
    if (!plugins || !plugins->isFirstOpen_Done) return;
    // A resume with no earlier stamp counts as no time away.
    const double t = switchAppsTime ? Now() - *switchAppsTime : 0;
    const bool noOtherAd = !OtherAdShowing();
    Log::Info("AOA_Khi vào lại game_" + std::string(TF(noOtherAd)) + "_" + TF(plugins->AOA_SwitchApps) + "_" +
              Seconds(t));
    // Passing this test only asks for a show. With a threshold of 10 s and 20 s away, ShowAOA
    // runs, but an ad already loaded is still refused by the 30 s cap measured from the same
    // pause.
    if (noOtherAd && plugins->AOA_SwitchApps && t >= double(plugins->AOA_SwitchApps_Seconds)) {
      Log::Info("AOA_Đủ điều kiện show SwitchApps");
      ShowAOA();
      return;
    }
    // Reached when another ad was marked as showing, the switch is off or the absence was too
    // short. Clearing the marks keeps a stale showingAds from refusing later app-open shows.
    if (MaxManager* mm = MaxManager::instanceOrNull()) {
      mm->showingAds = false;
      mm->isStartWaitting_Inter = false;
      mm->isStartWaitting_Reward = false;
    }
    isStartWaittingAd = false;
    Log::Info("AOA_Vừa xem Ads xong");
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi OnApplicationPause_AOA:") + e.what());
  }
}

}  // namespace cf
