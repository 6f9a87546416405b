// The sound names and the rules of one play request, free of any voice.
//
// SoundEffect indexes the effect voices (34 of them: 31 and 32 are unnamed
// and bossWarning is 33); BGMusic indexes the background voice's tracks.
// PlanSound is what a voice does with a request: a looping description is
// music and follows the music volume, anything else the sound volume; below
// 0.01 nothing starts, which is how a volume of 0 silences.
#pragma once

#include <optional>
#include <string>

#include "combat/soldier_types.h"

namespace cf {

enum class SoundEffect : int {
  ClickButton = 0,
  Victory = 1,
  Lose = 2,
  AttackRange = 3,
  AttackMelee = 4,
  NewCharacter = 5,
  CollectCoin = 6,
  Death = 7,
  NewSoldier = 8,
  Jump = 9,
  Ready = 10,
  Fight = 11,
  KeyAndChest = 12,
  SpawnLv1 = 13,
  SpawnLv2,
  SpawnLv3,
  SpawnLv4,
  SpawnLv5,
  SpawnLv6,
  SpawnLv7,
  SpawnLv8,
  SpawnLv9,
  SpawnRangeLv1 = 22,
  SpawnRangeLv2,
  SpawnRangeLv3,
  SpawnRangeLv4,
  SpawnRangeLv5,
  SpawnRangeLv6,
  SpawnRangeLv7,
  SpawnRangeLv8,
  SpawnRangeLv9,
  bossWarning = 33
};
inline constexpr int kSoundEffectCount = 34;

enum class BGMusic : int { Menu = 0, Run1 = 1, Run2 = 2, Battle = 3 };
inline constexpr int kBGMusicCount = 4;

// The name of an effect index as content/sounds.json writes it ("" for 31, 32).
std::string SoundEffectName(int index);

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
