// The collection screen and the reward popup of a finished statue.
//
// FormCollection mirrors the statue on display and the brick balance: Build
// is offered only when the bricks held finish the statue in one go, Get more
// bricks (10 for a rewarded ad) while they do not; the arrows travel along
// the row, the right one only past a finished statue.
//
// PopupRewardCollection pays gold for a finished statue: the base grows with
// the soldiers bought with gold, the multiplier with the statue's place in
// the row — 1 for the first statue, 2 for the next two, 3 for the three after
// them, and on in the same steps (4 for the next four, 5 for the five after,
// …), so a longer row keeps paying more. A rewarded ad triples the payout;
// an ad that fails pays nothing and leaves the popup open.
#pragma once

#include "core/form_base.h"
#include "core/popup_base.h"

namespace cf {

class Text;
class FlyRewardSpawner;
struct Statue;

class FormCollection : public FormBase {
 public:
  static constexpr int kBricksPerAd = 10;
  static constexpr int kFlyIcons = 8;

  Ref<GameObject> obj_btnGetMoreBricks, obj_btnBuild;
  Ref<Text> txt_btnGetMoreBricks, txt_progress, txt_statueName;
  Ref<GameObject> obj_BtnLeft, obj_BtnRight;

  void RefreshUICurrentStatue();
  void RefreshUIButtonLeftRight();
  void ShowInfoUICurrentStatue(const Statue* currentStatue);

  void Btn_Left();
  void Btn_Right();
  void Btn_Build();
  void Btn_GetMoreBricks();
  void Btn_Back();
};

class PopupRewardCollection : public PopupBase {
 public:
  static constexpr int kFlyCoinsAd = 8;
  static constexpr int kFlyCoins = 5;

  Ref<Text> txt_GoldEarned, txt_Goldx3;
  Ref<FlyRewardSpawner> rewardSpawner;
  int reward = 0;
  int realReward = 0;

  // The popup host's entry: opens the popup, then shows this statue's reward.
  void Open(const Statue* currentStatue);
  void Show() override;
  void ShowReward(const Statue* currentStatue);
  void Btn_ClaimX3();
  void Btn_NoThanks();
  void Close() override;

  // The multiplier of the statue with this id: 1; 2, 2; 3, 3, 3; 4 × 4 …
  static int RewardMultiplier(int idStatue);
  static int BaseReward(int boughtWithGold);

 private:
  void Pay(int amount, int icons);
  bool paying_ = false;
};

}  // namespace cf
