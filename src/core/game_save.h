// GameSave: the one record of all progress, and its JSON form.
//
// The record is written as compact JSON whose members are the field names in
// declaration order (nested records likewise), so the text is stable and
// diffable. Reading is forgiving about what a player's stored text may hold
// after years of versions, and strict about what only damage explains. A
// missing member keeps its fresh value and an unknown one is ignored — but a
// record with a member of the wrong type, a list over its cap, no isNew, a
// text over kMaxGameSaveBytes, or fields missing beside members nobody knows
// (one changed byte in a name) is damaged: ReadGameSave answers nullopt and
// DataManager restores the last good record instead of starting over.
// Numbers the game could never have written are clamped into sensible
// ranges with a warning, so the arithmetic on them cannot overflow.
//
// The field list lives once, in VisitGameSaveFields, and serves writing,
// reading, the field names and `print field`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/soldier_types.h"
#include "platform/json.h"

namespace cf {

// A stored record is a few kilobytes; anything near this is not one.
inline constexpr std::size_t kMaxGameSaveBytes = 256 * 1024;

struct SoldiersaveMatrix {
  int32_t x = 0;
  int32_t y = 0;
  SoldierType type = SoldierType::Melee;
  int32_t level = 1;
  SoldiersaveMatrix() = default;
  SoldiersaveMatrix(int32_t x_, int32_t y_, SoldierType type_, int32_t level_)
      : x(x_), y(y_), type(type_), level(level_) {}
  bool operator==(const SoldiersaveMatrix&) const = default;
};

struct SaveMission {
  int32_t idMission = 0;
  float progressMission = 0;
  bool isGotReward = false;
  SaveMission() = default;
  SaveMission(int32_t id, int32_t progress, bool gotReward)
      : idMission(id), progressMission(float(progress)), isGotReward(gotReward) {}
  bool operator==(const SaveMission&) const = default;
};

struct SaveStatue {
  int32_t idStatue = 0;
  int32_t progress = 0;
  bool isDone = false;
  SaveStatue() = default;
  SaveStatue(int32_t id, int32_t progress_) : idStatue(id), progress(progress_) {}
  bool operator==(const SaveStatue&) const = default;
};

struct GameSave {
  bool isNew = true;
  int32_t gold = 200;
  int32_t bricks = 0;
  bool isSound = false;
  bool isMusic = false;
  bool isVibration = false;
  int32_t volumeMusic = 80;
  int32_t volumeSound = 80;
  int32_t levelChallenge = 1;
  int32_t allLevelChallengeWin = 1;
  bool isNoAds_LevelChallenge = false;
  bool isFirstTimePlayLevelChallenge = true;
  bool isFirstTimeUnlockLevelChallenge = true;
  int32_t level = 1;
  int32_t allLevelWin = 1;
  int32_t newestMeleeId = 1;
  int32_t newestRangeId = 1;
  int32_t countBuyMeleeGold = 0;
  int32_t countBuyRangerGold = 0;
  int32_t countFreeMelee = 0;
  int32_t countFreeRanger = 0;
  int32_t keyCollected = 0;
  bool triggerCheckPoint = true;
  int32_t spinResetTime = 0;
  std::vector<bool> levelRewardCollected = std::vector<bool>(10, false);
  std::vector<bool> levelRewardAdsCollected = std::vector<bool>(10, false);
  int32_t starRate = -1;
  int32_t timeInstall = 0;
  int32_t timeLastOpen = 0;
  int32_t daysPlayed = 1;
  int32_t totalDays = 0;
  int32_t totalSession = 0;
  int32_t timeLastOfflineEarningShow = 0;
  int32_t amountInterWatched = 0;
  int32_t amountRewardWatched = 0;
  int32_t TrackRetryCurrentLevel = 0;
  int32_t amountLoseCurrentLevel = 0;
  std::vector<SoldiersaveMatrix> soldiersSaveMatrix;
  std::vector<SaveMission> saveMission;
  int32_t daysMissionFirst = 0;
  int32_t daysMissionCurrent = 0;
  bool isClaimMissionCompleteReward = false;
  std::vector<SaveStatue> SaveStatues;
  int32_t idStatueUnlock = 1;
  int32_t countPlayedChallengeInDay = 0;
  int32_t dayOff = 0;
  int32_t snowBoosterAmount = 0;
  int32_t spaceStoneAmount = 0;
  bool spaceStone_offering = false;
  bool snow_offering = false;
  bool offeringMoney = false;
  float speedGame = 1.0f;
  bool offLine = false;

