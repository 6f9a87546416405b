// GiftBoxManager and GiftBox: the gift chests of the challenge. A chest
// dropped by its carrier opens by itself and flies one offer per gift kind
// to the HUD (coins, a snow storm, a space stone), each claimable for 20 s
// through a rewarded advertisement; a kind already held or on offer is not
// offered again. Held snow storms and space stones are used without one.
#pragma once

#include <array>

#include "challenge/challenge_types.h"
#include "core/game_context.h"
#include "platform/coroutine.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace cf {

class Text;
class Image;
class RectTransform;
class FlyRewardSpawner;

class GiftBox : public Component {
 public:
  Ref<GameObject> obj_box, obj_fx;
  bool received = false;
  void Setup();
  void OpenGift();
};

class GiftBoxManager : public Component {
 public:
  static GiftBoxManager* ins() { return ins_.get(); }
  static constexpr float kOfferSeconds = 20.0f;

  std::array<Ref<GameObject>, 5> obj_giftMove{};
  Ref<FlyRewardSpawner> rewardSpawner;
  Ref<GameObject> obj_chest, obj_chestMini;
  Ref<Text> txt_coinChestAmount;
  Ref<GameObject> obj_btnSnow, icon_snowMini;
  Ref<Text> txt_snowAmount;
  Ref<GameObject> obj_adsSnow;
  Ref<GameObject> obj_btnSpaceStone, icon_spaceStoneMini;
  Ref<Text> txt_spaceStoneAmout;
  Ref<GameObject> obj_adsSpaceStone;
  CoroutineHandle chestCountdown, snowCountdown, spaceStoneCountdown;
  TweenHandle chestFill, snowFill, spaceStoneFill;
  Ref<Image> img_cooldownChest, img_cooldownSnow, img_cooldownSpaceStone;
  std::array<int, 5> chooseGift{};
  Vec3 pos1{};

  void Awake() override { ins_ = this; }
  void Start() override;
  void GiftMove(Vec3 posWorld, int index, TypeGift typeGift);
  void UpdateBoosterAmount();
  void btn_chest();
  void btn_Snow();
  void btn_spaceSpaceStone();
  // Per-stage reset of the slots (the battle calls it when a stage starts).
  void ResetSlots();

 private:
  void OpenOffer(TypeGift t);
  Coroutine IEOffer(TypeGift t);
  static inline InstanceSlot<GiftBoxManager> ins_;
};

}  // namespace cf
