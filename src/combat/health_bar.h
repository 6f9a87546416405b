// HealthBar: the bar over a fighting unit. Its width is value / maxValue of
// `maxScaleX` along x of `main`; a change never lifts it above the maximum.
#pragma once

#include "platform/object.h"

namespace cf {

class WorldBar;

class HealthBar : public Component {
 public:
  Ref<Transform> main;
  float maxScaleX = 1.0f;
  float maxValue = 1.0f;
  float value = 1.0f;
  Ref<WorldBar> view;  // what the renderer draws: its fill follows value / maxValue

  void ChangeValue(float delta);
};

}  // namespace cf
