// FormMain: the overlay of the main scene. Before the run it shows the level
// label, the Start button with its drag hint, the meta buttons with their
// dots and the lucky spin's cooldown, the extra-coin offer and the first
// level's buying tutorial; at the arena it shows the battle group; on a win
// it plays the victory, the fireworks and opens the end-of-level popup.
//
// It refreshes itself every 0.1 s of real time for as long as it lives (the
// spin cooldown and the end of the merge tutorial), so those never depend on
// who changed the record. The buy buttons and their prices belong to the
// board's purchase component; this form only shows, hides and refreshes them.
//
// The extra-coin offer credits its gold at the press and then asks for a
// rewarded ad; when no ad can be shown, the input blocker held since the
// press is released and the counter shows the credited balance, so the
// screen never stays locked.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/form_base.h"
#include "platform/coroutine.h"
#include "platform/tween.h"

namespace cf {

class Text;
class Image;
class RectTransform;
class CanvasGroup;
class ParticleEmitter;

class FormMain : public FormBase {
 public:
  static constexpr float kRefreshSeconds = 0.1f;
  static constexpr float kReshowSeconds = 2.0f;
  static constexpr int kLevelRiseStep = 4;
  static constexpr int kExtraCoinIcons = 8;

  Ref<GameObject> obj_btnStart, obj_StartGame, obj_btnDailyChallenge, obj_Battle, obj_BtnLevelRise, obj_DotBtnLevelRise,
      obj_FightButton, obj_Spinable, obj_Cooldown, obj_BuyTutorial, obj_MergeTutorial;
  // The purchase component's buttons, shown and hidden from here.
  Ref<GameObject> obj_BuyMeleeButton, obj_BuyRangeButton;
  std::array<Ref<GameObject>, 3> obj_Keys, obj_EmptyKeys;
  Ref<Transform> collectedKeysTransform, spinImageTransform, handTransform, extraCoinTransform;
  std::shared_ptr<const AnimationCurve> showKeysCurve;
  Ref<RectTransform> handRTBuyTutorial, mergeTutorialRT, arrowRTMergeTutorial, handRTMergeTutorial;
  Ref<Image> arrowImageMergeTutorial;
  Ref<Text> txt_Level, txt_Time, txt_extraGold;
  std::vector<Ref<ParticleEmitter>> fireworks;
  float time_1stFW = 0.6f;
  float time_Popup = 1.6f;
  bool isExtraCoinOpened = false;
  bool isReshowing = false;
  int rewardExtraCoin = 0;
  TweenHandle levelRiseTweener;
  Ref<GameObject> obj_signCollection, obj_signDailymission, obj_btnCollection, obj_btnDailyMission;
  Ref<CanvasGroup> cg_btnDailyMission;

  void Show() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void UpdateUI();
  void ShowTutorial(Transform* from, Transform* to);
  void ShowTutorial(Vec3 from, Vec3 to);
  void CheckSignDailyMissionAndCollection();
  void UpdateLevelRiseAnimation();
  void CheckForExtraCoin();
  void EnterBattle();
  void CollectKey();
  void Win();
  // Hides every menu button whose popup or scene this build has not
  // registered (the rules of each button still decide when a present one shows).
  void HideAbsentFeatures();

  void Btn_Start();
  void Btn_Fight();
  void Btn_LevelRise();
  void Btn_LuckySpin();
  void Btn_Settings();
  void Btn_AllCharacter();
  void Btn_ExtraCoin();
  void Btn_TxtLevel_Cheat();
  void Btn_LevelChallenge();
  void Btn_DailyMission();
  void Btn_Collection();
  // Seams to the purchase component until it lands.
  void Btn_BuyMelee();
  void Btn_BuyRanger();

  // "{0:00}:{1:00}" of the minutes and seconds components of a remaining time.
  static std::string FormatCooldown(double remainingSeconds);

 private:
  Coroutine IEUpdate();
  Coroutine IEReshowExtraCoin();
  Coroutine IEWin();
  void SetExtraCoinReward();
  void FinishExtraCoin();
  int listener_ = 0;
};

}  // namespace cf
