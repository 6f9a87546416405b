// Saturating arithmetic for the save record's counters and rewards. Stored
// values come from a text a player's device may have damaged; reading
// clamps them into sensible ranges, and the steps that grow them saturate
// at the 32-bit limits instead of wrapping, so no stored value can make the
// game's arithmetic overflow or pay a negative amount.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cf {

inline int32_t Saturate32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// counter += step, stopping at the 32-bit limits.
inline int32_t& SatAdd(int32_t& counter, int64_t step) {
  counter = Saturate32(int64_t(counter) + step);
  return counter;
}

// A float amount (a reward times a multiplier) as a whole number of coins:
// truncated toward zero, clamped to 0..INT32_MAX; NaN pays nothing.
inline int32_t CoinsFrom(double amount) {
  if (!(amount > 0)) return 0;
  if (amount >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return int32_t(amount);
}

}  // namespace cf
