/*
 * Forwards the challenge's advertisement requests to the game's ad service and keeps no state of
 * its own; the rewarded callbacks are moved into the call, so the service owns them from then on.
 */
#include "challenge/challenge_ads.h"

#include "core/ad_service.h"
#include "core/game_context.h"

namespace cf {

void ChallengeRewardedAd(const std::string& scene, const std::string& button, std::function<void()> onFinish,
                         std::function<void()> onFail) {
  Game().ads().ShowRewardedAd(scene, button, std::move(onFinish), std::move(onFail));
}
void ChallengeInterstitial() { Game().ads().ShowInterstitial("challenge", {}, false); }
void ChallengeShowBanner() { Game().ads().ShowBanner(); }
void ChallengeShowMrec() { Game().ads().ShowMRECsAds(); }
void ChallengeHideMrec() { Game().ads().HideMRECsAds(); }

}  // namespace cf