  // A fresh record: the day fields from the current local clock.
  GameSave();
  // A fresh record as if built on `day` / `hour` (tests, the fuzz target).
  GameSave(int32_t day, int32_t hour);
  bool operator==(const GameSave&) const = default;
};

// Calls v(name, field) for every field in declaration order (53 calls).
template <class Save, class Visitor>
void VisitGameSaveFields(Save& s, Visitor&& v) {
  v("isNew", s.isNew);
  v("gold", s.gold);
  v("bricks", s.bricks);
  v("isSound", s.isSound);
  v("isMusic", s.isMusic);
  v("isVibration", s.isVibration);
  v("volumeMusic", s.volumeMusic);
  v("volumeSound", s.volumeSound);
  v("levelChallenge", s.levelChallenge);
  v("allLevelChallengeWin", s.allLevelChallengeWin);
  v("isNoAds_LevelChallenge", s.isNoAds_LevelChallenge);
  v("isFirstTimePlayLevelChallenge", s.isFirstTimePlayLevelChallenge);
  v("isFirstTimeUnlockLevelChallenge", s.isFirstTimeUnlockLevelChallenge);
  v("level", s.level);
  v("allLevelWin", s.allLevelWin);
  v("newestMeleeId", s.newestMeleeId);
  v("newestRangeId", s.newestRangeId);
  v("countBuyMeleeGold", s.countBuyMeleeGold);
  v("countBuyRangerGold", s.countBuyRangerGold);
  v("countFreeMelee", s.countFreeMelee);
  v("countFreeRanger", s.countFreeRanger);
  v("keyCollected", s.keyCollected);
  v("triggerCheckPoint", s.triggerCheckPoint);
  v("spinResetTime", s.spinResetTime);
  v("levelRewardCollected", s.levelRewardCollected);
  v("levelRewardAdsCollected", s.levelRewardAdsCollected);
  v("starRate", s.starRate);
  v("timeInstall", s.timeInstall);
  v("timeLastOpen", s.timeLastOpen);
  v("daysPlayed", s.daysPlayed);
  v("totalDays", s.totalDays);
  v("totalSession", s.totalSession);
  v("timeLastOfflineEarningShow", s.timeLastOfflineEarningShow);
  v("amountInterWatched", s.amountInterWatched);
  v("amountRewardWatched", s.amountRewardWatched);
  v("TrackRetryCurrentLevel", s.TrackRetryCurrentLevel);
  v("amountLoseCurrentLevel", s.amountLoseCurrentLevel);
  v("soldiersSaveMatrix", s.soldiersSaveMatrix);
  v("saveMission", s.saveMission);
  v("daysMissionFirst", s.daysMissionFirst);
  v("daysMissionCurrent", s.daysMissionCurrent);
  v("isClaimMissionCompleteReward", s.isClaimMissionCompleteReward);
  v("SaveStatues", s.SaveStatues);
  v("idStatueUnlock", s.idStatueUnlock);
  v("countPlayedChallengeInDay", s.countPlayedChallengeInDay);
  v("dayOff", s.dayOff);
  v("snowBoosterAmount", s.snowBoosterAmount);
  v("spaceStoneAmount", s.spaceStoneAmount);
  v("spaceStone_offering", s.spaceStone_offering);
  v("snow_offering", s.snow_offering);
  v("offeringMoney", s.offeringMoney);
  v("speedGame", s.speedGame);
  v("offLine", s.offLine);
}

OrderedJson GameSaveToJson(const GameSave& s);
// The stored form: compact JSON, members in field order.
std::string WriteGameSave(const GameSave& s);
// The record of `text` (built on `fresh`), or nullopt with `reason` when the
// text is not a sound record. Tolerated faults (missing fields, clamped
// numbers) are appended to `warnings`.
std::optional<GameSave> ReadGameSave(std::string_view text, const GameSave& fresh, std::string& reason,
                                     std::vector<std::string>* warnings = nullptr);
std::vector<std::string> GameSaveFieldNames();

}  // namespace cf
