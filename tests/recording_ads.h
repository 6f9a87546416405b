// An advertisement service for tests of single screens: it shows nothing,
// records every request ("ShowRewardedAd PopupEndLevel MultiGold",
// "ShowInterstitial Revive", "HideBanner") and grants a rewarded ad only
// when `grant` is set, failing it otherwise.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/ad_service.h"
#include "core/game_context.h"

namespace cf::test {

class RecordingAds final : public AdService {
 public:
  bool grant = false;
  std::vector<std::string> calls;

  // Makes this the current world's advertisement service.
  void Install() { Game().SetAds(this); }
  bool Called(std::string_view call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  void Clear() { calls.clear(); }

  bool ShowRewardedAd(const std::string& scene, const std::string& button, Callback onFinish,
                      Callback onFail) override {
    calls.push_back("ShowRewardedAd " + scene + " " + button);
    if (grant) {
      if (onFinish) onFinish();
    } else if (onFail) {
      onFail();
    }
    return grant;
  }
  bool ShowInterstitial(const std::string& placement, Callback onFinish, bool) override {
    calls.push_back(placement.empty() ? std::string("ShowInterstitial") : "ShowInterstitial " + placement);
    if (onFinish) onFinish();
    return true;
  }
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void HideBanner() override { calls.push_back("HideBanner"); }
  void ReloadBanner() override { calls.push_back("ReloadBanner"); }
  void ShowMRECsAds() override { calls.push_back("ShowMRECsAds"); }
  void HideMRECsAds() override { calls.push_back("HideMRECsAds"); }
};

}  // namespace cf::test
