// DataManager: owner of the save record, the two currencies and the session
// counters; one persistent instance for the whole run.
//
// The record lives in the key-value store as one JSON text under "GameSave".
// Losing it would lose the player's progress, so beyond the plain load and
// save the manager keeps a second line of defence inside the store: every
// save that changes the text first moves the previous good text to
// "GameSave_LastGood". When the stored text cannot be read at start-up the
// manager logs "Lỗi LoadData:" with the reason, keeps the unreadable text
// under "GameSave_Unreadable", asks the store to keep the damaged copy aside
// (so no rotation puts it over the store's older copy), restores the newest
// readable record — the last good text, else the store's older copy — and
// tells the player; only when none reads does a fresh record start. Saving
// goes on as usual, so a damaged text never silently stops every later save.
//
// gameSave is a shared reference, as the game has always treated it:
// gameSave_BackUp is a second reference to the same record (taken at every
// save), not a copy, and is what SaveData falls back on should the live
// reference ever be dropped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "combat/soldier_types.h"
#include "core/constant.h"
#include "core/game_save.h"
#include "core/mission_data.h"
#include "core/singleton.h"
#include "platform/device.h"

namespace cf {

class DataManager : public Singleton<DataManager> {
 public:
  static constexpr std::string_view kBackupKey = "GameSave_LastGood";
  static constexpr std::string_view kUnreadableKey = "GameSave_Unreadable";

  bool isLoaded = false;
  std::shared_ptr<GameSave> gameSave = std::make_shared<GameSave>();
  LocalDateTime spinResetTimestamp;

  void LoadData();
  void Load_SaveMission(const MissionData& missionsData);
  void SaveData();
  void ChangeCurrency(Currency currency, int amount, const std::string& nameEvent, bool isFirebase = true,
                      bool isReloadTextGold = true);
  int GetSoldierPrice(SoldierType type) const;

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  const std::string& storeKey() const { return nameGameSave; }

  // The on-screen side of ChangeCurrency: the HUD's badges and the gold and
  // brick counters register here (they belong to scenes this manager outlives).
  // `reloadText` is the caller's isReloadTextGold.
  using CurrencyListener = std::function<void(Currency currency, int balance, bool reloadText)>;
  static int AddCurrencyListener(CurrencyListener listener);
  static void RemoveCurrencyListener(int id);

 private:
  // The stored text read as a record; nullopt with `reason` when unreadable.
  std::optional<GameSave> ReadStored(const std::string& text, std::string& reason) const;
  void RecoverFromUnreadable(const std::string& text, const std::string& reason);
  // Makes the newest readable older copy of the record the live one; false when none reads.
  bool RestoreLastGood(const std::string& why);

  std::shared_ptr<GameSave> gameSave_BackUp;
  std::string nameGameSave = "GameSave";
  std::string lastGoodText_;  // the text under nameGameSave when known good
};

// Seconds from Constant.ORIGINAL_TIME to `t` (whole seconds, clamped to the 32-bit range).
int32_t SecondsSinceOriginalTime(const LocalDateTime& t);
LocalDateTime OriginalTimePlus(int32_t seconds);

}  // namespace cf
