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
// The popup host (popups, popup_host.h) keeps the scene's popups by kind;
// reach it as Game().popups().
#pragma once

#include <functional>

#include "core/popup_host.h"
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
class Gold;
class Brick;
class FlyRewardSpawner;

class SceneController : public Singleton<SceneController> {
 public:
  // Layer order of the scene's canvases.
  static constexpr int kFormLayer = 0;
  static constexpr int kCounterUnder = PopupHost::kCounterUnder;
  static constexpr int kPopupLayer = 10;
  static constexpr int kCounterOver = PopupHost::kCounterOver;
  static constexpr int kBlockLayer = 20;
  static constexpr int kFadeLayer = 30;
  static constexpr float kBlockStep = 0.5f;

  Ref<CanvasGroup> canvasGroup;
  bool isStartGame = false;
  bool isBlockControl = false;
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

  PopupHost popups;

  void Awake() override;
  void Start() override;

  void FadeOut(std::function<void()> action);
  void BlockInput(float second);
  void BlockInput(bool isBlock);
  void ShowCurrency();
  void HideCurrency();
  void Btn_hideUI();

  // The topmost popup that is showing (the driver's `popup=` and `print scene`).
  PopupBase* TopmostShowingPopup() const { return popups.TopmostShowing(); }
  // Whether the gold / brick counter is raised over the popup layer.
  bool goldOver() const;
  bool brickOver() const;

 private:
  Coroutine IEBlockCountdown();
};

}  // namespace cf
