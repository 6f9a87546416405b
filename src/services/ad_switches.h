// The game-wide advertisement suppression switches (GameManager's
// isRemoveInterAds … isRemoveAllAds): all off by default, flipped by the
// debug panel. They live here, below the managers, so the ad manager and
// the app-open manager read one set whichever of them exists first;
// GameManager exposes these same values as its fields.
#pragma once

namespace cf {

struct AdSwitches {
  bool isRemoveInterAds = false;
  bool isRemoveBannerAds = false;
  bool isRemoveRewardAds = false;
  bool isRemoveAppOpenAds = false;
  bool isRemoveAllAds = false;

  static AdSwitches& Get() {
    static AdSwitches s;
    return s;
  }
  static void Reset() { Get() = AdSwitches{}; }
};

}  // namespace cf
