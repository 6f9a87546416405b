// The lucky spin: a wheel of equally likely prize pieces, free once every
// ten minutes and at any time for a rewarded ad.
//
// The wheel's order of pieces, the gold factors, the number of whole turns
// and the spin's length are content (content/lucky_spin.json). Gold pieces
// are worth factor x bestReward, which grows with every soldier bought with
// gold; the two brick pieces give 5 and 10, the two card pieces 2 and 5 free
// purchases whose kind (melee or ranged) is drawn again at every spin.
//
// A spin draws its result first and then turns the wheel through whole turns
// onto it, so what the wheel shows is what is paid. Input stays blocked from
// the press until the prize is paid (or the card has appeared). The free
// spin's moment lives in DataManager and the save; a clock turned back never
// makes the wait longer than ten minutes.
#pragma once

#include <string>
#include <vector>

#include "core/content_report.h"
#include "core/popup_base.h"
#include "platform/coroutine.h"
#include "platform/tween.h"

namespace cf {

class Text;
class FlyRewardSpawner;

enum class spinRewardType : int { Gold = 0, MeleeCard = 1, RangeCard = 2, Brick = 3 };
const char* SpinRewardTypeName(spinRewardType t);

// The wheel as authored: piece kinds in wheel order (cards are written as
// MeleeCard and re-drawn at each spin), one factor per gold piece.
struct LuckySpinTable {
  std::vector<spinRewardType> pieces;
  std::vector<float> rewardPercents;
  int roundCount = 5;
  float duration = 4.0f;
  float time_RewardCardFadeOut = 1.0f;
};
LuckySpinTable LoadLuckySpin(const std::string& path, ContentReport& r);
const LuckySpinTable& LuckySpinData();

class Piece : public Component {
 public:
  Ref<Transform> myTransform;
  Ref<Text> amountTMP;
  spinRewardType rewardType = spinRewardType::Gold;

  int Amount() const { return amount; }
  void SetAmount(int value);

 private:
  int amount = 0;
};

class PopupLuckySpin : public PopupBase {
 public:
  static constexpr int kCooldownSeconds = 600;
  static constexpr float kRefreshSeconds = 0.1f;
  static constexpr int kFlyIcons = 8;
  static constexpr const char* kAdScene = "PopupLuckySpin";
  static constexpr const char* kAdButton = "SpinAds";

  int bestReward = 0;
  Ref<GameObject> obj_CardReward, obj_CardMelee, obj_CardRange, obj_BrickReward;
  float time_RewardCardFadeOut = 1.0f;
  Ref<Text> cardRewardAmountTMP, spinCooldownTMP;
  Ref<GameObject> spinButtonEnableObj, spinButtonDisableObj, spinButtonAdsObj;
  Ref<Transform> spinningCircleTransform;
  std::vector<Ref<Piece>> goldPieces, brickPieces, cardPieces, pieces;
  std::vector<float> rewardPercents;
  Ref<FlyRewardSpawner> rewardSpawner, brickRewardSpawner;
  int roundCount = 5;
  float duration = 4.0f;
  RotateMode rotateMode = RotateMode::Beyond360;
  bool isSpinEnable = false;

  void Show() override;
  void Close() override;
  void ButtonSpin();
  void ButtonSpinAds();
  void DrawPieces();
  void UpdateUI();
  void StartSpinning();

  // A spin is turning or its prize is still being paid.
  bool isSpinning() const { return spinning_; }
  int lastResult() const { return result_; }

  static int BestReward(int boughtWithGold);
  // The wheel's final z rotation that puts piece r of n under the pointer.
  static float StopAngle(int roundCount, int r, int n);
  // Uniform over n pieces, from the game's generator.
  static int DrawResult(int n);
  // Each card piece's kind for this spin, drawn with even odds.
  static spinRewardType DrawCardKind();

 private:
  Coroutine IEUpdate();
  Coroutine IECardFlyAway();
  void Pay(Piece& p);
  void FinishSpin();
  CoroutineHandle updater_;
  bool spinning_ = false;
  int result_ = -1;
};

}  // namespace cf
