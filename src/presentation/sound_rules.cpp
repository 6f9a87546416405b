#include "presentation/sound_rules.h"

#include <algorithm>

namespace cf {

std::string SoundEffectName(int i) {
  static const char* const kFirst[] = {"ClickButton",  "Victory",     "Lose",       "AttackRange", "AttackMelee",
                                       "NewCharacter", "CollectCoin", "Death",      "NewSoldier",  "Jump",
                                       "Ready",        "Fight",       "KeyAndChest"};
  if (i >= 0 && i <= 12) return kFirst[i];
  if (i >= 13 && i <= 21) return "SpawnLv" + std::to_string(i - 12);
  if (i >= 22 && i <= 30) return "SpawnRangeLv" + std::to_string(i - 21);
  if (i == 33) return "bossWarning";
  return "";
}

SoundPlan PlanSound(const Data_Sound& d, float pitch, int volumeMusic, int volumeSound) {
  SoundPlan p;
  p.volume = d.volume * float(d.isLoop ? volumeMusic : volumeSound) * 0.01f;
  p.pitch = pitch >= 0 ? pitch : d.pitch;
  p.loop = d.isLoop;
  p.delay = d.delay;
  p.start = p.volume > 0.01f;
  return p;
}

SoundEffect SpawnSoundFor(SoldierType type, int level) {
  int l = std::clamp(level, 1, 9);
  return static_cast<SoundEffect>((type == SoldierType::Range ? 21 : 12) + l);
}

}  // namespace cf
