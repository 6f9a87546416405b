// The two advertisement notices every scene's controller carries:
// obj_WaittingAds (an ad is being awaited) and obj_RewardAdsNotAvailable (no
// rewarded ad is ready). BuildAdNotices puts both, hidden, under a canvas
// the scene gives; each hides itself 2 s of real time after it was shown,
// so a notice never sticks, not even under a popup that stops game time.
//
// The ad manager finds the current scene's notice through
// RewardAdsNotAvailable() (the notice built last that still exists); a
// scene without one simply shows nothing.
#pragma once

#include "platform/object.h"

namespace cf {

class AdNotice : public Component {
 public:
  static constexpr float kShowSeconds = 2.0f;
  enum class Kind { WaittingAds, RewardAdsNotAvailable };
  Kind kind = Kind::RewardAdsNotAvailable;

  void OnEnable() override;

  // The current scene's notice of that kind; nullptr when the scene has none.
  static GameObject* Find(Kind kind);
};

struct AdNotices {
  GameObject* obj_WaittingAds = nullptr;
  GameObject* obj_RewardAdsNotAvailable = nullptr;
};

AdNotices BuildAdNotices(Transform* canvas);

inline GameObject* RewardAdsNotAvailable() { return AdNotice::Find(AdNotice::Kind::RewardAdsNotAvailable); }
inline GameObject* WaittingAds() { return AdNotice::Find(AdNotice::Kind::WaittingAds); }

}  // namespace cf
