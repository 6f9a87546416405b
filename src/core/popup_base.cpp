/*
 * Opens and closes a popup by scaling its table panel, and sets or clears the board's merge block.
 * The flags change at once, without waiting for the animation.
 */
#include "core/popup_base.h"

#include "core/game_context.h"
#include "core/game_events.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace cf {

void PopupBase::Show() {
  gameObject()->SetActive(true);
  if (Transform* t = tableTransform.get()) {
    KillTweens(t->gameObject());
    t->SetLocalScale({0, 0, 0});
    DOScale(t, 1.0f, kOpenSeconds).SetEase(Ease::OutBack).SetRealtime();
  }
  isShowing = true;
  GameContext& g = Game();
  if (!g.inChallenge() && !g.inCollection()) g.isBlockMergeControl = true;
}

void PopupBase::Close() {
  if (Transform* t = tableTransform.get()) {
    KillTweens(t->gameObject());
    // The callback runs after the tween, so it holds a Ref and checks it in case the popup was
    // destroyed meanwhile.
    Ref<GameObject> self(gameObject());
    DOScale(t, 0.0f, kCloseSeconds).SetEase(Ease::Linear).SetRealtime().OnComplete([self] {
      if (self) self->SetActive(false);
    });
  } else {
    gameObject()->SetActive(false);
  }
  isShowing = false;
  if (!Game().inCollection()) Game().isBlockMergeControl = false;
  Publish(SoundCue{SoundEffect::ClickButton});
}

}  // namespace cf
