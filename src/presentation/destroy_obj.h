// DestroyObj: retires its object a while after each activation — fades a
// canvas group out (when it has one and a fade), else deactivates it, else
// destroys it.
#pragma once

#include <optional>

#include "platform/coroutine.h"
#include "platform/tween.h"

namespace cf {

class CanvasGroup;

// The authored fade: the group's alpha to `toAlpha` over `duration` after `delay`.
struct FadeAnimation {
  float delay = 0.0f;
  float duration = 0.5f;
  float toAlpha = 0.0f;
};

class DestroyObj : public Component {
 public:
  float lifeTime = 1.0f;
  bool isDisable = false;
  bool isFadeOut = false;
  Ref<CanvasGroup> canvasGroup;
  std::optional<FadeAnimation> twn_Fade;

  void OnEnable() override;
  // For authored animation events.
  void DisableObj();

 private:
  TweenHandle fade_;
};

}  // namespace cf
