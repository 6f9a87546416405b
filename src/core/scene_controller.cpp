/*
 * Runs a scene's black fades, its input blocker and the visibility of its counters. Awake fades
 * the black image away to reveal the scene, and FadeOut brings it back before running an action.
 * The two BlockInput overloads share one blocker object through timeBlock and isBlockInput, and
 * each checks the other's claim before the blocker is hidden.
 */
#include "core/scene_controller.h"

#include "core/game_context.h"
#include "core/game_manager.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace cf {

void SceneController::Awake() {
  if (!SingletonAwake()) return;
  if (Image* black = img_Black.get()) {
    black->gameObject()->SetActive(true);
    black->color.a = 1.0f;
    // The callback holds a Ref to the object and tests it, since the object may be gone by the
    // time the fade ends.
    Ref<GameObject> go(black->gameObject());
    DOFade(static_cast<Graphic*>(black), 0.0f, time_FadeIn).SetEase(Ease::Linear).OnComplete([go] {
      if (go) go->SetActive(false);
    });
  }
}

void SceneController::Start() {
  GameManager* gm = GameManager::instanceOrNull();
  if (gm && Game().currentScene == Scene::Main && gm->isHideUI) {
    if (cgForm) cgForm->alpha = 0;
    if (cgBlock) cgBlock->alpha = 0;
  }
}

void SceneController::FadeOut(std::function<void()> action) {
  Image* black = img_Black.get();
  if (!black) {
    // With no black image the action still runs, at once, so the caller's next step isn't lost.
    if (action) action();
    return;
  }
  black->gameObject()->SetActive(true);
  black->color.a = 0.0f;
  DOFade(static_cast<Graphic*>(black), 1.0f, time_FadeOut).SetEase(Ease::Linear).SetRealtime().OnComplete([action] {
    if (action) action();
  });
}

void SceneController::BlockInput(float second) {
  if (GameObject* b = obj_BlockInput.get()) b->SetActive(true);
  // A shorter call doesn't cut a longer block: with 2 s left, asking for 1 s keeps 2.
  timeBlock = std::max(timeBlock, second);
  StartCoroutine(IEBlockCountdown());
}

Coroutine SceneController::IEBlockCountdown() {
  for (;;) {
    co_await WaitRealtime(kBlockStep);
    timeBlock -= kBlockStep;
    if (timeBlock <= 0) {
      timeBlock = 0;
      if (!isBlockInput)
        if (GameObject* b = obj_BlockInput.get()) b->SetActive(false);
      co_return;
    }
  }
}

void SceneController::BlockInput(bool isBlock) {
  isBlockInput = isBlock;
  if (timeBlock <= 0 || isBlock)
    if (GameObject* b = obj_BlockInput.get()) b->SetActive(isBlock);
}

void SceneController::ShowCurrency() {
  for (auto* r : {&goldImg, &goldAmount, &goldIcon})
    if (GameObject* go = r->get()) go->SetActive(true);
}

void SceneController::HideCurrency() {
  for (auto* r : {&goldImg, &goldAmount, &goldIcon})
    if (GameObject* go = r->get()) go->SetActive(false);
}

void SceneController::Btn_hideUI() {
  if (CanvasGroup* g = canvasGroup.get()) g->alpha = g->alpha < 0.5f ? 1.0f : 0.0f;
}

bool SceneController::goldOver() const {
  Canvas* c = popups.goldCounter.get();
  return c && c->sortingOrder > kPopupLayer;
}
bool SceneController::brickOver() const {
  Canvas* c = popups.brickCounter.get();
  return c && c->sortingOrder > kPopupLayer;
}

}  // namespace cf
