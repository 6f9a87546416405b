// The save record as the wave-defence mode sees it: the DataManager's
// record when the game runs, else a record of fresh values held here (tests
// and benchmarks that build the mode without the persistent managers).
#pragma once

#include "core/game_save.h"

namespace cf {

GameSave& ChallengeSave();
// Saves the record when a DataManager owns it (boosters and speed persist).
void SaveChallengeRecord();
// Replaces the stand-in record (tests start from fresh values).
void ResetChallengeStandInSave(GameSave s = {});

}  // namespace cf
