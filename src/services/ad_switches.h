// The game-wide advertisement suppression switches (isRemoveInterAds …
// isRemoveAllAds): all off by default, flipped by the debug panel. They are
// GameManager's fields; Current() reads them there, and falls back on the
// set held here only where no GameManager exists (tests of the ad manager
// on its own). That set belongs to the current World, so a fresh World has
// every switch off again.
#pragma once

#include "platform/world.h"

namespace cf {

struct AdSwitches {
  bool isRemoveInterAds = false;
  bool isRemoveBannerAds = false;
  bool isRemoveRewardAds = false;
  bool isRemoveAppOpenAds = false;
  bool isRemoveAllAds = false;

  // The fallback set (no GameManager), this World's.
  static AdSwitches& Get() { return World::Current().Context<AdSwitches>(); }
  // The switches in force: GameManager's when it exists.
  static AdSwitches Current();
};

}  // namespace cf
