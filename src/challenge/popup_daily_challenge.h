// PopupDailyChallenge: the way into the challenge from the main scene. It
// rations the mode: locked below level 7, two free plays a day, two more
// each bought with a rewarded advertisement, then a countdown to local
// midnight. A new day resets the count when the popup refreshes. A play
// bought by advertisement is counted when the button is pressed, whether or
// not the advertisement then pays.
#pragma once

#include "core/popup_base.h"
#include "platform/coroutine.h"

namespace cf {

class Text;

class PopupDailyChallenge : public PopupBase {
 public:
  static constexpr int kUnlockLevel = 7;
  static constexpr int kFreePlays = 2;
  static constexpr int kAdPlays = 2;

  Ref<GameObject> obj_lock, obj_iconAds, obj_freeBtn, obj_adsBtn, obj_reset;
  Ref<Text> txt_adsDailyMission, txt_countTime, txt_freeChanceLeft;
  int hour = 0, minute = 0, second = 0, total = 0;

  void Open();
  void UpdateStatusChallenge();
  void Btn_GoToChallengeLevel();
  void Btn_GoToChallengeLevel_ads();
  void Btn_Close() { Close(); }

  // "hh:mm:ss" of a number of seconds.
  static std::string Clock(int seconds);

 private:
  Coroutine demGio();
  CoroutineHandle countdown_;
};

// The popup's look (its template, registered for the popup host).
GameObject* BuildPopupDailyChallenge(Transform* parent);

}  // namespace cf
