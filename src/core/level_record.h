// LevelRecord: the handful of save-record fields a normal level reads and
// writes (the level number, the retry count, the army on the board, the
// free-soldier credits, the newest soldier levels, the volumes).
//
// The level, the arena and the sound reach them through this one seam
// rather than each poking the record, so every write the level makes to the
// record is visible in one list. The game's implementation sits on the
// DataManager's record; tests may install a plain one.
#pragma once

#include <memory>
#include <vector>

#include "core/data_matrix.h"

namespace cf {

class LevelRecord {
 public:
  virtual ~LevelRecord() = default;
  // False while no save record is loaded (the sound then stays quiet).
  virtual bool available() const = 0;
  virtual int& level() = 0;
  virtual int& allLevelWin() = 0;
  virtual int& TrackRetryCurrentLevel() = 0;
  virtual int& totalSession() = 0;
  virtual int& countFreeMelee() = 0;
  virtual int& newestMeleeId() = 0;
  virtual int& newestRangeId() = 0;
  virtual int& volumeMusic() = 0;
  virtual int& volumeSound() = 0;
  virtual std::vector<SavedCell> soldiersSaveMatrix() const = 0;
  virtual void SetSoldiersSaveMatrix(const std::vector<SavedCell>& cells) = 0;

  // The record in use, held by the current World's game context; never null
  // (a plain in-memory record until the game installs its own, so a fresh
  // World starts with a fresh one).
  static LevelRecord& Current();
  static void Install(std::unique_ptr<LevelRecord> record);
};

// Makes the DataManager's save record the one in use (the game does this at start).
void InstallGameSaveLevelRecord();

// A record held in memory, with the fresh values of a first start.
class PlainLevelRecord : public LevelRecord {
 public:
  bool isAvailable = true;
  int level_ = 1, allLevelWin_ = 1, retry_ = 0, totalSession_ = 0, countFreeMelee_ = 0;
  int newestMeleeId_ = 1, newestRangeId_ = 1, volumeMusic_ = 80, volumeSound_ = 80;
  std::vector<SavedCell> army;

  bool available() const override { return isAvailable; }
  int& level() override { return level_; }
  int& allLevelWin() override { return allLevelWin_; }
  int& TrackRetryCurrentLevel() override { return retry_; }
  int& totalSession() override { return totalSession_; }
  int& countFreeMelee() override { return countFreeMelee_; }
  int& newestMeleeId() override { return newestMeleeId_; }
  int& newestRangeId() override { return newestRangeId_; }
  int& volumeMusic() override { return volumeMusic_; }
  int& volumeSound() override { return volumeSound_; }
  std::vector<SavedCell> soldiersSaveMatrix() const override { return army; }
  void SetSoldiersSaveMatrix(const std::vector<SavedCell>& cells) override { army = cells; }
};

}  // namespace cf
