// MaxManager: the game's single gateway to the advertisement mediation
// client (platform/ads.h). It starts the service, keeps one interstitial and
// one rewarded ad loaded (reloading after 2, 4, 8, 16, 16 … s of game time
// after consecutive load failures), shows them on request, and shows or
// hides the bottom banner and the bottom MREC, never both at once.
//
// The rewarded contract every caller relies on: ShowRewardedAd puts the
// whole grant in OnFinish, which runs once, when the ad is closed after it
// granted its reward; every other end (closed early, display failure, no ad
// loaded) runs OnFail instead, if given. The suppression switches
// (AdSwitches) and the build's IS_REMOVE_ADS grant at once without an ad.
//
// Every ad event goes to the analytics and attribution wrappers, every paid
// impression to FirebaseManager.ADS_RevenuePain. Calls into the service are
// wrapped: a failure logs a fixed "Lỗi …" prefix with the reason and the
// caller gets its failure path, never an exception.
#pragma once

#include <functional>
#include <string>

#include "core/ad_service.h"
#include "core/singleton.h"
#include "platform/ads.h"
#include "services/impression_data.h"

namespace cf {

class MaxManager : public Singleton<MaxManager>, public AdService {
 public:
  using Callback = std::function<void()>;

  // This game has no authoring tool: the branch for it stays off unless a harness sets it.
  static inline bool isAuthoringTool = false;

  bool IS_REMOVE_ADS = false;
  std::string MaxSdkKey;
  std::string InterstitialAdUnitId, RewardedAdUnitId, BannerAdUnitId, mrecAdUnitId;
  std::string InterstitialAdUnitId_IOS, RewardedAdUnitId_IOS, BannerAdUnitId_IOS;
  Callback OnRewardAds_Finish;
  Callback OnRewardAds_Fail;
  Callback OnInter_Finish;
  bool isBannerShowing = false;
  bool isVideoLoaded = false;
  bool recieveReward = false;
  bool showingAds = false;
  bool isStartWaitting_Inter = false;
  bool isStartWaitting_Reward = false;
  bool isInterLastSuccess = false;
  bool isIOS = false;
  bool isShowMRECsAds = false;
  int interstitialRetryAttempt = 0;
  int rewardedRetryAttempt = 0;
  std::string _rewardPlacement;
  std::string _reward;
  // LoadInterstitial was called at least once (status only).
  bool isInterLoadStarted = false;

  void Awake() override;
  void OnDestroy() override;

  void Init();
  // Announces RewardedAdStarted once the ad is on screen.
  bool ShowRewardedAd(const std::string& scene, const std::string& button_name, Callback OnFinish,
                      Callback OnFail = {}) override;
  bool isRewardedVideoAvailable() const;
  void LoadRewardedAd();
  bool ShowInterstitial(const std::string& placement, Callback OnFinish, bool isSkip) override;
  bool IsLoadInterstitial() const;
  void LoadInterstitial();
  void ShowBanner() override;
  void HideBanner() override;
  void ReloadBanner() override;
  void ShowMRECsAds() override;
  void HideMRECsAds() override;

  // The delay before the next load after `attempt` consecutive failures: 2^min(4, attempt) s.
  static float RetryDelay(int attempt);

  const std::string& interstitialUnit() const { return isIOS ? InterstitialAdUnitId_IOS : InterstitialAdUnitId; }
  const std::string& rewardedUnit() const { return isIOS ? RewardedAdUnitId_IOS : RewardedAdUnitId; }
  const std::string& bannerUnit() const { return isIOS ? BannerAdUnitId_IOS : BannerAdUnitId; }

 private:
  void OnSdkInitialized();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeBannerAds();
  void InitializeMRecAds();
  void ReportRevenue(const AdInfo& info, const char* format);
  void ShowNoAdsNotice();
  static void Run(Callback& slot);  // runs and forgets a stored callback

  bool interReady_ = false;  // interstitials were set up at initialisation
  bool bannerReady_ = false;
  bool mrecReady_ = false;
};

}  // namespace cf
