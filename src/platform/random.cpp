/*
 * Holds one process-wide generator state that every draw advances, so results depend on the seed
 * and on the exact order of calls. InitState expands a seed into the four state words, and the
 * range functions map NextU32 onto their intervals.
 */
#include "platform/random.h"

#include <cmath>

namespace cf {
namespace {
struct RngState {
  uint32_t s[4];
  uint64_t seed;
};

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

RngState MakeState(uint64_t seed) {
  RngState st{};
  st.seed = seed;
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  st.s[0] = uint32_t(a);
  st.s[1] = uint32_t(a >> 32);
  st.s[2] = uint32_t(b);
  st.s[3] = uint32_t(b >> 32);
  // An all-zero state would produce zeros forever.
  if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) st.s[0] = 1;
  return st;
}

RngState& State() {
  static RngState st = MakeState(12345);
  return st;
}

inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::InitState(uint64_t seed) { State() = MakeState(seed); }
uint64_t Random::seed() { return State().seed; }

uint32_t Random::NextU32() {
  uint32_t* s = State().s;
  uint32_t result = Rotl(s[1] * 5, 7) * 9;
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Widened first, because b - a can overflow an int.
  uint64_t span = uint64_t(int64_t(b) - int64_t(a));
  // Rejection sampling keeps the range exactly uniform.
  uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
  // For a span of 10 the limit is 4294967290, so the top six values are drawn again.
  uint64_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return int(int64_t(a) + int64_t(r % span));
}

float Random::value() {
  // 24 bits mapped onto [0, 1] inclusive of both ends.
  return float(NextU32() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float a, float b) { return a + (b - a) * value(); }

int RoundToInt(double x) {
  // Explicit rather than relying on the floating-point rounding mode.
  double f = std::floor(x);
  // Exact halves go to the even neighbour: -2.5 has floor -3, which is odd, so the result is -2.
  double diff = x - f;
  if (diff > 0.5) return int(f + 1);
  if (diff < 0.5) return int(f);
  return std::fmod(f, 2.0) == 0 ? int(f) : int(f + 1);
}

}  // namespace cf
