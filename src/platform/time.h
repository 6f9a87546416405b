// Game time and real time, as one frame of the World sees them.
//
// `unscaledDeltaTime` is the real frame time clamped to 1/3 s (a stall
// never turns into one giant step); `deltaTime` is that times `timeScale`,
// except inside FixedUpdate, where it reads the fixed step as in common
// engines. Game code reads time only through this class, which is what lets
// the headless backend promise identical runs.
#pragma once

#include <cstdint>

namespace cf {

struct TimeState {
  float timeScale = 1.0f;
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float smoothDeltaTime = 1.0f / 60.0f;
  double time = 0.0;              // game time since start
  double unscaledTime = 0.0;      // real time since start (realtimeSinceStartup)
  double fixedTime = 0.0;
  double fixedAccumulator = 0.0;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
  static constexpr int kMaxFixedStepsPerFrame = 8;

  static float deltaTime();
  static float unscaledDeltaTime();
  static float smoothDeltaTime();
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  static float timeScale();
  static void SetTimeScale(float s);
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup() { return unscaledTime(); }
  static double fixedTime();
  static uint64_t frameCount();
};

}  // namespace cf
