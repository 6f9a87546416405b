// Popup_levelUpChallenge: the choice of three upgrades at each experience
// level of the challenge, with the battle frozen while it is open.
//
// Offers: the free list {0..5} and the advertised list {6..9} are shuffled
// every pick; the first, third, fifth … pick shows two free upgrades and one
// advertised one while any remains, the others three free ones; when the
// wall is at 40 % or less, one pick in three pushes the wall repair in as
// the second offer. Offers are shown sorted. An advertised upgrade pays
// only when its advertisement grants; a failed one leaves the popup open
// with the same offers. Several level-ups owed at once are taken in a row.
//
// The one-hit upgrade (which no other rule reads) gives every shot a chance
// of `rateKillOneHit_base` (0.1 % a pick) to kill a normal enemy outright,
// never a boss.
//
// Popup_SettingChallenge: the sound switches and the totals of the upgrades
// taken, over a frozen battle.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/popup_base.h"

namespace cf {

class Text;
class CanvasGroup;
class Soldier_challenge;
class GameObject;

class Popup_levelUpChallenge : public PopupBase {
 public:
  static constexpr int kUpgradeCount = 10;
  std::array<Ref<GameObject>, kUpgradeCount> obj_btnUpdate{};
  std::array<Ref<CanvasGroup>, kUpgradeCount> canvasGroups{};
  std::vector<int> randomArrayInt{0, 1, 2, 3, 4, 5};
  std::vector<int> randomArrayInt_ads{6, 7, 8, 9};
  std::vector<int> choosedIndex;
  bool choosed9 = false;
  int countUpdateSpaceStone = 0, countUpdateOneHit = 0, countDoubleShot = 0;
  Ref<Soldier_challenge> soldier_Challenge;
  Ref<Text> txt_atkStat, txt_goldStat, txt_atkSpeedStat, txt_critStat, txt_doubleShootStat, txt_onehitStat,
      txt_spaceStoneStat, txt_levelUpFasterStat;
  std::array<Ref<Text>, kUpgradeCount> nameUpdateButtons{};
  std::array<std::string, kUpgradeCount> updateNames{"Damage",       "Gold",        "Attack speed", "Critical hit",
                                                     "Double shot",  "Wall repair", "One-hit kill", "Space stone",
                                                     "Best soldier", "Faster level"};
  // A move-off is running: taps on other offers wait for it.
  bool choosing = false;

  void ActiveSetup();
  void Open();
  void Close() override;
  void ChooseRandomUpdate();
  void ShuffleArrayInt();
  // Takes upgrade `n` (its button's handler): free ones at once, advertised ones on the ad's grant.
  void Choose(int n);
  void ApplyUpgrade(int n);

  void btn_updateDamage() { Choose(0); }
  void btn_updateGold() { Choose(1); }
  void btn_updateAtkSpeed() { Choose(2); }
  void btn_Update_RateCrit() { Choose(3); }
  void btn_Update_DoubleShot() { Choose(4); }
  void btn_updatWall() { Choose(5); }
  void btn_Update_KillOneHit() { Choose(6); }
  void btn_Update_SpaceStone() { Choose(7); }
  void btn_Update_BestSoldier() { Choose(8); }
  void btn_LevelUpFaster() { Choose(9); }

  static const char* HandlerName(int n);

 private:
  void MoveOff(int n);
  void ShowStats();
};

class Popup_SettingChallenge : public PopupBase {
 public:
  Ref<GameObject> toggleMusicOn_challenge, toggleMusicOff_challenge, toggleSoundOn_challenge, toggleSoundOff_challenge;
  std::array<Ref<GameObject>, 10> obj_skills{};
  Ref<GameObject> mainPopup;
  Ref<Text> txt_atk, txt_golf, txt_atkSpeed, txt_atkCrit, txt_doubleShoot, txt_wall, txt_oneHit, txt_spaceStone,
      txt_levelUpFaster;

  void Open();
  void OnToggleMusic();
  void OnToggleSound();
  void btn_continue();
  static int CountValue(const std::vector<int>& listInt, int value);

 private:
  void RefreshFaces();
};

// The popups' looks (their templates, registered for the popup host).
GameObject* BuildPopup_levelUpChallenge(Transform* parent);
GameObject* BuildPopup_SettingChallenge(Transform* parent);

// The shortest plain form of a number ("5", "0.1", "8.5").
std::string PlainNumber(float v);

}  // namespace cf
