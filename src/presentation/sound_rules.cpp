/*
 * Works out the loudness and start of one play request, and picks a soldier's spawn sound.
 */
#include "presentation/sound_rules.h"

#include <algorithm>

namespace cf {

SoundPlan PlanSound(const Data_Sound& d, float pitch, int volumeMusic, int volumeSound) {
  SoundPlan p;
  // A volume of 0.5 at 80 percent gives 0.4; at 1 percent it gives 0.005, which does not start.
  p.volume = d.volume * float(d.isLoop ? volumeMusic : volumeSound) * 0.01f;
  p.pitch = pitch >= 0 ? pitch : d.pitch;
  p.loop = d.isLoop;
  p.delay = d.delay;
  p.start = p.volume > 0.01f;
  return p;
}

SoundEffect SpawnSoundFor(SoldierType type, int level) {
  // Melee level 10 becomes 9 and gives 12 + 9 = 21; ranged level 1 gives 22.
  int l = std::clamp(level, 1, 9);
  return static_cast<SoundEffect>((type == SoldierType::Range ? 21 : 12) + l);
}

}  // namespace cf
