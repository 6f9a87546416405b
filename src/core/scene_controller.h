// SceneController: one per scene. It owns the scene's screen layers (forms,
// popups, the input blocker), the black fade, the currency counters and the
// popup host.
//
// Input blocker: a timed block keeps the blocker on for at least the asked
// seconds, counted down in 0.5 s steps of real time; every call starts its
// own countdown and all of them subtract from one shared remainder, so two
// short blocks in a row end after one step. A held block keeps it on past
// any countdown until released; a release during a timed block leaves the
// blocker to the countdown.
//
// Popup host: each kind is created once per scene from its template in the
// GameManager, centred on the popup layer, raised above the other popups,
// and opened; later calls reuse the same object. The counters are switched
// over or under the popup layer per kind. A kind whose template is not
// registered logs an error and shows nothing.
#pragma once

#include <functional>

#include "combat/soldier_types.h"
#include "core/singleton.h"
#include "platform/coroutine.h"
#include "platform/scene.h"

namespace cf {

class Canvas;
class CanvasGroup;
class Image;
class Text;
class FormLoading;
class FormMain;
class FormBase;
class PopupBase;
class Gold;
class Brick;
class FlyRewardSpawner;
struct Statue;

class SceneController : public Singleton<SceneController> {
 public:
  // Layer order of the scene's canvases.
  static constexpr int kFormLayer = 0;
  static constexpr int kCounterUnder = 5;
  static constexpr int kPopupLayer = 10;
  static constexpr int kCounterOver = 15;
  static constexpr int kBlockLayer = 20;
  static constexpr int kFadeLayer = 30;
  static constexpr float kBlockStep = 0.5f;

  Ref<CanvasGroup> canvasGroup;
  bool isStartGame = false;
  bool isBlockControl = false;
  bool isCollection = false;
  Ref<Canvas> canvasForm, canvasPopup, canvasBlock;
  Ref<CanvasGroup> cgForm, cgPopup, cgBlock;
  Ref<FormLoading> formLoading;
  Ref<FormMain> formMain;
  Ref<FormBase> formCollection;
  Ref<Component> levelManager;
  Ref<Gold> gold;
  Ref<Transform> goldTransform;
  Ref<Text> txt_UIMoney;
  Ref<FlyRewardSpawner> rewardSpawner;
  Ref<Brick> brick;
  Ref<Transform> bricksTransform;
  Ref<Text> txt_UIBrick;
  Ref<FlyRewardSpawner> brickSpawner;
  bool isBlockInput = false;
  float timeBlock = 0;
  Ref<GameObject> obj_BlockInput;
  Ref<Image> img_Black;
  float time_FadeIn = 0.5f;
  float time_FadeOut = 0.5f;
  Ref<GameObject> obj_WaittingAds, obj_RewardAdsNotAvailable;
  Ref<GameObject> goldImg, goldAmount, goldIcon;

  Ref<PopupBase> current_popupExample, current_popupAllCharacter, current_popupNewCharacter, current_popupLuckySpin,
      current_popupEndLevel, current_popupLuckyBox, current_popupSetting, current_popupLose, current_popupExtraCoin,
      current_popupNoInternet, current_popupLevelRise, current_popupRateGame, current_popupCheat,
      current_popupOfflineEarning, current_popupDailyChallenge, current_popupDailyMission,
      current_popupRewardCollection, current_popupClaimBrick;

  void Awake() override;
  void Start() override;

  void FadeOut(std::function<void()> action);
  void BlockInput(float second);
  void BlockInput(bool isBlock);
  void ShowCurrency();
  void HideCurrency();
  void Btn_hideUI();

  // The popup host. Each returns the popup shown, or nullptr when none was.
  PopupBase* ShowPopupExample();
  PopupBase* ShowPopupAllCharacter();
  PopupBase* ShowPopupNewCharacter(SoldierType type, int id);
  PopupBase* ShowPopupLuckySpin();
  PopupBase* ShowPopupEndLevel(bool isVictory);
  PopupBase* ShowPopupLuckyBox();
  PopupBase* ShowPopupSetting();
  PopupBase* ShowPopupLose();
  PopupBase* ShowPopupExtraCoin();
  PopupBase* ShowPopupNoInternet();
  PopupBase* ShowPopupLevelRise();
  PopupBase* ShowPopupRateGame();
  PopupBase* ShowPopupCheat();
  PopupBase* ShowPopupOfflineEarning();
  PopupBase* ShowPopupDailyChallenge();
  PopupBase* ShowPopupDailyMission();
  PopupBase* ShowPopupRewardCollection(const Statue* currentStatue);
  PopupBase* ShowPopupClaimBrick(int id);

  // The topmost popup that is showing (the driver's `popup=` and `print scene`).
  PopupBase* TopmostShowingPopup() const;
  // Whether the gold / brick counter is raised over the popup layer.
  bool goldOver() const;
  bool brickOver() const;

 private:
  enum class Layer { Unchanged, Over, Under };
  PopupBase* Host(Ref<PopupBase>& slot, const TemplateRef& tpl, const char* op, Layer goldLayer, Layer brickLayer,
                  const std::function<void(PopupBase&)>& beforeTop = {},
                  const std::function<void(PopupBase&)>& beforeShow = {},
                  const std::function<void(PopupBase&)>& afterShow = {});
  void SetCounterLayer(Canvas* counter, Layer l);
  Coroutine IEBlockCountdown();
};

}  // namespace cf
