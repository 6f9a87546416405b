#include "challenge/challenge_ads.h"

#include "core/service_seams.h"

namespace cf {

void ChallengeRewardedAd(const std::string& scene, const std::string& button, std::function<void()> onFinish,
                         std::function<void()> onFail) {
  ServiceSeams::ShowRewardedAd(scene, button, std::move(onFinish), std::move(onFail));
}
void ChallengeInterstitial() { ServiceSeams::ShowInterstitial("challenge"); }
void ChallengeShowBanner() { ServiceSeams::ShowBanner(); }
void ChallengeShowMrec() { ServiceSeams::ShowMRECsAds(); }
void ChallengeHideMrec() { ServiceSeams::HideMRECsAds(); }

}  // namespace cf
