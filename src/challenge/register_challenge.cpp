#include "challenge/register_challenge.h"

#include "challenge/challenge_scene.h"
#include "challenge/popup_daily_challenge.h"
#include "core/game_registry.h"

namespace cf {

void RegisterChallenge(GameRegistry& r) {
  r.Scene(Scene::NewChallenge, BuildNewChallengeScene);
  r.Popup<PopupDailyChallenge>("PopupDailyChallenge", BuildPopupDailyChallenge, CounterLayer::Over, CounterLayer::Over);
}

}  // namespace cf
