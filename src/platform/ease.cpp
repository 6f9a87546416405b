/*
 * Turns normalised time into an eased factor and converts easing names to and from the enum.
 * Evaluate settles both ends first, so its switch only sees t strictly between 0 and 1. Most
 * in-out curves go through InOut, which folds both halves of the time range onto one in-curve.
 * EaseName and EaseFromName share a single table laid out in enum order.
 */
#include "platform/ease.h"

#include <cmath>

#include "platform/math.h"

namespace cf {
namespace {

// Indexed by int(Ease), so the order must match the enum. An enum value added without a name here
// would leave a null pointer for EaseFromName to compare with.
constexpr const char* kNames[kEaseCount] = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
};

float OutBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// In-out built from the in-half: the second half mirrors the first.
template <class F>
float InOut(float t, F in) {
  // With x * x and t = 0.75, in(0.5) is 0.25 and the result is 1 - 0.125 = 0.875. Both halves
  // reach 0.5 at the middle as long as in(1) is 1.
  return t < 0.5f ? in(2 * t) * 0.5f : 1.0f - in(2 - 2 * t) * 0.5f;
}

}  // namespace

float Evaluate(Ease ease, float t, float s) {
  // The two early returns make the ends exact. InExpo by itself would start from 2^-10, about
  // 0.001, instead of 0.
  if (!(t > 0.0f)) return 0.0f;  // also catches NaN
  if (t >= 1.0f) return 1.0f;
  constexpr float kElasticC4 = 2.0f * kPi / 3.0f;
  constexpr float kElasticC5 = 2.0f * kPi / 4.5f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      return InOut(t, [](float x) { return x * x; });
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
      return InOut(t, [](float x) { return x * x * x; });
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart:
      return InOut(t, [](float x) { return x * x * x * x; });
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      return 1.0f - std::pow(1.0f - t, 5.0f);
    case Ease::InOutQuint:
      return InOut(t, [](float x) { return x * x * x * x * x; });
    case Ease::InExpo:
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return InOut(t, [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10.0f * x - 10.0f); });
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return InOut(t, [](float x) { return 1.0f - std::sqrt(std::max(0.0f, 1.0f - x * x)); });
    case Ease::InBack:
      // Negative while t < s / (s + 1). With s = 1.70158 and t = 0.5 it gives 0.338 - 0.425, about
      // -0.088.
      return (s + 1.0f) * t * t * t - s * t * t;
    case Ease::OutBack: {
      float u = t - 1.0f;
      return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      float s2 = s * 1.525f;
      return InOut(t, [s2](float x) { return (s2 + 1.0f) * x * x * x - s2 * x * x; });
    }
    case Ease::InElastic:
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElasticC4);
    case Ease::OutElastic:
      return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * kElasticC4) + 1.0f;
    case Ease::InOutElastic:
      // At t = 0.5 the sine's argument is -pi/2, so both branches give 0.5 and the curve has no
      // jump there.
      return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticC5)) * 0.5f
                      : std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticC5) * 0.5f + 1.0f;
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return InOut(t, [](float x) { return 1.0f - OutBounce(1.0f - x); });
  }
  // Reached only by a value outside the enum, which then behaves as Linear, the name EaseName
  // gives it.
  return t;
}

const char* EaseName(Ease ease) {
  int i = int(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "Linear";
}

std::optional<Ease> EaseFromName(std::string_view name) {
  // The match is exact and case-sensitive: "outback" finds nothing.
  for (int i = 0; i < kEaseCount; ++i)
    if (name == kNames[i]) return Ease(i);
  return std::nullopt;
}

}  // namespace cf
