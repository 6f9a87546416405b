// SnowBoosterManager: the snow storm that slows every enemy to half speed
// for a time. `slowDown_multi` is read by the spawner, the enemies' walk and
// their animation; without a manager in the scene it is 1.
#pragma once

#include "core/game_context.h"
#include "platform/object.h"

namespace cf {

class ParticleEmitter;

class SnowBoosterManager : public Component {
 public:
  static SnowBoosterManager* ins() { return ins_.get(); }
  static float SlowDown() { return ins_ ? ins_->slowDown_multi : 1.0f; }

  float slowDown_multi = 1;
  float timeSlowDown = 10;
  bool isActive = false;
  Ref<ParticleEmitter> fx_snow;

  void Awake() override { ins_ = this; }
  void ActiveSnow();

 private:
  static inline InstanceSlot<SnowBoosterManager> ins_;
};

}  // namespace cf
