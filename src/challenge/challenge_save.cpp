#include "challenge/challenge_save.h"

#include "core/data_manager.h"

namespace cf {
namespace {
GameSave& StandIn() {
  static GameSave s;
  return s;
}
}  // namespace

GameSave& ChallengeSave() {
  if (DataManager* dm = DataManager::instanceOrNull())
    if (dm->gameSave) return *dm->gameSave;
  return StandIn();
}

void SaveChallengeRecord() {
  if (DataManager* dm = DataManager::instanceOrNull()) dm->SaveData();
}

void ResetChallengeStandInSave(GameSave s) { StandIn() = std::move(s); }

}  // namespace cf
