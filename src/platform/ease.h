// Easing functions: the standard named set.
//
// An easing maps normalised time t in [0, 1] to an interpolation factor.
// Every named easing returns exactly 0 at t <= 0 and exactly 1 at t >= 1, so a
// tween lands on its end value bit for bit whatever the easing; Back and
// Elastic overshoot in between. Names are the ones designers write in content
// ("OutBack", "InOutQuad"); an unknown name is reported by EaseFromName and
// the caller picks the fallback, so a typo in a table never stops play.
#pragma once

#include <optional>
#include <string_view>

namespace cf {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr int kEaseCount = int(Ease::InOutBounce) + 1;
// Back easings overshoot by this much unless a tween sets its own.
inline constexpr float kDefaultOvershoot = 1.70158f;

// `overshoot` is read by the Back family only.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);

const char* EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace cf
