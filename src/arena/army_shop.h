// ArmyShop: buying level-1 soldiers on the arena — the price rule, the two
// buy buttons' handlers and their faces. The buttons sit on the HUD form
// FormMain; this component owns what they do (the HUD binds its buttons to
// Btn_BuyMelee / Btn_BuyRanger and calls UpdatePriceBuyArmyObject when the
// crowd arrives and after extra coins). BuildArmyShopPanel builds the arena
// panel (obj_Battle) with both buttons, their three faces and their texts
// for a form that has none of its own.
//
// A press takes, in this order, a free soldier owed, a soldier for gold at
// 100 + 305 x n (n: soldiers of that type bought with gold so far), or —
// when the gold is short — a soldier for a rewarded ad, placed only when
// the ad is closed after granting. A full board takes and pays nothing.
// What the HUD does around a purchase (the gold counter's run-down, the
// input blocker, the extra-coin offer, the tutorial hand) goes through
// the host slots below; unset, each is logged under its name.
#pragma once

#include <functional>

#include "core/soldier_types.h"
#include "platform/math.h"
#include "platform/object.h"

namespace cf {

class Text;

struct ArmyShopHost {
  std::function<void(float seconds)> blockInput;         // SceneController.BlockInput(second)
  std::function<void()> startDecreaseGold;               // Gold.StartDecreaseGold
  std::function<void()> checkForExtraCoin;               // FormMain.CheckForExtraCoin
  std::function<void(Vec3 from, Vec3 to)> showTutorial;  // FormMain.ShowTutorial
};

class ArmyShop : public Component {
 public:
  static constexpr float kBlockSeconds = 0.3f;

  ArmyShopHost host;

  Ref<GameObject> obj_Battle;
  Ref<GameObject> obj_FreeMelee, obj_UseGoldMelee, obj_WatchAds_Melee;
  Ref<GameObject> obj_FreeRanger, obj_UsegoldRanger, obj_WatchAds_Ranger;
  Ref<Text> txt_countFreeMelee, txt_countFreeRanger, txt_goldMelee, txt_GoldRanger;
  Ref<GameObject> obj_BuyTutorial, obj_MergeTutorial, obj_BuyMeleeButton, obj_FightButton;

  static ArmyShop* ins() { return ins_.get(); }
  void Awake() override { ins_ = this; }

  void UpdatePriceBuyArmyObject();
  void Btn_BuyMelee();
  void Btn_BuyRanger();

  int goldMeleePrice() const { return goldMelee; }
  int goldRangerPrice() const { return goldRanger; }

 private:
  void Buy(SoldierType type);
  void BlockInput(float seconds);
  int goldMelee = 0;
  int goldRanger = 0;
  static inline Ref<ArmyShop> ins_;
};

// The arena panel with both buy buttons, under `parent` (a form's canvas);
// the shop's fields are pointed at what it builds. obj_FightButton is the
// form's own and left for it to set.
GameObject* BuildArmyShopPanel(Transform* parent, ArmyShop& shop);
// The three faces (free / gold / advertisement) and their texts on a form's
// own two buy buttons; the shop's fields are pointed at them.
void BuildArmyShopFaces(Transform* meleeButton, Transform* rangerButton, ArmyShop& shop);

}  // namespace cf
