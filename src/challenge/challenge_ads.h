// The advertisements the challenge asks for, in one place: a rewarded ad
// whose grant runs `onFinish` once (nothing on failure: the offer stays),
// the in-battle interstitial and the banner / medium-rectangle switches.
#pragma once

#include <functional>
#include <string>

namespace cf {

void ChallengeRewardedAd(const std::string& scene, const std::string& button, std::function<void()> onFinish,
                         std::function<void()> onFail = {});
void ChallengeInterstitial();
void ChallengeShowBanner();
void ChallengeShowMrec();
void ChallengeHideMrec();

}  // namespace cf
