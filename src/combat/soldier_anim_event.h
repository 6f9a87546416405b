// SoldierAnimEvent: receives the attack animation's two named events —
// "OnAttack" at the hit moment and "OnAttackEnd" when the swing is over —
// and passes them to the unit, with optional extra callbacks for effects.
#pragma once

#include <functional>

#include "platform/animation.h"
#include "platform/object.h"

namespace cf {

class SoldierBase;

class SoldierAnimEvent : public Component, public AnimationEventReceiver {
 public:
  void Awake() override;
  Ref<SoldierBase> soldierBase;
  std::function<void()> onAttack, onAttackEnd;

  void OnAttack();
  void OnAttackEnd();
};

}  // namespace cf
