// One shared, seedable random generator for the whole game.
//
// Determinism matters more than quality here: the headless backend promises
// that the same seed, clock and input give the same run bit for bit, so the
// generator (xoshiro128**) and the mapping to ranges are our own code rather
// than the standard library's implementation-defined distributions.
//
// Range rules the game relies on:
//   Range(int a, int b)     uniform in [a, b); returns a when b <= a.
//   Range(float a, float b) uniform in [a, b] (either order).
//   RoundToInt(x)           nearest integer, halves to the even neighbour.
#pragma once

#include <cstdint>

namespace cf {

class Random {
 public:
  static void InitState(uint64_t seed);
  static int Range(int a, int b);
  static float Range(float a, float b);
  // Uniform in [0, 1].
  static float value();
  static uint32_t NextU32();
  static uint64_t seed();
};

// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
int RoundToInt(double x);

}  // namespace cf
