#include "challenge/register_challenge.h"

#include "challenge/challenge_scene.h"
#include "challenge/popup_daily_challenge.h"
#include "challenge/popup_level_up_challenge.h"
#include "core/game_registry.h"

namespace cf {

void RegisterChallenge(GameRegistry& r) {
  r.Scene(Scene::NewChallenge, BuildNewChallengeScene);
  r.Popup<PopupDailyChallenge>("PopupDailyChallenge", BuildPopupDailyChallenge, CounterLayer::Over, CounterLayer::Over);
  // The battle's own popups leave the counters where the battle has them.
  r.Popup<Popup_levelUpChallenge>("Popup_levelUpChallenge", BuildPopup_levelUpChallenge);
  r.Popup<Popup_SettingChallenge>("Popup_SettingChallenge", BuildPopup_SettingChallenge);
}

}  // namespace cf
