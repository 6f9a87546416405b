// The screens that close a level: the end-of-level reward with its
// multiplier bar, the road-loss popup, and the level-rise milestones.
//
// The bar's indicator sweeps in real time (the game may be paused under the
// popup) and a reader samples it every 0.02 s, so the multiplier a claim pays
// is the one the player saw when pressing. A result is counted once: wins and
// battle losses in PopupEndLevel::Show, road losses in PopupLose::Show, skips
// in the skip button's ad callback. After the gold flight a player holding
// three keys goes to the lucky box instead of the next level.
#pragma once

#include <array>
#include <vector>

#include "core/popup_base.h"
#include "platform/coroutine.h"
#include "platform/tween.h"

namespace cf {

class Text;
class Image;
class RectTransform;
class ScrollRect;
class FlyRewardSpawner;
struct GameSave;

class PopupEndLevel : public PopupBase {
 public:
  static constexpr const char* REVIVE = "Revive";
  static constexpr const char* MULTIREWARD_ENDGAME = "MultiReward_Endgame";
  static constexpr const char* POPUP_ENDLEVEL = "PopupEndLevel";
  static constexpr const char* MULTI_GOLD = "MultiGold";
  static constexpr const char* CLAIM_ENDGAME = "Claim_Endgame";
  static constexpr const char* POPUP_LOSE = "PopupLose";
  static constexpr const char* BTN_SKIP_LEVEL = "BtnSkipLevel";
  static constexpr float kNoThanksDelay = 3.0f;
  static constexpr float kReadStep = 0.02f;
  static constexpr int kFlyCoins = 8;

  int goldEarned = 0;
  float damagePercent = 0;
  float indicatorSpeed = 0.8f;
  Ref<GameObject> victoryTitleObj, loseTitleObj;
  Ref<Image> earnGoldBG;
  Ref<GameObject> noThanksButtonObj;
  Ref<Transform> indicatorTransform;
  Ref<RectTransform> bonusBarRectTransform;
  Ref<Text> goldEarnedTMP, goldInClaimButton, goldInLoseLevel;
  Ref<FlyRewardSpawner> rewardSpawner;
  std::array<Ref<GameObject>, 5> obj_Light;
  Ref<GameObject> victory_btn, lose_btn;
  // The gold stars of a won level, popping into their slots one by one.
  std::array<Ref<Transform>, 3> stars;
  bool isVictory = false;
  float bonus = 2;
  TweenHandle indicatorTween;

  // Shows the victory or the defeat face; the banner gives way to the MREC.
  void Open(bool victory);
  void Show() override;
  void Close() override;
  void ClaimButton();
  void NoThanksButton();
  void Btn_SkipLevel();

  // The multiplier and light of indicator position x on a bar of width w.
  static float BonusAt(float x, float w, int* light = nullptr);
  void ReadBar();
  void TurnOnLight(int index);
  void FlyRewardAndChangeScene();
  // Pops the stars in (a win) or leaves their slots empty (a loss).
  void PopStars();
  float barWidth() const;

 private:
  Coroutine IEUpdateMultiReward();
  CoroutineHandle reader_;
};

class PopupLose : public PopupBase {
 public:
  void Show() override;
  void Btn_TryAgain();
  void Btn_SkipLevel();
};

// Shared by the end-of-level screens and the lucky box.
GameSave* MetaSave();
void SkipLevelCounters(GameSave& s);
// Eight coins from `spawner` into the gold counter; `done` when it has counted up.
void FlyCoinsToGold(FlyRewardSpawner* spawner, std::function<void()> done);
void LoadMainScene();

}  // namespace cf
