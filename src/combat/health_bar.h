// HealthBar: the bar over a fighting unit. Its width is value / maxValue of
// `maxScaleX` along x of `main`; a change never lifts it above the maximum.
// Each fighting unit turns its bar to the battle camera every frame; most
// frames neither the camera nor the unit turned, so the write would leave
// the bar as it is and is skipped (a bar has no collider: no one reads its
// transform's version).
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
  // Gives the bar the world rotation `world`, as Transform::SetRotation
  // does; skipped when its parent, the parent's rotation, `world` and the
  // bar's local rotation are all as they were after the last such write.
  void Face(Quat world);

 private:
  bool faced_ = false;
  const Transform* facedParent_ = nullptr;
  Quat facedWorld_, facedParentRotation_, facedLocal_;
};

}  // namespace cf
