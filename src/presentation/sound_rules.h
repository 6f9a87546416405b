// The rules of one play request, free of any voice (the names of the
// effects and tracks are in core/sound_cues.h).
// PlanSound is what a voice does with a request: a looping description is
// music and follows the music volume, anything else the sound volume; below
// 0.01 nothing starts, which is how a volume of 0 silences.
#pragma once

#include <optional>
#include <string>

#include "combat/soldier_types.h"
#include "core/sound_cues.h"

namespace cf {

// A sound description.
struct Data_Sound {
  std::string clip;  // the synthesised clip's name; empty: no clip
  float volume = 1.0f;
  float delay = 0.0f;
  float pitch = 1.0f;
  bool isLoop = false;
};

struct SoundPlan {
  float volume = 0;
  float pitch = 1;
  bool loop = false;
  float delay = 0;
  bool start = false;  // false: the voice is set up but stays silent
};

// `pitch` below 0 keeps the description's own; volumes are whole percents.
SoundPlan PlanSound(const Data_Sound& d, float pitch, int volumeMusic, int volumeSound);

// The spawn sound of a new soldier on the board. Melee levels 1..9 have
// SpawnLv1..9 and ranged levels 1..9 SpawnRangeLv1..9; level 10 (and any
// higher) of either type repeats its type's level-9 sound, the grandest it
// has, rather than borrowing the other type's or an unnamed slot.
SoundEffect SpawnSoundFor(SoldierType type, int level);

}  // namespace cf
