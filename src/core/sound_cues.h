// The names of the game's sounds, shared by whoever asks for one and the
// sound manager that plays it.
//
// SoundEffect indexes the effect voices (34 of them: 31 and 32 are unnamed
// and bossWarning is 33); BGMusic indexes the background voice's tracks.
// A request travels as an event (SoundCue, MusicCue in game_events.h), so
// the screens ask for a sound without knowing who plays it.
#pragma once

#include <string>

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

}  // namespace cf
