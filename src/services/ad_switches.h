// The game-wide advertisement suppression switches (isRemoveInterAds …
// isRemoveAllAds): all off by default, flipped by the debug panel. They are
// GameManager's fields; Current() reads them there, and falls back on the
// set held here only where no GameManager exists (tests of the ad manager
// on its own).
#pragma once

namespace cf {

struct AdSwitches {
  bool isRemoveInterAds = false;
  bool isRemoveBannerAds = false;
  bool isRemoveRewardAds = false;
  bool isRemoveAppOpenAds = false;
  bool isRemoveAllAds = false;

  // The fallback set (no GameManager).
  static AdSwitches& Get() {
    static AdSwitches s;
    return s;
  }
  static void Reset() { Get() = AdSwitches{}; }
  // The switches in force: GameManager's when it exists.
  static AdSwitches Current();
};

}  // namespace cf
