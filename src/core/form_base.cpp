/*
 * Runs the start-up loading bar as a tween and raises a flag on the GameManager when it ends; the
 * home form's buttons pass ad requests on or just log them.
 */
#include "core/form_base.h"

#include "core/ad_service.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/game_manager.h"
#include "platform/log.h"
#include "platform/ui_tween.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "presentation/sound_manager.h"

namespace cf {
namespace {
void MarkLoadingDone() {
  if (GameManager* gm = GameManager::ins()) gm->isFormLoading_ProccessDone = true;
}
}  // namespace

void FormLoading::Show() {
  if (Slider* s = sliderLoading.get()) s->SetValueWithoutNotify(0);
}

// Both ways out set the done flag, at once without a slider and otherwise when the tween
// completes, so whatever waits on it is not held up by a missing bar.
void FormLoading::StartProcess() {
  Slider* s = sliderLoading.get();
  if (!s) {
    // Without a bar the start-up must still go on.
    Log::Error("Lỗi FormLoading: no loading bar; loading counts as done");
    MarkLoadingDone();
    return;
  }
  TweenHandle h = DOValue(s, 1.0f, kBarSeconds);
  if (loadingEase)
    h.SetEase(loadingEase);
  else
    h.SetEase(Ease::Linear);
  h.OnComplete(MarkLoadingDone);
}

void FormHome::Btn_Reward() { Game().ads().ShowRewardedAd("", "", {}, {}); }
void FormHome::Btn_Inter() { Log::Info("FormHome: interstitial requested (ad manager not in this build)"); }
void FormHome::Btn_Banner() { Game().ads().ShowBanner(); }

}  // namespace cf
