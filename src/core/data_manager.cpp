/*
 * Holds the player's record in memory and keeps it in step with the store. LoadData has to run
 * first: it reads the record or recovers an older copy, updates the session and day counters, and
 * saves. `lastGoodText_` carries the last text that was read or saved successfully, and SaveData
 * moves it to the backup key when a different text replaces it. Currency changes save at once
 * after telling the listeners, whose list is shared by the whole process; Load_SaveMission changes
 * the record and leaves saving to others.
 */
#include "core/data_manager.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "core/day_time.h"
#include "platform/log.h"
#include "platform/player_notice.h"
#include "platform/random.h"
#include "platform/store.h"
#include "services/firebase_manager.h"

namespace cf {
namespace {

struct Listeners {
  int nextId = 1;
  std::vector<std::pair<int, DataManager::CurrencyListener>> list;
};
// Built on first use, so a listener can be added even while other static objects are still being
// set up.
Listeners& L() {
  static Listeners l;
  return l;
}

// Counters and balances come from a stored text the player's device may have
// damaged; arithmetic on them saturates instead of overflowing.
int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A balance never goes below zero or wraps past the top, whatever a caller spends or pays.
int32_t ClampBalance(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max())); }

// Since the copy is fixed before the first call, a listener removed during the round is still
// called in it, and one added meanwhile waits for the next change.
void Notify(Currency c, int balance, bool reloadText) {
  auto copy = L().list;  // a listener may remove itself
  for (auto& [id, fn] : copy) fn(c, balance, reloadText);
}

}  // namespace

