// Seams for the managers this layer calls but does not own: the sound
// manager (music tracks and effects), the advertisement manager (banner,
// medium rectangle, rewarded ads), the board controller's merge switch, the
// runner, the arena, the buy handlers and the mission events.
// They are built on their own branches; until they land, every call comes
// here, is logged ("Seam SoundObject.PlaySound ClickButton") and recorded so
// tests can read what the HUD asked for. When the real managers land, these
// bodies forward to them and the call sites stay as they are.
//
// A rewarded ad cannot be shown through the seam, so ShowRewardedAd reports
// failure at once unless rewardedAdAvailable says it was watched: callers
// must already cope with an ad that never comes.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace cf {

class ServiceSeams {
 public:
  // Sound manager.
  static void PlaySound(std::string_view effect);
  static void PlayMusic(std::string_view track);
  static void ReloadMusic();
  static bool IsVoicePlaying();
  static void PauseVoice();
  // Seconds of an effect's clip (the win sequence waits for Victory).
  static float ClipLength(std::string_view effect);
  static const std::string& currentTrack();

  // Advertisement manager.
  static void ReloadBanner();
  static void ShowBanner();
  static void HideBanner();
  static void ShowMRECsAds();
  static void HideMRECsAds();
  static void ShowRewardedAd(const std::string& scene, const std::string& buttonName, std::function<void()> onFinish,
                             std::function<void()> onFail);
  static void ShowInterstitial(std::string_view placement);
  // Without an advertisement manager in the run (unit tests): whether the
  // rewarded ads are watched to the end; off by default, so an ad fails.
  static bool rewardedAdAvailable;

  // Any other call into a manager of another branch (Player.StartRun,
  // Arena.StartBattle, MissionEvents.OnEventMission 1 5, Btn_BuyMelee …).
  static void Pending(std::string_view call);

  // Board controller: no dragging on the arena while a popup is open.
  static bool isBlockMergeControl;

  // What was called, oldest first ("PlayMusic Run2"); bounded.
  static const std::deque<std::string>& calls();
  static bool Called(std::string_view call);
  static void Reset();
  static constexpr std::size_t kCallLimit = 256;
};

}  // namespace cf
