#include "core/scene_controller.h"

#include "core/data_manager.h"
#include "core/day_time.h"
#include "core/game_manager.h"
#include "core/popup_base.h"
#include "core/service_seams.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "presentation/currency_counter.h"

namespace cf {

void SceneController::Awake() {
  if (!SingletonAwake()) return;
  if (Image* black = img_Black.get()) {
    black->gameObject()->SetActive(true);
    black->color.a = 1.0f;
    Ref<GameObject> go(black->gameObject());
    DOFade(static_cast<Graphic*>(black), 0.0f, time_FadeIn).SetEase(Ease::Linear).OnComplete([go] {
      if (go) go->SetActive(false);
    });
  }
}

void SceneController::Start() {
  GameManager* gm = GameManager::instanceOrNull();
  if (gm && gm->currentScene == Scene::Main && gm->isHideUI) {
    if (cgForm) cgForm->alpha = 0;
    if (cgBlock) cgBlock->alpha = 0;
  }
}

void SceneController::FadeOut(std::function<void()> action) {
  Image* black = img_Black.get();
  if (!black) {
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

void SceneController::SetCounterLayer(Canvas* counter, Layer l) {
  if (!counter || l == Layer::Unchanged) return;
  counter->overrideSorting = true;
  counter->sortingOrder = l == Layer::Over ? kCounterOver : kCounterUnder;
}

bool SceneController::goldOver() const {
  Gold* g = gold.get();
  return g && g->canvas && g->canvas->sortingOrder > kPopupLayer;
}
bool SceneController::brickOver() const {
  Brick* b = brick.get();
  return b && b->canvas && b->canvas->sortingOrder > kPopupLayer;
}

PopupBase* SceneController::Host(Ref<PopupBase>& slot, const TemplateRef& tpl, const char* op, Layer goldLayer,
                                 Layer brickLayer, const std::function<void(PopupBase&)>& beforeTop,
                                 const std::function<void(PopupBase&)>& beforeShow,
                                 const std::function<void(PopupBase&)>& afterShow) {
  if (!slot) {
    Canvas* layer = canvasPopup.get();
    if (!layer) {
      Log::Error(std::string("Lỗi ") + op + ": this scene has no popup layer");
      return nullptr;
    }
    if (!Templates::Has(tpl.name)) {
      Log::Error(std::string("Lỗi ") + op + ": popup template '" + tpl.name + "' is not registered in this build");
      return nullptr;
    }
    GameObject* go = Templates::Instantiate(tpl, layer->transform());
    PopupBase* p = go ? go->GetComponent<PopupBase>() : nullptr;
    if (!p) {
      Log::Error(std::string("Lỗi ") + op + ": template '" + tpl.name + "' has no popup on it");
      if (go) Destroy(go);
      return nullptr;
    }
    if (RectTransform* rt = go->GetComponent<RectTransform>()) rt->anchoredPosition = {0, 0};
    slot = p;
  }
  PopupBase* p = slot.get();
  if (beforeTop) beforeTop(*p);
  p->transform()->SetAsLastSibling();
  SetCounterLayer(gold ? gold->canvas.get() : nullptr, goldLayer);
  SetCounterLayer(brick ? brick->canvas.get() : nullptr, brickLayer);
  if (beforeShow) beforeShow(*p);
  p->Show();
  if (afterShow) afterShow(*p);
  return p;
}

namespace {
const TemplateRef& Tpl(TemplateRef GameManager::*field) {
  static const TemplateRef kNone;
  GameManager* gm = GameManager::instanceOrNull();
  if (!gm) {
    Log::Error("Lỗi null  'GameManager' ");
    return kNone;
  }
  return gm->*field;
}
void BannerOffMrecOn(PopupBase&) {
  ServiceSeams::HideBanner();
  ServiceSeams::ShowMRECsAds();
}
}  // namespace

PopupBase* SceneController::ShowPopupExample() {
  return Host(current_popupExample, Tpl(&GameManager::popupExample), "ShowPopupExample", Layer::Unchanged,
              Layer::Unchanged);
}
PopupBase* SceneController::ShowPopupAllCharacter() {
  return Host(current_popupAllCharacter, Tpl(&GameManager::popupAllCharacter), "ShowPopupAllCharacter", Layer::Over,
              Layer::Over);
}
PopupBase* SceneController::ShowPopupNewCharacter(SoldierType type, int id) {
  return Host(current_popupNewCharacter, Tpl(&GameManager::popupNewCharacter), "ShowPopupNewCharacter", Layer::Over,
              Layer::Over, {}, [type, id](PopupBase& p) { p.Init(type, id); });
}
PopupBase* SceneController::ShowPopupLuckySpin() {
  return Host(current_popupLuckySpin, Tpl(&GameManager::popupLuckySpin), "ShowPopupLuckySpin", Layer::Under,
              Layer::Under);
}
PopupBase* SceneController::ShowPopupEndLevel(bool isVictory) {
  return Host(
      current_popupEndLevel, Tpl(&GameManager::popupEndLevel), "ShowPopupEndLevel", Layer::Under, Layer::Under,
      [isVictory](PopupBase& p) { p.SetVictory(isVictory); }, {}, BannerOffMrecOn);
}
PopupBase* SceneController::ShowPopupLuckyBox() {
  return Host(current_popupLuckyBox, Tpl(&GameManager::popupLuckyBox), "ShowPopupLuckyBox", Layer::Under, Layer::Under,
              {}, {}, BannerOffMrecOn);
}
PopupBase* SceneController::ShowPopupSetting() {
  return Host(current_popupSetting, Tpl(&GameManager::popupSetting), "ShowPopupSetting", Layer::Over, Layer::Over);
}
PopupBase* SceneController::ShowPopupLose() {
  return Host(current_popupLose, Tpl(&GameManager::popupLose), "ShowPopupLose", Layer::Over, Layer::Over);
}
PopupBase* SceneController::ShowPopupExtraCoin() {
  return Host(current_popupExtraCoin, Tpl(&GameManager::popupExtraCoin), "ShowPopupExtraCoin", Layer::Under,
              Layer::Under);
}
PopupBase* SceneController::ShowPopupNoInternet() {
  return Host(current_popupNoInternet, Tpl(&GameManager::popupNoInternet), "ShowPopupNoInternet", Layer::Over,
              Layer::Over);
}
PopupBase* SceneController::ShowPopupLevelRise() {
  return Host(current_popupLevelRise, Tpl(&GameManager::popupLevelRise), "ShowPopupLevelRise", Layer::Under,
              Layer::Over);
}
PopupBase* SceneController::ShowPopupRateGame() {
  return Host(current_popupRateGame, Tpl(&GameManager::popupRateGame), "ShowPopupRateGame", Layer::Over, Layer::Over);
}
PopupBase* SceneController::ShowPopupCheat() {
  return Host(current_popupCheat, Tpl(&GameManager::popupCheat), "ShowPopupCheat", Layer::Over, Layer::Over);
}
PopupBase* SceneController::ShowPopupOfflineEarning() {
  DataManager* dm = DataManager::ins();
  if (!dm) return nullptr;
  GameSave& s = *dm->gameSave;
  int h = HourNumber();
  if (s.totalSession < 2 || h - s.timeLastOfflineEarningShow <= 0 || !s.offLine) return nullptr;
  s.offLine = false;
  s.timeLastOfflineEarningShow = h;
  return Host(current_popupOfflineEarning, Tpl(&GameManager::popupOfflineEarning), "ShowPopupOfflineEarning",
              Layer::Over, Layer::Over);
}
PopupBase* SceneController::ShowPopupDailyChallenge() {
  return Host(current_popupDailyChallenge, Tpl(&GameManager::popupDailyChallenge), "ShowPopupDailyChallenge",
              Layer::Over, Layer::Over);
}
PopupBase* SceneController::ShowPopupDailyMission() {
  return Host(current_popupDailyMission, Tpl(&GameManager::popupDailyMission), "ShowPopupDailyMission", Layer::Over,
              Layer::Under);
}
PopupBase* SceneController::ShowPopupRewardCollection(const Statue* currentStatue) {
  return Host(current_popupRewardCollection, Tpl(&GameManager::popupRewardCollection), "ShowPopupRewardCollection",
              Layer::Unchanged, Layer::Unchanged, {}, {},
              [currentStatue](PopupBase& p) { p.ShowReward(currentStatue); });
}
PopupBase* SceneController::ShowPopupClaimBrick(int id) {
  return Host(current_popupClaimBrick, Tpl(&GameManager::popupClaimBrick), "ShowPopupClaimBrick", Layer::Unchanged,
              Layer::Unchanged, {}, [id](PopupBase& p) { p.SetId(id); });
}

PopupBase* SceneController::TopmostShowingPopup() const {
  Canvas* layer = canvasPopup.get();
  if (!layer) return nullptr;
  const auto& ch = layer->transform()->children();
  for (auto it = ch.rbegin(); it != ch.rend(); ++it) {
    PopupBase* p = (*it)->gameObject()->GetComponent<PopupBase>();
    if (p && p->isShowing && p->gameObject()->activeInHierarchy()) return p;
  }
  return nullptr;
}

}  // namespace cf
