// AdService: what the game asks of its advertisements, as one typed
// interface every feature calls through the game context (Game().ads()).
//
// MaxManager implements it and installs itself while it lives. Without one
// (a test of a single screen, a scene built on its own) the context answers
// with a stand-in that shows nothing: a rewarded ad fails at once, with a
// warning, so every caller's failure path is the one that runs.
//
// The rewarded contract: exactly one of onFinish / onFail runs, onFinish
// only when the reward was earned; the grant belongs in onFinish.
#pragma once

#include <functional>
#include <string>

namespace cf {

class AdService {
 public:
  using Callback = std::function<void()>;
  virtual ~AdService() = default;

  virtual bool ShowRewardedAd(const std::string& scene, const std::string& buttonName, Callback onFinish,
                              Callback onFail) = 0;
  // `isSkip` shows nothing and reports success (a placement switched off).
  virtual bool ShowInterstitial(const std::string& placement, Callback onFinish, bool isSkip) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void ReloadBanner() = 0;
  virtual void ShowMRECsAds() = 0;
  virtual void HideMRECsAds() = 0;
};

}  // namespace cf
