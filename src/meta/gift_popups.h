// Gifts and the soldier roster of the main scene: the offline gift, the
// extra-coin gift, the new-character card and the list of every soldier
// level.
//
// The offline gift is paid only when its rewarded ad grants: a refused,
// missing or cut-short ad pays nothing and leaves the popup open. The gift
// grows like the other gold prizes, with the soldiers bought with gold. The
// roster reads the soldier tables the arena builds its units from, so the
// health and damage it shows are those the units fight with; levels above
// the newest reached are shown locked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "combat/soldier_types.h"
#include "core/popup_base.h"

namespace cf {

class Text;
class Image;
class FlyRewardSpawner;
struct SoldierStats;

class PopupOfflineEarning : public PopupBase {
 public:
  static constexpr const char* kAdScene = "Offline_Earning";
  static constexpr const char* kAdButton = "Btn_GetIt";

  Ref<Text> txt_GoldReward;
  Ref<FlyRewardSpawner> rewardSpawner;
  int goldReward = 0;

  void Show() override;
  void Btn_GetIt();
  static int GoldReward(int boughtWithGold) { return 610 * boughtWithGold + 400; }

 private:
  bool paying_ = false;
};

// The extra-coin gift was taken or turned down: the HUD's offer goes away
// (and the buy prices refresh while the battle panel shows).
struct ExtraCoinCollected {};

class PopupExtraCoin : public PopupBase {
 public:
  Ref<Text> txt_Reward;
  Ref<FlyRewardSpawner> rewardSpawner;
  int reward = 0;

  void Show() override;
  void Btn_Collect();
  void Btn_Close();

 private:
  void HideHudOffer();
  bool paying_ = false;
};

class PopupNewCharacter : public PopupBase {
 public:
  Ref<Image> icon;
  Ref<Text> hp, damage, txt_Title;
  SoldierType type = SoldierType::Melee;
  int level = 0;
  const SoldierStats* soldierBase = nullptr;

  void Open(SoldierType t, int id) {
    Init(t, id);
    Show();
  }
  void Init(SoldierType t, int id);
  void Show() override;
  void Close() override;
};

class CharacterStatUI : public Component {
 public:
  Ref<Image> iconLock, iconUnlock;
  Ref<Text> hp, damage, txt_Level;
  Ref<GameObject> obj_Lock, obj_Unlock;
  bool isUnlocked = false;

  void Init(bool unlocked, SoldierType type, const SoldierStats& data);
};

class PopupAllCharacter : public PopupBase {
 public:
  std::vector<Ref<CharacterStatUI>> listCharacterStat;
  std::function<CharacterStatUI*(Transform* parent)> rowTemplate;
  Ref<GameObject> obj_MeleeEnable, obj_MeleeDisable, obj_RangeEnable, obj_RangeDisable;
  Ref<Transform> contentTransform;
  SoldierType currentSoldierType = SoldierType::Melee;

  void Show() override;
  void Close() override;
  void Btn_Melee();
  void Btn_Range();
  void UpdateButton();
  void UpdateListCharacterStat();
  // Rows shown for the current type (the rest are kept for the other tab).
  int shownRows() const { return shown_; }

 private:
  int shown_ = 0;
};

// The sprite and tint the roster and the new-character card draw for a level.
std::string SoldierIconSprite(SoldierType type);

}  // namespace cf
