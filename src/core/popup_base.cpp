#include "core/popup_base.h"

#include "core/game_manager.h"
#include "core/scene_controller.h"
#include "core/service_seams.h"
#include "platform/tween.h"

namespace cf {
namespace {
bool InCollection() {
  SceneController* sc = SceneController::instanceOrNull();
  return sc && sc->isCollection;
}
bool InChallenge() {
  GameManager* gm = GameManager::instanceOrNull();
  return gm && gm->currentScene == Scene::NewChallenge;
}
}  // namespace

void PopupBase::Show() {
  gameObject()->SetActive(true);
  if (Transform* t = tableTransform.get()) {
    KillTweens(t->gameObject());
    t->SetLocalScale({0, 0, 0});
    DOScale(t, 1.0f, kOpenSeconds).SetEase(Ease::OutBack).SetRealtime();
  }
  isShowing = true;
  if (!InChallenge() && !InCollection()) ServiceSeams::isBlockMergeControl = true;
}

void PopupBase::Close() {
  if (Transform* t = tableTransform.get()) {
    KillTweens(t->gameObject());
    Ref<GameObject> self(gameObject());
    DOScale(t, 0.0f, kCloseSeconds).SetEase(Ease::Linear).SetRealtime().OnComplete([self] {
      if (self) self->SetActive(false);
    });
  } else {
    gameObject()->SetActive(false);
  }
  isShowing = false;
  if (!InCollection()) ServiceSeams::isBlockMergeControl = false;
  ServiceSeams::PlaySound("ClickButton");
}

}  // namespace cf
