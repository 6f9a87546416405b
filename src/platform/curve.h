// AnimationCurve: an authored key-frame curve (cubic Hermite between keys).
//
// Designers shape jumps, count-up pulses and slides with these curves in
// content JSON; the tween engine uses one wherever an easing goes. A curve is
// a sorted list of keys (time, value, in/out tangent as value per time unit);
// between two keys it is the Hermite cubic of their values and tangents,
// outside the keys it holds the first / last value. Values are not clamped:
// a curve may overshoot or return to 0 at its end, which brings a tweened
// value back to its start.
//
// JSON forms (either one):
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, ...]}
//   [[0, 0, 0, 2], [1, 1, 0, 0]]            time, value[, inTangent, outTangent]
// A broken curve is reported with its path and reason and replaced by the
// linear 0 -> 1 curve, so the animation still plays and ends where it should.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys must be sorted by strictly increasing time (FromJson checks this).
  explicit AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}

  // Straight line from (t0, v0) to (t1, v1): tangents are its slope.
  static AnimationCurve Linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
  // Smooth 0 -> 1 with flat ends.
  static AnimationCurve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);

  // Value at `time`; an empty curve reads 0.
  float Evaluate(float time) const;
  // Value at the fraction t of the curve's key span (t = 0 the first key,
  // t = 1 the last) — how a tween reads a curve used as its easing.
  float EvaluateNormalized(float t) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // Parses one curve; on failure returns nullopt and sets `error` to
  // "<where>.<path>: <reason>".
  static std::optional<AnimationCurve> FromJson(const nlohmann::json& j, std::string_view where, std::string& error);
  // As FromJson, but logs the error and falls back to Linear().
  static AnimationCurve FromJsonOrLinear(const nlohmann::json& j, std::string_view where);
  nlohmann::json ToJson() const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace cf