// Midnight on 17 November 2022 gives 86400. Times too far off for 32 bits, about 68 years either
// way, are held at the limit.
int32_t SecondsSinceOriginalTime(const LocalDateTime& t) {
  int64_t s = t.ToLocalEpochSeconds() - Constant::ORIGINAL_TIME.ToLocalEpochSeconds();
  return int32_t(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The inverse of SecondsSinceOriginalTime for values that were not held at the limit.
LocalDateTime OriginalTimePlus(int32_t seconds) {
  return LocalDateTime::FromLocalEpochSeconds(Constant::ORIGINAL_TIME.ToLocalEpochSeconds() + seconds);
}

// The returned id is what RemoveCurrencyListener needs; ids count up from 1 and are not handed out
// again after a removal.
int DataManager::AddCurrencyListener(CurrencyListener listener) {
  int id = L().nextId++;
  L().list.emplace_back(id, std::move(listener));
  return id;
}

void DataManager::RemoveCurrencyListener(int id) {
  auto& v = L().list;
  v.erase(std::remove_if(v.begin(), v.end(), [&](auto& e) { return e.first == id; }), v.end());
}

// Changes no member, so recovery can try one text after another. Warnings are logged whether or
// not the record turns out readable.
std::optional<GameSave> DataManager::ReadStored(const std::string& text, std::string& reason) const {
  std::vector<std::string> warnings;
  auto rec = ReadGameSave(text, GameSave(), reason, &warnings);
  for (const auto& w : warnings) Log::Warning("LoadData: " + w);
  return rec;
}

// On success both the record and `lastGoodText_` come from the first readable source; on failure
// both stay as they were.
bool DataManager::RestoreLastGood(const std::string& why) {
  // The copies that may still hold the player's progress, newest first: the last
  // good text kept beside the record, then the store's older copy of both.
  KeyValueStore& store = Store::Get();
  struct Source {
    std::optional<std::string> text;
    const char* name;
  };
  Source sources[] = {
      {store.HasKey(kBackupKey) ? std::optional<std::string>(store.GetString(kBackupKey)) : std::nullopt,
       "the last good record"},
      {store.OlderValue(nameGameSave), "the store's backup"},
      {store.OlderValue(kBackupKey), "the last good record of the store's backup"},
  };
  for (const Source& src : sources) {
    // A copy that doesn't exist is passed over quietly; one that exists but can't be read is
    // logged below.
    if (!src.text) continue;
    std::string reason;
    if (auto rec = ReadStored(*src.text, reason)) {
      gameSave = std::make_shared<GameSave>(std::move(*rec));
      lastGoodText_ = *src.text;
      Log::Warning("LoadData: " + why + "; restored " + src.name);
      return true;
    }
    Log::Error(std::string("LoadData: ") + src.name + " is unreadable too (" + reason + ")");
  }
  return false;
}

// Order matters: the damaged text and the store's current copy are put aside before a restored or
// fresh record can be saved over them.
void DataManager::RecoverFromUnreadable(const std::string& text, const std::string& reason) {
  Log::Error("Lỗi LoadData:" + reason);
  KeyValueStore& store = Store::Get();
  // Kept for rescue, unless it is so large that rewriting it on every save would hurt.
  if (text.size() <= kMaxGameSaveBytes)
    store.SetString(kUnreadableKey, text);
  else
    Log::Error("LoadData: the unreadable record is " + std::to_string(text.size()) +
               " bytes; not kept in the store (the store's own copy is kept aside)");
  // The copy that holds the damage must never be rotated over an older, good one.
  store.KeepCurrentAside("the save record: " + reason);
  if (RestoreLastGood("the stored record is unreadable")) {
    PlayerNotice::Post("Your save was damaged. It has been restored from its backup: nothing is lost.");
    return;
  }
  gameSave = std::make_shared<GameSave>();
  // With this empty, the next SaveData leaves the backup key alone.
  lastGoodText_.clear();
  Log::Warning("LoadData: no readable record; starting a fresh one (the unreadable text is kept under " +
               std::string(kUnreadableKey) + ")");
  PlayerNotice::Post("Your save could not be read. It has been kept aside and a new game started.");
}

// Runs once; later calls return at the top. A stored record, a missing record with an older copy,
// and no record at all are handled apart, and each path ends with a usable record and a save.
void DataManager::LoadData() {
  if (isLoaded) return;
  try {
    KeyValueStore& store = Store::Get();
    if (store.HasKey(nameGameSave)) {
      std::string text = store.GetString(nameGameSave);
      std::string reason;
      if (auto rec = ReadStored(text, reason)) {
        gameSave = std::make_shared<GameSave>(std::move(*rec));
        lastGoodText_ = text;
      } else {
        RecoverFromUnreadable(text, reason);
      }
    } else if (store.OlderValue(nameGameSave)) {
      // A record is never deleted: a copy without one, beside an older copy with one, is damaged.
      store.KeepCurrentAside("the save record is missing");
      if (RestoreLastGood("the stored record is missing"))
        PlayerNotice::Post("Your save was damaged. It has been restored from its backup: nothing is lost.");
    }
    if (!store.writable())
      PlayerNotice::Post(
          "Your progress cannot be saved on this device (the save folder is read-only). "
          "You can keep playing.");
    // Still null when nothing was stored, or when the record was missing and no older copy could
    // be read.
    if (!gameSave) gameSave = std::make_shared<GameSave>();
    // A record still marked new is replaced by a fresh one, and its spin time starts now; the
    // session and day counters are left for later launches.
    if (gameSave->isNew) {
      gameSave = std::make_shared<GameSave>();
      gameSave->isNew = false;
      spinResetTimestamp = Clock::Now();
    } else {
      GameSave& s = *gameSave;
      s.totalSession = Clamp32(int64_t(s.totalSession) + 1);
      const int64_t today = DayNumber();
      // A gap counts as one played day whatever its length: last opened on day 100 and now on day
      // 105 adds 1 to `daysPlayed`, while `totalDays` becomes 105 minus the install day. A clock
      // set back gives a negative gap and counts nothing.
      if (today - s.timeLastOpen >= 1) {
        s.daysPlayed = Clamp32(int64_t(s.daysPlayed) + 1);
        s.totalDays = Clamp32(today - s.timeInstall);
      }
      s.timeLastOpen = int32_t(today);
      // The timestamp is the working value; SaveData turns it back into seconds.
      spinResetTimestamp = OriginalTimePlus(s.spinResetTime);
    }
  } catch (const std::exception& e) {
    // Whatever failed, play goes on with a record that can be saved.
    Log::Error(std::string("Lỗi LoadData:") + e.what());
    if (!gameSave) gameSave = std::make_shared<GameSave>();
    // Cleared so that the next launch keeps this record instead of replacing it as new.
    gameSave->isNew = false;
  }
  // Set before the save, because SaveData returns at once while this is false.
  isLoaded = true;
  SaveData();
}

// Does nothing before LoadData has finished, so an early pause or quit can't write an empty record
// over the stored one.
void DataManager::SaveData() {
  if (!isLoaded) return;
  try {
    if (!gameSave) {
      // The backup points at the same object that was last saved, so this recovers a lost
      // reference together with changes made since, and not an older state.
      if (gameSave_BackUp) {
        gameSave = gameSave_BackUp;
        Log::Error("gameSave bị null, backup thành công");
      } else {
        gameSave = std::make_shared<GameSave>();
        Log::Error("gameSave bị null, backup ko thành công. Reset data");
      }
    }
    // Overwrites the record's field on each save, so a new spin time has to be set on
    // `spinResetTimestamp`.
    gameSave->spinResetTime = SecondsSinceOriginalTime(spinResetTimestamp);
    gameSave_BackUp = gameSave;
    std::string text = WriteGameSave(*gameSave);
    KeyValueStore& store = Store::Get();
    // Keeps the backup one distinct text behind. After A, saving B stores A as backup and B as
    // record; saving B again leaves A in place.
    if (!lastGoodText_.empty() && lastGoodText_ != text) store.SetString(kBackupKey, lastGoodText_);
    store.SetString(nameGameSave, text);
    // Advances only once the store reports success; after a failed write the earlier text remains
    // the one to back up.
    if (store.Save()) lastGoodText_ = std::move(text);
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi SaveData:") + e.what());
  }
}

// A positive amount pays in and a negative one spends. Nothing is refused here: with 50 gold, an
// amount of -80 leaves 0, so a caller checks first that the player can afford it.
void DataManager::ChangeCurrency(Currency currency, int amount, const std::string& nameEvent, bool isFirebase,
                                 bool isReloadTextGold) {
  if (amount == 0) return;
  if (!gameSave) SaveData();  // restores the reference (or a fresh record) before it is touched
  // Still null if LoadData hasn't run, since SaveData then returns early; the change is dropped.
  if (!gameSave) return;
  switch (currency) {
    case Currency::Brick:
      gameSave->bricks = ClampBalance(int64_t(gameSave->bricks) + amount);
      Notify(currency, gameSave->bricks, isReloadTextGold);
      break;
    case Currency::Gold:
      gameSave->gold = ClampBalance(int64_t(gameSave->gold) + amount);
      Notify(currency, gameSave->gold, isReloadTextGold);
      break;
    default:
      Log::Error("ChangeCurrency: Lỗi loại Currency");
      break;
  }
  if (isFirebase) {
    if (FirebaseManager* fm = FirebaseManager::ins()) {
      std::string name(CurrencyName(currency));
      // The sign picks the event, and a spend is sent as a positive number: -30 is reported as 30.
      // Widening before the negation keeps the lowest int from overflowing.
      if (amount > 0)
        fm->earn_virtual_currency(name, amount, nameEvent);
      else
        fm->spend_virtual_currency(name, -int64_t(amount), nameEvent);
    }
  }
  SaveData();
}

// Needs a loaded record, as `gameSave` is used without a check. Each type has its own purchase
// count: with none bought the price is 100, after two it is 100 + 2 * 305 = 710.
int DataManager::GetSoldierPrice(SoldierType type) const {
  const GameSave& s = *gameSave;
  // In 64 bits: a tampered count must not overflow into a negative price.
  auto price = [](int32_t count) {
    int64_t p = int64_t(Constant::PRICE_BASE) + int64_t(Constant::PRICE_STEP) * count;
    return int(std::clamp<int64_t>(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  switch (type) {
    case SoldierType::Melee:
      return price(s.countBuyMeleeGold);
    case SoldierType::Range:
      return price(s.countBuyRangerGold);
  }
  Log::Error("Khong ton tai SoldierType nay");
  return 0;
}

// Replaces the missions at most once a day. The first day takes table rows 0 to 2, the second rows
// 3 to 5, and other days draw three at random.
void DataManager::Load_SaveMission(const MissionData& missionsData) {
  if (!gameSave) return;
  GameSave& s = *gameSave;
  const int64_t today = DayNumber();
  // Also leaves the missions alone when the clock has been set back to an earlier day.
  if (today - s.daysMissionCurrent <= 0) return;
  const auto& rows = missionsData.missions;
  auto add = [&](const Mission& m) { s.saveMission.emplace_back(m.id, m.progressMission, false); };
  if (today - s.daysMissionFirst == 1 || today == s.daysMissionFirst) {
    // Checked before the list is cleared, so a short table leaves the current missions in place.
    // The first day asks for the full count too, though it uses just three rows.
    if (rows.size() < kFixedMissionRows) {
      Log::Error("Load_SaveMission: the mission table has " + std::to_string(rows.size()) +
                 " rows, the first two days need 6; keeping the current missions");
      return;
    }
    const bool dayOne = today == s.daysMissionFirst;
    s.saveMission.clear();
    for (std::size_t i = dayOne ? 0 : 3, end = i + 3; i < end; ++i) {
      add(rows[i]);
      if (dayOne) Log::Error("progress mission : " + std::to_string(rows[i].progressMission));
    }
  } else {
    if (rows.size() < 3) {
      Log::Error("Load_SaveMission: the mission table has " + std::to_string(rows.size()) +
                 " rows, a day needs 3; keeping the current missions");
      return;
    }
    // Drawn rows are removed from this copy; the table itself stays whole.
    std::vector<Mission> working = rows;
    s.saveMission.clear();
    for (int k = 0; k < 3; ++k) {
      int i = Random::Range(0, int(working.size()));
      // Copied by value, because the erase below shifts the rows and a reference would then name
      // another one.
      const Mission drawn = working[std::size_t(i)];
      add(drawn);
      working.erase(working.begin() + i);
      // A saved mission and its claim carry only the event id, so the day's three
      // take three different events while the table has enough of them.
      std::vector<Mission> others;
      for (const Mission& m : working)
        if (m.id != drawn.id) others.push_back(m);
      std::vector<int> ids;
      for (const Mission& m : others)
        if (std::find(ids.begin(), ids.end(), m.id) == ids.end()) ids.push_back(m.id);
      // `2 - k` is the number of draws left. With event ids 1, 1, 2, 2 and a first draw of 1, just
      // one other id remains for two draws, so the second 1 stays in the pool and the draws can't
      // run dry.
      if (int(ids.size()) >= 2 - k) working = std::move(others);
    }
  }
  s.isClaimMissionCompleteReward = false;
  // Stamped last: the early returns above skip it, so a later call on the same day tries again.
  s.daysMissionCurrent = int32_t(today);
}

// Saves on entering and on leaving a pause alike, as the argument is not looked at.
void DataManager::OnApplicationPause(bool /*paused*/) { SaveData(); }

void DataManager::OnApplicationQuit() {
  // Set before the save so that the stored record carries it.
  if (gameSave) gameSave->offLine = true;
  SaveData();
}

}  // namespace cf
