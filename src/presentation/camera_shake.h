// Screen shake: a short, fading wobble of the main camera for the blows that
// deserve one (a barrel going up, a top-level unit's strike, a strong unit
// falling). Look only: it moves the camera's drawn view (Camera::shakeOffset)
// and never its transform, so whoever steers the camera (the run's follow, a
// tween to the arena) and every ray through the screen keep the steady view.
// The wobble is a sum of sines of the clock, never a draw from the game's
// random stream. A component on the camera ticks while a shake lasts and
// switches itself off when it ends.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace cf {

class CameraShake : public Component {
 public:
  // Starts (or strengthens) a shake of `strength` world units fading over
  // `seconds`. A request within `minGap` seconds of the last accepted start
  // is refused unless harder than that last one (running or faded), so a
  // battle of strong armies does not shake at every swing. True if taken.
  bool Start(float seconds, float strength, float minGap);
  float strengthLeft() const;
  void Update() override;

 private:
  float left_ = 0, total_ = 0, strength_ = 0;
  double lastStart_ = -1e9;
};

// The main camera's shake (made on first use); false when refused or when
// there is no camera.
bool ShakeCamera(float seconds, float strength, float minGap = 0.0f);

}  // namespace cf
