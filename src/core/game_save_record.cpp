// The game's LevelRecord: the DataManager's save record. While no manager
// exists (a level built on its own), a fresh record stands in, so the
// level still runs and loses nothing it was given.
#include "core/data_manager.h"
#include "core/level_record.h"

namespace cf {
namespace {

class GameSaveLevelRecord : public LevelRecord {
 public:
  bool available() const override {
    DataManager* d = DataManager::instanceOrNull();
    return d && d->gameSave;
  }
  int& level() override { return Rec().level; }
  int& allLevelWin() override { return Rec().allLevelWin; }
  int& TrackRetryCurrentLevel() override { return Rec().TrackRetryCurrentLevel; }
  int& totalSession() override { return Rec().totalSession; }
  int& countFreeMelee() override { return Rec().countFreeMelee; }
  int& newestMeleeId() override { return Rec().newestMeleeId; }
  int& newestRangeId() override { return Rec().newestRangeId; }
  int& volumeMusic() override { return Rec().volumeMusic; }
  int& volumeSound() override { return Rec().volumeSound; }
  std::vector<SavedCell> soldiersSaveMatrix() const override {
    std::vector<SavedCell> out;
    for (const SoldiersaveMatrix& s : Rec().soldiersSaveMatrix) out.push_back({s.x, s.y, s.type, s.level});
    return out;
  }
  void SetSoldiersSaveMatrix(const std::vector<SavedCell>& cells) override {
    auto& list = Rec().soldiersSaveMatrix;
    list.clear();
    for (const SavedCell& c : cells) list.emplace_back(c.x, c.y, c.type, c.level);
  }

 private:
  GameSave& Rec() const {
    DataManager* d = DataManager::instanceOrNull();
    return d && d->gameSave ? *d->gameSave : standIn_;
  }
  mutable GameSave standIn_;
};

}  // namespace

void InstallGameSaveLevelRecord() { LevelRecord::Install(std::make_unique<GameSaveLevelRecord>()); }

}  // namespace cf
