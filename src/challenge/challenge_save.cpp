#include "challenge/challenge_save.h"

#include "core/data_manager.h"
#include "platform/world.h"

namespace cf {
namespace {
// Per World: a fresh one (every test) starts from fresh values.
struct StandInSave {
  GameSave record;
};
GameSave& StandIn() { return World::Current().Context<StandInSave>().record; }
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
