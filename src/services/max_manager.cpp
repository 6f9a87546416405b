/*
 * Loads, shows and retries interstitial and rewarded ads, switches the banner and MREC views, and
 * passes paid impressions to FirebaseManager. Awake copies keys and unit ids from the settings,
 * Init starts the mediation client, and the client's initialized callback registers handlers per
 * format and requests the first ads. From then on a show call stores the game's callback, the
 * client answers through the handlers, and the hidden or display-failed handler requests the next
 * ad and calls the game back. The waiting, success and showingAds flags are shared between show
 * calls and handlers. Client exceptions are caught, and a show that throws still calls the game
 * back.
 */
#include "services/max_manager.h"

#include <algorithm>
#include <exception>

#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/game_manager.h"
#include "core/game_settings.h"
#include "core/saturating.h"
#include "core/scene_controller.h"
#include "core/timer.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/world.h"
#include "services/ad_notices.h"
#include "services/ad_switches.h"
#include "services/appsflyer_event_register.h"
#include "services/firebase_manager.h"

namespace cf {
namespace {

const char* TF(bool b) { return b ? "True" : "False"; }

// Null when no FirebaseManager exists. Every use below tests for that, so ads keep working and
// only the reports are dropped.
FirebaseManager* Fb() { return FirebaseManager::instanceOrNull(); }

// Without a record the displayed handlers report a watched count of 0.
GameSave* Record() {
  DataManager* dm = DataManager::instanceOrNull();
  return dm ? dm->gameSave.get() : nullptr;
}

// Taken anew for each check, so a switch changed during play counts from the next check on.
AdSwitches Sw() { return AdSwitches::Current(); }

AdMediationClient& Client() { return Ads::Get(); }

}  // namespace

// The GameManager's flags take precedence; the stored switches of Get() serve only while there is
// no GameManager. The values are matched by position, and as all five are bools a changed order
// would compile and silently swap switches.
AdSwitches AdSwitches::Current() {
  GameManager* gm = GameManager::instanceOrNull();
  if (!gm) return Get();
  return {gm->isRemoveInterAds, gm->isRemoveBannerAds, gm->isRemoveRewardAds, gm->isRemoveAppOpenAds,
          gm->isRemoveAllAds};
}

// Doubles from 1 s up to a ceiling of 16 s; the clamp also keeps the shift in range. The
// load-failed handlers raise their counter before asking, so the waits are 2, 4, 8, 16 and then 16
// s each time.
float MaxManager::RetryDelay(int attempt) { return float(1 << std::clamp(attempt, 0, 4)); }

// Calls a stored callback at most once. The slot is emptied before the call because the callback
// may start another show, which stores a new callback in the same slot; clearing it afterwards
// would lose that one. The explicit null is needed since a moved-from function has no guaranteed
// state.
void MaxManager::Run(Callback& slot) {
  if (!slot) return;
  Callback f = std::move(slot);
  slot = nullptr;
  f();
}

void MaxManager::OnDestroy() { Game().ClearAds(this); }

void MaxManager::Awake() {
  if (!SingletonAwake()) return;
  Game().SetAds(this);
  DontDestroyOnLoad(gameObject());
  // Init reads MaxSdkKey, so it must run after this copy.
  const GameSettings& s = Settings();
  IS_REMOVE_ADS = s.IS_REMOVE_ADS;
  isIOS = s.isIOS;
  MaxSdkKey = s.sdkKey;
  InterstitialAdUnitId = s.android.interstitial;
  RewardedAdUnitId = s.android.rewarded;
  BannerAdUnitId = s.android.banner;
  InterstitialAdUnitId_IOS = s.ios.interstitial;
  RewardedAdUnitId_IOS = s.ios.rewarded;
  BannerAdUnitId_IOS = s.ios.banner;
  mrecAdUnitId = s.mrec;
}

// ----- start-up ------------------------------------------------------------------

void MaxManager::Init() {
  try {
    AdMediationClient& c = Client();
    // The callback, user id and key have to be in place before Initialize, which may otherwise
    // finish with nobody listening. The user id is the attribution install id, so both services
    // name the same installation.
    c.SetOnInitialized([this] { OnSdkInitialized(); });
    c.SetUserId(Attribution::Get().installId());
    c.SetSdkKey(MaxSdkKey);
    c.Initialize();
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi Init MaxManager:") + e.what());
  }
}

void MaxManager::OnSdkInitialized() {
  Log::Info("MAX SDK Initialized");
  // This switch governs the MREC view as well. Rewarded ads are set up regardless, because
  // isRemoveRewardAds is checked only when a show is requested; isRemoveAllAds is likewise left to
  // the show methods.
  if (!Sw().isRemoveInterAds) {
    InitializeInterstitialAds();
    InitializeMRecAds();
  }
  InitializeRewardedAds();
  if (!Sw().isRemoveBannerAds) InitializeBannerAds();
}

// ----- interstitial ----------------------------------------------------------------

void MaxManager::InitializeInterstitialAds() {
  try {
    AdCallbacks cb;
    cb.onLoaded = [this](const std::string&, const AdInfo&) {
      // A successful load resets the back-off, so a later failure starts again at 2 s.
      interstitialRetryAttempt = 0;
      Log::Info("Interstitial loaded");
      if (auto* f = Fb()) f->ads_inter_load();
      AppsflyerEventRegister::af_inters_api_called();
    };
    cb.onLoadFailed = [this](const std::string&, const AdError& e) {
      ++interstitialRetryAttempt;
      // The retry goes through LoadInterstitial, which checks network and readiness again at that
      // time.
      Timer::Schedule(this, RetryDelay(interstitialRetryAttempt), [this] { LoadInterstitial(); });
      Log::Info("Interstitial failed to load with error code: " + e.ToString());
      if (auto* f = Fb()) f->ads_inter_load_fail("Load Fail: " + e.ToString());
    };
    cb.onDisplayFailed = [this](const std::string&, const AdError& e, const AdInfo&) {
      isStartWaitting_Inter = false;
      // The result flag is set before the callback below runs, so the game can read it from inside
      // the callback.
      isInterLastSuccess = false;
      interstitialRetryAttempt = 0;
      LoadInterstitial();
      // The interstitial has a single callback for success and failure: the game has to carry on
      // whether or not the ad appeared.
      if (OnInter_Finish) OnInter_Finish();
      Log::Info("Interstitial failed to display with error code: " + e.ToString());
      if (auto* f = Fb()) f->ads_inter_fail("Display Fail: " + e.ToString());
    };
    cb.onDisplayed = [this](const std::string&, const AdInfo&) {
      isStartWaitting_Inter = false;
      interstitialRetryAttempt = 0;
      isInterLastSuccess = true;
      // Works out the count including this ad for the report only; the record is not written here.
      // With 4 watched so far it reports 5.
      int amount = 0;
      if (GameSave* s = Record()) amount = SatAdd(s->amountInterWatched, 1);
      Log::Info("Interstitial Displayed");
      if (auto* f = Fb()) f->ads_inter_displayed();
      AppsflyerEventRegister::af_inters_displayed(amount);
    };
    cb.onClicked = [this](const std::string&, const AdInfo&) {
      isStartWaitting_Inter = false;
      interstitialRetryAttempt = 0;
      isInterLastSuccess = true;
    };
    cb.onHidden = [this](const std::string&, const AdInfo&) {
      // showingAds stays set: the app-open manager clears it when the app resumes.
      isStartWaitting_Inter = false;
      isInterLastSuccess = true;
      interstitialRetryAttempt = 0;
      // The next ad is requested before the game is called back, so loading is already under way
      // when play continues.
      LoadInterstitial();
      if (OnInter_Finish) OnInter_Finish();
      Log::Info("Interstitial dismissed");
    };
    cb.onRevenuePaid = [this](const std::string&, const AdInfo& info) {
      Log::Info("Interstitial revenue paid");
      ReportRevenue(info, "interstitial");
    };
    // Handlers go in before the first load, so its answer cannot be missed.
    Client().SetCallbacks(AdFormat::Interstitial, std::move(cb));
    interReady_ = true;
    LoadInterstitial();
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi InitializeInterstitialAds:") + e.what());
  }
}

// An exception counts as not ready, which sends ShowInterstitial down its ordinary no-ad branch.
bool MaxManager::IsLoadInterstitial() const {
  try {
    return Client().IsReady(AdFormat::Interstitial, interstitialUnit());
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi Inter: ") + e.what());
    return false;
  }
}

void MaxManager::LoadInterstitial() {
  try {
    isInterLoadStarted = true;
    // An ad that is already waiting is kept rather than requested again. Without network nothing
    // is requested; the next ShowInterstitial that finds no ad ready comes back here.
    if (Device::IsNetworkAvailable() && !IsLoadInterstitial())
      Client().Load(AdFormat::Interstitial, interstitialUnit());
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi LoadInterstitial:") + e.what());
  }
}

// OnFinish runs inside this call unless an ad really starts; in that case the hidden or
// display-failed handler calls it later. The result alone does not tell the two apart: true is
// also returned under IS_REMOVE_ADS, where OnFinish has already run.
bool MaxManager::ShowInterstitial(const std::string& /*placement*/, Callback OnFinish, bool isSkip) {
  if (IS_REMOVE_ADS) {
    if (OnFinish) OnFinish();
    return true;
  }
  try {
    Log::Info("Start Check ShowInter");
    isInterLastSuccess = false;
    isStartWaitting_Inter = true;
    // Written on every request, before the decision, so the line does not mean the ad was refused.
    // The four values are authoring tool, interstitials removed, all ads removed and skip.
    Log::Warning(std::string("Ko đủ ĐK show Inter") + TF(isAuthoringTool) + "_" + TF(Sw().isRemoveInterAds) + "_" +
                 TF(Sw().isRemoveAllAds) + "_" + TF(isSkip));
    // A deliberate skip counts as a success in isInterLastSuccess, though the method returns false
    // because no ad was started.
    if (isSkip || isAuthoringTool || Sw().isRemoveInterAds || Sw().isRemoveAllAds) {
      isStartWaitting_Inter = false;
      isInterLastSuccess = true;
      if (OnFinish) OnFinish();
      return false;
    }
    // Stored before the readiness check so that the no-ad branch, the catch block and the handlers
    // can all reach it.
    OnInter_Finish = std::move(OnFinish);
    if (auto* f = Fb()) f->ads_inter_click();
    if (!IsLoadInterstitial()) {
      isStartWaitting_Inter = false;
      isInterLastSuccess = false;
      // Asks for an ad for the next opportunity; this request does not wait for it.
      LoadInterstitial();
      if (OnInter_Finish) OnInter_Finish();
      return false;
    }
    AppsflyerEventRegister::af_inters_ad_eligible();
    // Set before Show so that it already holds if the client calls a handler from within Show.
    showingAds = true;
    if (auto* f = Fb()) f->ads_inter_start_show();
    Client().Show(AdFormat::Interstitial, interstitialUnit());
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi Inter: ") + e.what());
    isStartWaitting_Inter = false;
    isInterLastSuccess = false;
    if (OnInter_Finish) OnInter_Finish();
    return false;
  }
}

// ----- rewarded ----------------------------------------------------------------------

void MaxManager::InitializeRewardedAds() {
  try {
    AdCallbacks cb;
    cb.onLoaded = [this](const std::string&, const AdInfo&) {
      Log::Info("Rewarded ad loaded");
      isVideoLoaded = true;
      rewardedRetryAttempt = 0;
      AppsflyerEventRegister::af_rewarded_api_called();
    };
    cb.onLoadFailed = [this](const std::string&, const AdError& e) {
      // isVideoLoaded is kept by the handlers and LoadRewardedAd; ShowRewardedAd asks the client
      // instead of relying on it.
      isVideoLoaded = false;
      ++rewardedRetryAttempt;
      Timer::Schedule(this, RetryDelay(rewardedRetryAttempt), [this] { LoadRewardedAd(); });
      Log::Info("Rewarded ad failed to load with error code: " + e.ToString());
    };
    cb.onDisplayFailed = [this](const std::string&, const AdError& e, const AdInfo&) {
      isStartWaitting_Reward = false;
      LoadRewardedAd();
      OnRewardAds_Finish = nullptr;  // this show is over: a late close must not grant it
      Run(OnRewardAds_Fail);
      showingAds = false;
      Log::Info("Rewarded ad failed to display with error code: " + e.ToString());
      if (auto* f = Fb()) f->Ads_Reward_Fail(_rewardPlacement, _reward, "Display Fail: " + e.ToString());
    };
    cb.onDisplayed = [this](const std::string&, const AdInfo&) {
      // Clears the mark at the start of each display, so a reward from an earlier ad cannot pay
      // for this one.
      recieveReward = false;
      isStartWaitting_Reward = false;
      int amount = 0;
      if (GameSave* s = Record()) amount = SatAdd(s->amountRewardWatched, 1);
      Log::Info("Rewarded ad displayed");
      if (auto* f = Fb()) f->Ads_Reward_Complete(_rewardPlacement, _reward);
      AppsflyerEventRegister::af_rewarded_displayed(amount);
    };
    cb.onRewardReceived = [this](const std::string&, const AdInfo&) {
      // Only marks the reward as earned. The game is called back when the ad closes, so the
      // callback does not run underneath the ad.
      recieveReward = true;
      Log::Info("Rewarded ad received reward");
      AppsflyerEventRegister::af_rewarded_ad_completed();
    };
    cb.onHidden = [this](const std::string&, const AdInfo&) {
      isStartWaitting_Reward = false;
      LoadRewardedAd();
      // Exactly one of the two callbacks runs: the other is dropped first. Reward received and
      // then closed runs Finish; closed without a reward runs Fail. Clearing the mark keeps a
      // repeated close from granting again.
      if (recieveReward) {
        recieveReward = false;
        OnRewardAds_Fail = nullptr;
        Run(OnRewardAds_Finish);
      } else {
        OnRewardAds_Finish = nullptr;
        Run(OnRewardAds_Fail);
      }
      // Cleared after the callback, so showingAds still reads true while the callback runs.
      showingAds = false;
      Log::Info("Rewarded ad dismissed");
    };
    cb.onClicked = [this](const std::string&, const AdInfo&) {
      isStartWaitting_Reward = false;
      Log::Info("Rewarded ad clicked");
    };
    cb.onRevenuePaid = [this](const std::string&, const AdInfo& info) {
      ReportRevenue(info, "video_reward");
      Log::Info("Rewarded ad revenue paid");
    };
    Client().SetCallbacks(AdFormat::Rewarded, std::move(cb));
    LoadRewardedAd();
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi InitializeRewardedAds:") + e.what());
  }
}

bool MaxManager::isRewardedVideoAvailable() const {
  try {
    return Client().IsReady(AdFormat::Rewarded, rewardedUnit());
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi VideoAds: ") + e.what());
    return false;
  }
}

void MaxManager::LoadRewardedAd() {
  try {
    isVideoLoaded = false;
    if (Device::IsNetworkAvailable() && !isRewardedVideoAvailable()) Client().Load(AdFormat::Rewarded, rewardedUnit());
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi LoadRewardedAd:") + e.what());
  }
}

void MaxManager::ShowNoAdsNotice() {
  // The scene controller's notice, else one built by BuildAdNotices; either hides itself after 2 s.
  GameObject* notice = nullptr;
  if (SceneController* sc = SceneController::instanceOrNull()) notice = sc->obj_RewardAdsNotAvailable.get();
  // The scene's notice may lack the component that hides it. The check keeps repeated calls from
  // adding a second one.
  if (notice && !notice->GetComponent<AdNotice>()) notice->AddComponent<AdNotice>();
  if (!notice) notice = RewardAdsNotAvailable();
  if (notice && !notice->activeSelf()) notice->SetActive(true);
}

// True means the reward was granted at once or an ad has started; false means OnFail has already
// run and the notice was requested. When an ad starts, the hidden or display-failed handler
// settles the callbacks later.
bool MaxManager::ShowRewardedAd(const std::string& scene, const std::string& button_name, Callback OnFinish,
                                Callback OnFail) {
  // Kept in members because the displayed and display-failed handlers report them long after this
  // call has returned.
  _rewardPlacement = scene;
  _reward = button_name;
  if (IS_REMOVE_ADS) {
    // With ads removed the player still gets the reward, just without watching anything; the
    // switches further down have the same effect.
    if (OnFinish) OnFinish();
    return true;
  }
  try {
    // Both callbacks are stored before anything that can throw, so the catch block can run OnFail.
    OnRewardAds_Finish = std::move(OnFinish);
    OnRewardAds_Fail = std::move(OnFail);
    isStartWaitting_Reward = true;
    recieveReward = false;
    if (auto* f = Fb()) f->Ads_Reward_Click(scene, button_name);
    if (isAuthoringTool || Sw().isRemoveRewardAds || Sw().isRemoveAllAds) {
      isStartWaitting_Reward = false;
      OnRewardAds_Fail = nullptr;
      Run(OnRewardAds_Finish);
      return true;
    }
    if (!isRewardedVideoAvailable()) {
      Log::Error("Lỗi chưa load đc Video Ads");
      isStartWaitting_Reward = false;
      showingAds = false;
      LoadRewardedAd();
      // The success callback is dropped before OnFail runs, so nothing left over from this request
      // can grant the reward later.
      OnRewardAds_Finish = nullptr;
      Run(OnRewardAds_Fail);
      ShowNoAdsNotice();
      return false;
    }
    AppsflyerEventRegister::af_rewarded_ad_eligible();
    showingAds = true;
    if (auto* f = Fb()) f->Ads_Reward_Show(scene, button_name);
    Client().Show(AdFormat::Rewarded, rewardedUnit());
    // Published after Show, so a Show that throws announces nothing.
    Publish(RewardedAdStarted{});
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi VideoAds: ") + e.what());
    isStartWaitting_Reward = false;
    showingAds = false;
    OnRewardAds_Finish = nullptr;
    Run(OnRewardAds_Fail);
    ShowNoAdsNotice();
    return false;
  }
}

// ----- banner and MREC ----------------------------------------------------------------

void MaxManager::InitializeBannerAds() {
  try {
    AdCallbacks cb;
    cb.onRevenuePaid = [this](const std::string&, const AdInfo& info) {
      Log::Info("Banner ad revenue paid");
      ReportRevenue(info, "Banner");
    };
    Client().SetCallbacks(AdFormat::Banner, std::move(cb));
    // Only creates the view; making it visible is left to ShowBanner.
    Client().CreateAdView(AdFormat::Banner, bannerUnit(), AdViewPosition::BottomCenter);
    Client().SetAdViewBackgroundColor(AdFormat::Banner, bannerUnit(), Color::Black());
    // Reached only when every client call above went through without an exception.
    bannerReady_ = true;
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi InitializeBannerAds:") + e.what());
  }
}

void MaxManager::InitializeMRecAds() {
  try {
    AdCallbacks cb;
    cb.onLoaded = [](const std::string&, const AdInfo&) {};
    cb.onLoadFailed = [](const std::string&, const AdError&) {};
    cb.onClicked = [](const std::string&, const AdInfo&) {
      if (auto* f = Fb()) f->ads_mrecs_click();
    };
    cb.onRevenuePaid = [this](const std::string&, const AdInfo& info) {
      Log::Info("Banner ad revenue paid");
      ReportRevenue(info, "Banner");
    };
    cb.onExpanded = [](const std::string&, const AdInfo&) {};
    cb.onCollapsed = [](const std::string&, const AdInfo&) {};
    Client().SetCallbacks(AdFormat::Mrec, std::move(cb));
    // One unit id serves both platforms here, since the settings have a single mrec entry instead
    // of an android and ios pair.
    Client().CreateAdView(AdFormat::Mrec, mrecAdUnitId, AdViewPosition::BottomCenter);
    mrecReady_ = true;
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi InitializeInterstitialAds:") + e.what());
  }
}

// Banner and MREC view share the bottom centre of the screen, so showing either hides the other.
// The isRemoveBannerAds switch is not read here; ReloadBanner applies it.
void MaxManager::ShowBanner() {
  if (IS_REMOVE_ADS || isAuthoringTool || Sw().isRemoveAllAds) return;
  try {
    Client().ShowAdView(AdFormat::Banner, bannerUnit());
    HideMRECsAds();
    isBannerShowing = true;
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi ShowBanner:") + e.what());
  }
}

// Under IS_REMOVE_ADS ShowBanner never shows anything, so there is nothing to hide.
void MaxManager::HideBanner() {
  if (IS_REMOVE_ADS) return;
  try {
    Client().HideAdView(AdFormat::Banner, bannerUnit());
    isBannerShowing = false;
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi HideBanner:") + e.what());
  }
}

// Brings the banner in line with the current switches and acts only on a difference: removed but
// showing hides it, allowed but hidden shows it. Call it after the switches change. ShowBanner may
// still decline, for example in the authoring tool.
void MaxManager::ReloadBanner() {
  if (Sw().isRemoveAllAds || Sw().isRemoveBannerAds) {
    if (isBannerShowing) HideBanner();
  } else if (!isBannerShowing) {
    ShowBanner();
  }
}

void MaxManager::ShowMRECsAds() {
  // The isShowMRECsAds test makes repeated calls harmless: the view is not shown again and
  // ads_mrecs_show is sent once per appearance.
  if (IS_REMOVE_ADS || isShowMRECsAds || Sw().isRemoveAllAds) return;
  try {
    Client().ShowAdView(AdFormat::Mrec, mrecAdUnitId);
    // HideBanner catches its own errors, so a failure there does not stop this view from being
    // marked as shown.
    HideBanner();
    isShowMRECsAds = true;
    if (auto* f = Fb()) f->ads_mrecs_show();
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi ShowMRCsAds:") + e.what());
    if (auto* f = Fb()) f->ads_mrecs_fail(e.what());
  }
}

// Does not bring the banner back; a caller that wants it has to call ShowBanner or ReloadBanner.
void MaxManager::HideMRECsAds() {
  if (IS_REMOVE_ADS || !isShowMRECsAds) return;
  try {
    Client().HideAdView(AdFormat::Mrec, mrecAdUnitId);
    isShowMRECsAds = false;
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi HideMRCsAds:") + e.what());
  }
}

// ----- revenue -------------------------------------------------------------------------

void MaxManager::ReportRevenue(const AdInfo& info, const char* format) {
  // Gathers what FirebaseManager needs about one paid impression. The country comes from the
  // client, since it is not taken from the ad info; without a FirebaseManager the impression is
  // not reported.
  ImpressionData d;
  d.CountryCode = Client().countryCode();
  d.NetworkName = info.networkName;
  d.AdUnitIdentifier = info.adUnitIdentifier;
  d.Placement = info.placement;
  d.Revenue = info.revenue;
  // The handlers' spellings, such as "interstitial" and "video_reward", reach analytics unchanged
  // as ad_format, so renaming one splits the reported figures.
  d.AdFormat = format;
  if (auto* f = Fb()) f->ADS_RevenuePain(d);
}

}  // namespace cf
