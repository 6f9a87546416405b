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
// Around a purchase the shop runs the gold counter down and blocks input
// on the scene controller when the gold is short; the HUD hears the rest
// (the extra-coin offer, the tutorial hand) from the two events below.
#pragma once

#include <functional>

#include "core/game_context.h"
#include "core/soldier_types.h"
#include "platform/math.h"
#include "platform/object.h"

namespace cf {

class Text;

// A soldier was bought with gold (the HUD offers extra coins when it runs low).
struct ArmyBoughtWithGold {
  SoldierType type = SoldierType::Melee;
  int price = 0;
};
// The first level's first melee purchase: the merge hand goes from the cell
// at `from` to the one at `to`.
struct MergeTutorialStarted {
  Vec3 from, to;
};

class ArmyShop : public Component {
 public:
  static constexpr float kBlockSeconds = 0.3f;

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
  static inline InstanceSlot<ArmyShop> ins_;
};

// The arena panel with both buy buttons, under `parent` (a form's canvas);
// the shop's fields are pointed at what it builds. obj_FightButton is the
// form's own and left for it to set.
GameObject* BuildArmyShopPanel(Transform* parent, ArmyShop& shop);
// The three faces (free / gold / advertisement) and their texts on a form's
// own two buy buttons; the shop's fields are pointed at them.
void BuildArmyShopFaces(Transform* meleeButton, Transform* rangerButton, ArmyShop& shop);

}  // namespace cf
