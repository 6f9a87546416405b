#include "combat/health_bar.h"

#include <algorithm>

#include "platform/render_scene.h"

namespace cf {

void HealthBar::ChangeValue(float delta) {
  value += delta;
  if (value >= maxValue && value > 0) value = maxValue;
  if (WorldBar* bar = view.get()) bar->fill = maxValue > 0 ? std::clamp(value / maxValue, 0.0f, 1.0f) : 0.0f;
  if (!main) return;
  Vec3 s = main->localScale();
  // A bar whose maximum is 0 (a template without health) is drawn empty rather than divided by 0.
  s.x = maxValue > 0 ? maxScaleX * value / maxValue : 0.0f;
  main->SetLocalScale(s);
}

}  // namespace cf
