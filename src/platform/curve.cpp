/*
 * Builds, reads and writes key-frame curves and evaluates them as cubic Hermite segments. JSON
 * passes through a strict parser that stops at the first bad key and names its path. The keys it
 * accepts have strictly increasing times, which the segment search in Evaluate relies on. The
 * normalized reading maps a fraction onto the key span and then goes through the same evaluation.
 */
#include "platform/curve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace cf {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times give slope 0 instead of a division by zero. With both tangents equal to the slope,
  // the cubic collapses to a line: from (0, 0) to (2, 4) the slope is 2, and time 0.5 reads 1.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // A time strictly between the first and last key passes these returns, so the search below lands
  // on neither the first key nor the end, and both neighbours exist.
  if (keys_.size() == 1 || time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // First key strictly after `time`; the segment starts one before it.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  float dt = k1.time - k0.time;
  // Sorted keys give a positive dt here; the constructor does not check order, so this keeps
  // unsorted ones from dividing by zero or running backwards.
  if (dt <= 0.0f) return k1.value;
  float s = (time - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Hermite weights for s in 0..1. Tangents are per time unit, so they are scaled by dt below.
  // With flat tangents, values 0 and 1 at s = 0.25 give h01 = 0.15625.
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

float AnimationCurve::EvaluateNormalized(float t) const {
  // An empty curve acts as linear easing here, whereas Evaluate would read 0 for it.
  if (keys_.empty()) return t;
  return Evaluate(startTime() + (endTime() - startTime()) * t);
}

namespace {

bool ReadNumber(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // The limit lies just under the largest float, so the narrowing below cannot produce infinity.
  if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
  out = float(d);
  return true;
}

}  // namespace

std::optional<AnimationCurve> AnimationCurve::FromJson(const nlohmann::json& j, std::string_view where,
                                                       std::string& error) {
  std::string base(where);
  const nlohmann::json* keys = &j;
  if (j.is_object()) {
    auto it = j.find("keys");
    if (it == j.end()) {
      error = base + ": needs a \"keys\" array";
      return std::nullopt;
    }
    keys = &*it;
    base += ".keys";
  }
  if (!keys->is_array()) {
    error = base + ": needs an array of key frames";
    return std::nullopt;
  }
  if (keys->empty()) {
    error = base + ": needs at least one key frame";
    return std::nullopt;
  }
  std::vector<Keyframe> out;
  out.reserve(keys->size());
  for (std::size_t i = 0; i < keys->size(); ++i) {
    const nlohmann::json& k = (*keys)[i];
    std::string at = base + "[" + std::to_string(i) + "]";
    Keyframe kf;
    if (k.is_array()) {
      // The two-number form leaves both tangents at 0; three numbers are rejected.
      if (k.size() != 2 && k.size() != 4) {
        error = at + ": needs [time, value] or [time, value, inTangent, outTangent]";
        return std::nullopt;
      }
      float* fields[4] = {&kf.time, &kf.value, &kf.inTangent, &kf.outTangent};
      for (std::size_t f = 0; f < k.size(); ++f)
        if (!ReadNumber(k[f], *fields[f])) {
          error = at + "[" + std::to_string(f) + "]: needs a finite number";
          return std::nullopt;
        }
    } else if (k.is_object()) {
      struct Field {
        const char* name;
        float* dst;
        bool required;
      } fields[] = {{"time", &kf.time, true},
                    {"value", &kf.value, true},
                    {"inTangent", &kf.inTangent, false},
                    {"outTangent", &kf.outTangent, false}};
      for (const Field& f : fields) {
        auto it = k.find(f.name);
        if (it == k.end()) {
          // A missing tangent keeps its default 0, but one that is present and not a number still
          // fails.
          if (!f.required) continue;
          error = at + "." + f.name + ": missing";
          return std::nullopt;
        }
        if (!ReadNumber(*it, *f.dst)) {
          error = at + "." + f.name + ": needs a finite number";
          return std::nullopt;
        }
      }
    } else {
      error = at + ": needs a key frame object or array";
      return std::nullopt;
    }
    // Compared after narrowing to float, so times that differ only as doubles, such as 1 and
    // 1.00000001, count as equal and are rejected.
    if (!out.empty() && !(kf.time > out.back().time)) {
      error = at + ".time: must be later than the previous key's time";
      return std::nullopt;
    }
    out.push_back(kf);
  }
  return AnimationCurve(std::move(out));
}

AnimationCurve AnimationCurve::FromJsonOrLinear(const nlohmann::json& j, std::string_view where) {
  std::string error;
  if (auto c = FromJson(j, where, error)) return *std::move(c);
  Log::Error(error + " (using a linear curve)");
  return Linear();
}

nlohmann::json AnimationCurve::ToJson() const {
  // Starts as an explicit array so that a curve without keys writes [] and not null.
  nlohmann::json keys = nlohmann::json::array();
  for (const Keyframe& k : keys_)
    keys.push_back({{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}});
  return {{"keys", keys}};
}

}  // namespace cf
