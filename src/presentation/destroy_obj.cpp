/*
 * Picks one way of retiring on activation; the fade returns early, so lifeTime and isDisable count
 * only when there is no fade to run.
 */
#include "presentation/destroy_obj.h"

#include "core/timer.h"
#include "platform/ui_canvas.h"

namespace cf {

void DestroyObj::OnEnable() {
  if (isFadeOut && canvasGroup && twn_Fade) {
    canvasGroup->alpha = 1.0f;
    // Re-enabling in mid-fade would otherwise leave two tweens writing the same alpha.
    fade_.Kill();
    Ref<CanvasGroup> group = canvasGroup;
    fade_ = DOFloat(
                1.0f, twn_Fade->toAlpha, twn_Fade->duration,
                [group](float a) {
                  if (group) group->alpha = a;
                },
                gameObject())
                .SetDelay(twn_Fade->delay);
    return;
  }
  Ref<GameObject> self(gameObject());
  if (isDisable)
    Timer::Schedule(this, lifeTime, [self] {
      if (self) self->SetActive(false);
    });
  else
    Timer::Schedule(this, lifeTime, [self] {
      if (self) Destroy(self.get());
    });
}

void DestroyObj::DisableObj() { gameObject()->SetActive(false); }

}  // namespace cf
