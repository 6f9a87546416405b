// AutoEnqueue_VFX: a wave-defence hit effect that hands itself back to
// VFX_ObjectPooling under its key a fixed time after each activation.
#pragma once

#include "platform/coroutine.h"

namespace cf {

class AutoEnqueue_VFX : public Component {
 public:
  int id = 0;
  float timeEnQueue = 2.0f;

  void OnEnable() override;
};

}  // namespace cf
