#include "combat/health_bar.h"

#include <algorithm>
#include <cstring>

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

namespace {
// Bit for bit: the local rotation is a function of the two inputs' bits
// (a -0 or a NaN is a different input).
bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; }
}  // namespace

void HealthBar::Face(Quat world) {
  Transform* t = transform();
  const Transform* parent = t->parent();
  const Quat parentRotation = parent ? parent->rotation() : Quat::Identity();
  if (faced_ && parent == facedParent_ && SameBits(world, facedWorld_) &&
      SameBits(parentRotation, facedParentRotation_) && SameBits(t->localRotation(), facedLocal_))
    return;
  t->SetRotation(world);
  faced_ = true;
  facedParent_ = parent;
  facedWorld_ = world;
  facedParentRotation_ = parentRotation;
  facedLocal_ = t->localRotation();
}

}  // namespace cf
