/*
 * Maps an effect index to its name, with an empty string for an index that has none.
 */
#include "core/sound_cues.h"

namespace cf {

std::string SoundEffectName(int i) {
  static const char* const kFirst[] = {"ClickButton",  "Victory",     "Lose",       "AttackRange", "AttackMelee",
                                       "NewCharacter", "CollectCoin", "Death",      "NewSoldier",  "Jump",
                                       "Ready",        "Fight",       "KeyAndChest"};
  if (i >= 0 && i <= 12) return kFirst[i];
  // Level numbers start at 1: 13 gives SpawnLv1 and 21 gives SpawnLv9; likewise 22 gives
  // SpawnRangeLv1.
  if (i >= 13 && i <= 21) return "SpawnLv" + std::to_string(i - 12);
  if (i >= 22 && i <= 30) return "SpawnRangeLv" + std::to_string(i - 21);
  if (i == 33) return "bossWarning";
  return "";
}

}  // namespace cf
