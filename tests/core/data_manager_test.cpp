/*
 * Checks how the player's record is loaded, changed, saved and repaired, by playing several game
 * starts against one store. A typical test sets the clock, starts, alters the record in memory or
 * its stored text, restarts, and compares what comes back. Restart has to come before a repeated
 * Start, since a second load in the same run changes nothing. The recovery tests rely on a save
 * leaving the text before it as the last good copy, so their expected gold follows from the order
 * of the changes. Days pass only when a test moves the clock, which keeps the day counts exact.
 */
#include "core/data_manager.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>

#include "core/day_time.h"
#include "core/save_fixture.h"
#include "platform/file_store.h"
#include "platform/json.h"
#include "platform/player_notice.h"

namespace cf {
namespace {

using test::SaveTest;
namespace fs = std::filesystem;

class DataManagerTest : public SaveTest {};

TEST_F(DataManagerTest, FirstStartStoresAFreshRecordAtOnce) {
  ASSERT_FALSE(store->HasKey("GameSave"));
  Start();
  EXPECT_TRUE(dm().isLoaded);
  EXPECT_FALSE(save().isNew);
  EXPECT_EQ(save().gold, 200);
  EXPECT_EQ(save().level, 1);
  EXPECT_EQ(save().totalSession, 0);
  EXPECT_EQ(save().daysPlayed, 1);
  EXPECT_EQ(store->saveCount(), 1);
  std::string why;
  // Parses the text that reached the store instead of trusting the object in memory; isNew must
  // already be false there, or the next start would look like a first one.
  auto rec = ReadGameSave(stored(), GameSave(), why);
  ASSERT_TRUE(rec) << why;
  EXPECT_FALSE(rec->isNew);
  EXPECT_EQ(*rec, save());
  // A second LoadData in the same run changes nothing.
  Start();
  EXPECT_EQ(store->saveCount(), 1);
}

// totalSession counts the starts after the first, daysPlayed the different days with a start, and
// totalDays the calendar days since the first. For gaps {0, 2, 0, 1} that gives 4 later starts, 1
// + 2 = 3 days played and 0 + 2 + 0 + 1 = 3 days passed.
TEST_F(DataManagerTest, LaterStartsCountSessionsAndDays) {
  struct Case {
    std::vector<int> dayGaps;  // days between consecutive starts after the first
    int totalSession, daysPlayed, totalDays;
  };
  const Case cases[] = {
      {{0}, 1, 1, 0},           // same day
      {{1}, 1, 2, 1},           // next day
      {{5}, 1, 2, 5},           // a later day
      {{0, 2, 0, 1}, 4, 3, 3},  // mixed
  };
  for (const Case& c : cases) {
    // Cases share one store, so it is emptied and the clock set back; otherwise the next case
    // would continue the counts of the one before.
    store->DeleteAll();
    SetClock("2026-12-23T10:00:00");
    Restart();
    Start();
    for (int gap : c.dayGaps) {
      // The clock moves before the start, because the start is what compares today with the stored
      // days.
      AddDays(gap);
      Restart();
      Start();
    }
    EXPECT_EQ(save().totalSession, c.totalSession) << ::testing::PrintToString(c.dayGaps);
    EXPECT_EQ(save().daysPlayed, c.daysPlayed) << ::testing::PrintToString(c.dayGaps);
    EXPECT_EQ(save().totalDays, c.totalDays) << ::testing::PrintToString(c.dayGaps);
  }
}

TEST_F(DataManagerTest, ChangeCurrencyChangesReportsAndSaves) {
  Start();
  std::vector<std::tuple<Currency, int, bool>> seen;
  int id =
      DataManager::AddCurrencyListener([&](Currency c, int bal, bool reload) { seen.emplace_back(c, bal, reload); });
  // The first start has already saved, so later counts are taken relative to this value.
  const int saves = store->saveCount();

  // A change of 0 ends early: no save, no listener call and no analytics event.
  dm().ChangeCurrency(Currency::Gold, 0, "Nothing");
  EXPECT_EQ(save().gold, 200);
  EXPECT_EQ(store->saveCount(), saves);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(EventRecorder::All().empty());

  // The fourth argument decides whether the change is reported to analytics, the fifth is handed
  // to the listeners as their reload flag. Both count as true when left out, as the Brick change
  // below shows.
  dm().ChangeCurrency(Currency::Gold, -100, "BuyMelee", true, false);
  EXPECT_EQ(save().gold, 100);
  EXPECT_EQ(store->saveCount(), saves + 1);
  // The comma in the pattern ends the number, so a stored 1000 would not pass for 100.
  EXPECT_NE(stored().find("\"gold\":100,"), std::string::npos);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_tuple(Currency::Gold, 100, false));

  dm().ChangeCurrency(Currency::Brick, 5, "Claim_Bricks_Mission");
  EXPECT_EQ(save().bricks, 5);
  EXPECT_EQ(seen.back(), std::make_tuple(Currency::Brick, 5, true));

  // Not reported when the caller says so; still saved.
  dm().ChangeCurrency(Currency::Brick, -2, "Quiet", false);
  EXPECT_EQ(save().bricks, 3);
  // Three changes that were not zero, three saves: each one writes at once.
  EXPECT_EQ(store->saveCount(), saves + 3);

  // Only two events for three changes, as the quiet one is left out. A loss is sent as a spend
  // with a positive value and an item_name, a gain as an earn with a source.
  ASSERT_EQ(EventRecorder::All().size(), 2u);
  EXPECT_EQ(DumpCompact(EventRecorder::All()[0]),
            R"({"service":"analytics","event":"spend_virtual_currency","params":)"
            R"({"virtual_currency_name":"Gold","value":100,"item_name":"BuyMelee"}})");
  EXPECT_EQ(DumpCompact(EventRecorder::All()[1]),
            R"({"service":"analytics","event":"earn_virtual_currency","params":)"
            R"({"virtual_currency_name":"Brick","value":5,"source":"Claim_Bricks_Mission"}})");
  // The listener is registered statically and holds a reference to the local list, so it has to go
  // before the list does.
  DataManager::RemoveCurrencyListener(id);
}

TEST_F(DataManagerTest, UnknownCurrencyChangesNoBalanceButStillSaves) {
  Start();
  const int saves = store->saveCount();
  // An unknown currency is logged and touches neither balance, yet the call still runs on to its
  // save, unlike a change of 0.
  dm().ChangeCurrency(Currency::None, 50, "Odd", false);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "ChangeCurrency: Lỗi loại Currency"));
  EXPECT_EQ(save().gold, 200);
  EXPECT_EQ(save().bricks, 0);
  EXPECT_EQ(store->saveCount(), saves + 1);
}

TEST_F(DataManagerTest, SoldierPriceGrowsWithGoldPurchasesOfThatType) {
  Start();
  save().countBuyMeleeGold = 3;
  save().countBuyRangerGold = 1;
  // The price is 100 plus 305 for each gold purchase of that type: 3 melee purchases give 1015, 1
  // ranger purchase gives 405. The two counters do not affect each other.
  EXPECT_EQ(dm().GetSoldierPrice(SoldierType::Melee), 100 + 3 * 305);
  EXPECT_EQ(dm().GetSoldierPrice(SoldierType::Range), 100 + 305);
  // A type outside the enum gets price 0 and an error in the log.
  EXPECT_EQ(dm().GetSoldierPrice(static_cast<SoldierType>(7)), 0);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Khong ton tai SoldierType nay"));
}

MissionData SixPlusTwo() {
  // Targets 1..8 tell the rows apart.
  MissionData d;
  // Eight rows over six event ids: rows 0 to 5 have ids 1 to 6, and rows 6 and 7 repeat ids 1 and
  // 2. Only the target is unique to a row.
  for (int i = 0; i < 8; ++i) d.missions.push_back({1 + i % 6, "row " + std::to_string(i), 5, i + 1});
  return d;
}
// Identifies the drawn rows by their targets. This works only while no progress has been made,
// because progressMission starts at the target and is what changes during play.
std::vector<int> Targets(const GameSave& s) {
  std::vector<int> t;
  for (const auto& m : s.saveMission) t.push_back(int(m.progressMission));
  return t;
}

// The first day takes rows 1 to 3 of the table and the day right after it rows 4 to 6; from then
// on the rows are drawn at random. The choice goes by calendar days, not by the number of starts,
// so {0} keeps the first set and {2} never sees the second.
TEST_F(DataManagerTest, MissionsOfTheFirstDaysThenRandomDistinctOnes) {
  const MissionData table = SixPlusTwo();
  struct Case {
    std::vector<int> dayGaps;  // days between starts after the first
    std::vector<int> targets;  // empty: three distinct random rows
  };
  const Case cases[] = {
      {{}, {1, 2, 3}}, {{0}, {1, 2, 3}}, {{1}, {4, 5, 6}},
      {{1, 1}, {}},    {{2}, {}},  // day 2 skipped: straight to random
  };
  for (const Case& c : cases) {
    store->DeleteAll();
    SetClock("2026-12-23T10:00:00");
    Restart();
    Start();
    // Missions are not part of the load itself: this call follows each start and compares the day
    // of the saved missions with today.
    dm().Load_SaveMission(table);
    for (int gap : c.dayGaps) {
      AddDays(gap);
      Restart();
      Start();
      dm().Load_SaveMission(table);
    }
    const auto got = Targets(save());
    const auto label = ::testing::PrintToString(c.dayGaps);
    if (!c.targets.empty()) {
      EXPECT_EQ(got, c.targets) << label;
    } else {
      ASSERT_EQ(got.size(), 3u) << label;
      EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), 3u) << label;
    }
    EXPECT_EQ(save().daysMissionCurrent, DayNumber()) << label;
    for (const auto& m : save().saveMission) EXPECT_FALSE(m.isGotReward) << label;
  }
}

TEST_F(DataManagerTest, SameDayRestartKeepsMissionProgressAndANewDayResetsTheClaim) {
  const MissionData table = SixPlusTwo();
  Start();
  dm().Load_SaveMission(table);
  // One change of each kind, progress, a single reward and the reward for the full set, so that
  // losing any of them on the same day would show.
  save().saveMission[1].progressMission = 0.5f;
  save().saveMission[2].isGotReward = true;
  save().isClaimMissionCompleteReward = true;
  dm().SaveData();

  Restart();
  Start();
  dm().Load_SaveMission(table);
  EXPECT_FLOAT_EQ(save().saveMission[1].progressMission, 0.5f);
  EXPECT_TRUE(save().saveMission[2].isGotReward);
  EXPECT_TRUE(save().isClaimMissionCompleteReward);

  AddDays(1);
  Restart();
  Start();
  dm().Load_SaveMission(table);
  EXPECT_EQ(Targets(save()), (std::vector<int>{4, 5, 6}));
  EXPECT_FALSE(save().isClaimMissionCompleteReward);
}

TEST_F(DataManagerTest, RandomDaysDrawThreeDifferentEventsWhileTheTableHasThem) {
  // A claim and a saved mission carry only the event id, so two gold missions
  // in one day would be claimed together.
  struct Case {
    // The first table has five different ids in eleven rows, so three different ones can be drawn.
    // The second has only ids 1 and 2, so a day must repeat one of them, though still with three
    // separate rows.
    std::vector<int> ids;
    std::size_t distinct;
  } cases[] = {{{3, 2, 1, 5, 2, 6, 1, 1, 1, 2, 2}, 3}, {{1, 1, 1, 2, 2, 2}, 2}};
  for (const Case& c : cases) {
    MissionData table;
    for (std::size_t i = 0; i < c.ids.size(); ++i) table.missions.push_back({c.ids[i], "row", 5, int(i) + 1});
    store->DeleteAll();
    SetClock("2026-12-23T10:00:00");
    Restart();
    Start();
    dm().Load_SaveMission(table);
    for (int day = 0; day < 40; ++day) {
      // The first step skips a day to get past the fixed second set, so all 40 days checked here
      // are random draws.
      AddDays(day == 0 ? 2 : 1);
      Restart();
      Start();
      dm().Load_SaveMission(table);
      std::set<int> ids, rows;
      // Targets are the row number plus 1, so the second set counts rows while the first counts
      // event ids.
      for (const auto& m : save().saveMission) ids.insert(m.idMission), rows.insert(int(m.progressMission));
      ASSERT_EQ(save().saveMission.size(), 3u);
      EXPECT_EQ(rows.size(), 3u) << "three different rows";
      EXPECT_EQ(ids.size(), c.distinct) << "day " << day;
    }
  }
}

// A day needs three missions; with a single row nothing is drawn, not even a partial list.
TEST_F(DataManagerTest, ShortMissionTableIsLoggedAndLeavesTheMissionsAlone) {
  Start();
  MissionData few;
  few.missions.push_back({1, "only", 5, 3});
  dm().Load_SaveMission(few);
  EXPECT_TRUE(save().saveMission.empty());
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Load_SaveMission: the mission table has 1 rows"));
}

TEST_F(DataManagerTest, SpinMomentSurvivesARestartToTheSecond) {
  // The extra 0.75 s shows that the fraction is dropped: the moment kept is 10:00:00 exactly.
  Clock::InjectSeconds(LocalDateTime{2026, 12, 23, 10, 0, 0}.ToLocalEpochSeconds() + 0.75);
  Start();
  EXPECT_EQ(dm().spinResetTimestamp, (LocalDateTime{2026, 12, 23, 10, 0, 0}));
  const LocalDateTime later{2026, 12, 24, 13, 45, 17};
  dm().spinResetTimestamp = later;
  dm().SaveData();
  // The record stores the moment as whole seconds counted from ORIGINAL_TIME, and loading adds
  // that base again.
  EXPECT_EQ(save().spinResetTime, later.ToLocalEpochSeconds() - Constant::ORIGINAL_TIME.ToLocalEpochSeconds());

  Restart();
  Start();
  EXPECT_EQ(dm().spinResetTimestamp, later);
}

TEST_F(DataManagerTest, PauseResumeAndQuitSave) {
  Start();
  const int saves = store->saveCount();
  save().gold = 777;  // changed in memory only, as the arena does
  // Pausing, resuming and quitting each save once, which is how gold changed only in memory
  // reaches the store. Only quitting marks the record as offLine.
  Application::SetPaused(*world, true);
  EXPECT_EQ(store->saveCount(), saves + 1);
  EXPECT_NE(stored().find("\"gold\":777"), std::string::npos);
  Application::SetPaused(*world, false);
  EXPECT_EQ(store->saveCount(), saves + 2);
  EXPECT_NE(stored().find("\"offLine\":false"), std::string::npos);
  Application::Quit(*world);
  EXPECT_EQ(store->saveCount(), saves + 3);
  EXPECT_NE(stored().find("\"offLine\":true"), std::string::npos);
}

// Before a load there is no record to trust, and a save here could put an empty one over the
// player's stored text. Both calls must leave the store without the key.
TEST_F(DataManagerTest, NothingIsSavedBeforeTheFirstLoad) {
  dm().SaveData();
  dm().ChangeCurrency(Currency::Gold, 10, "Early");
  EXPECT_EQ(store->saveCount(), 0);
  EXPECT_FALSE(store->HasKey("GameSave"));
}

TEST_F(DataManagerTest, ADroppedRecordIsRestoredFromTheBackupReference) {
  Start();
  save().gold = 1234;
  dm().SaveData();
  // Drops the live record while the manager goes on running; the next save has to bring it back
  // instead of writing nothing.
  dm().gameSave.reset();
  dm().SaveData();
  ASSERT_TRUE(dm().gameSave);
  EXPECT_EQ(save().gold, 1234);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "gameSave bị null, backup thành công"));
}

// A damaged stored text: the reason is logged, the text is kept aside, the
// previous good record (else a fresh one) comes back and saving goes on.
TEST_F(DataManagerTest, UnreadableStoredTextRecovers) {
  // Different ways to fail: text that does not parse, and valid JSON whose top level is not an
  // object.
  const char* bad[] = {
      "{\"isNew\":false,\"gold\":9",  // truncated
      "",                             // empty
      "\x01garbage\xff",              // garbage
      "[1,2,3]",                      // a JSON text of the wrong type
      "\"GameSave\"",
  };
  for (bool withBackup : {true, false}) {
    for (const char* text : bad) {
      const std::string label = std::string(withBackup ? "backup: " : "no backup: ") + text;
      store->DeleteAll();
      Log::ClearCapture();
      Restart();
      Start();                                        // first start: gold 200
      dm().ChangeCurrency(Currency::Gold, 300, "A");  // gold 500; the 200 text is the last good one
      dm().ChangeCurrency(Currency::Gold, 100, "B");  // gold 600; the 500 text is the last good one
      // Without the backup key there is no good copy left, so the expected result turns from the
      // restored 500 into a fresh 200.
      if (!withBackup) store->DeleteKey(DataManager::kBackupKey);
      store->SetString("GameSave", text);

      Restart();
      Start();
      EXPECT_TRUE(Log::Contains(LogLevel::Error, "Lỗi LoadData:")) << label;
      EXPECT_EQ(store->GetString(DataManager::kUnreadableKey), text) << label;
      EXPECT_TRUE(dm().isLoaded) << label;
      EXPECT_EQ(save().gold, withBackup ? 500 : 200) << label;
      // The restored record had 0 later sessions and this start adds one, while a fresh record
      // begins at 0.
      EXPECT_EQ(save().totalSession, withBackup ? 1 : 0) << label;
      std::string why;
      EXPECT_TRUE(ReadGameSave(stored(), GameSave(), why)) << label << ": " << why;

      // Saving goes on: the next change reaches the store and survives another start.
      dm().ChangeCurrency(Currency::Gold, 1, "C");
      Restart();
      Start();
      EXPECT_EQ(save().gold, withBackup ? 501 : 201) << label;
    }
  }
}

// With both copies unreadable a new game starts, and the player is told so. The text set aside is
// the main one, not the backup.
TEST_F(DataManagerTest, UnreadableBackupToo) {
  Start();
  store->SetString("GameSave", "{oops");
  store->SetString(std::string(DataManager::kBackupKey), "{also oops");
  Restart();
  Start();
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "the last good record is unreadable too"));
  EXPECT_EQ(PlayerNotice::History().back(),
            "Your save could not be read. It has been kept aside and a new game started.");
  EXPECT_EQ(save().totalSession, 0);
  EXPECT_FALSE(save().isNew);
  EXPECT_EQ(store->GetString(DataManager::kUnreadableKey), "{oops");
}

TEST_F(DataManagerTest, ExtremeStoredNumbersAreClampedAndSaturate) {
  store->SetString("GameSave", R"({"isNew":false,"gold":2147483600,"totalSession":2147483647,)"
                               R"("daysPlayed":2147483647,"timeLastOpen":-2147483648,"timeInstall":-2147483648,)"
                               R"("daysMissionCurrent":-2147483648,"daysMissionFirst":-2147483648})");
  Start();
  // The stored 2147483647 is cut to 1,000,000,000 on reading, which leaves room for this start to
  // add 1 without overflow.
  EXPECT_EQ(save().totalSession, 1'000'000'001);  // clamped on reading, then this start counted
  EXPECT_EQ(save().daysPlayed, 1'000'000'001);
  // The stored install day is the lowest int, so the distance to today does not fit in an int and
  // stays at the maximum.
  EXPECT_EQ(save().totalDays, 2147483647);
  // 2147483600 + 1000 is above 2147483647, so the balance stops at the maximum.
  dm().ChangeCurrency(Currency::Gold, 1000, "Big", false);
  EXPECT_EQ(save().gold, 2147483647);
  // The lowest int cannot be negated within an int. Added to the full balance it would give -1,
  // which is raised to 0.
  dm().ChangeCurrency(Currency::Gold, std::numeric_limits<int>::min(), "Huge spend", false);
  EXPECT_EQ(save().gold, 0);  // never negative, never wrapped
  dm().Load_SaveMission(SixPlusTwo());
  EXPECT_EQ(save().saveMission.size(), 3u);
  std::string why;
  EXPECT_TRUE(ReadGameSave(stored(), GameSave(), why)) << why;
}

// Record-level damage inside a readable store: the damaged text is kept, the
// last good record comes back, the player is told, and saving goes on.
TEST_F(DataManagerTest, DamagedRecordsRestoreTheLastGoodOne) {
  // Builds damaged variants of one good text. The typed one turns "gold":600 into "gold":"600" by
  // adding a quote on each side of the number; the last variant is 10 bytes over the size limit.
  auto damage = [](std::string text) {
    struct D {
      const char* label;
      std::string text;
    };
    std::string mangled = text, typed = text, noIsNew = text;
    mangled.replace(mangled.find("\"level\""), 7, "\"levem\"");
    typed.replace(typed.find("\"gold\":"), 7, "\"gold\":\"");
    typed.insert(typed.find(',', typed.find("\"gold\":")), "\"");
    noIsNew.replace(noIsNew.find("\"isNew\":false,"), 14, "");
    return std::vector<D>{{"one changed byte in a key", mangled},
                          {"a value of the wrong type", typed},
                          {"no isNew", noIsNew},
                          {"empty", ""},
                          {"huge", std::string(kMaxGameSaveBytes + 10, '{')}};
  };
  SetClock("2026-12-23T10:00:00");
  Start();
  dm().ChangeCurrency(Currency::Gold, 300, "A");  // gold 500: the last good text
  dm().ChangeCurrency(Currency::Gold, 100, "B");  // gold 600
  // A copy, not a reference, because the loop empties the store before each case and refills it
  // from here.
  const auto base = store->values();
  for (const auto& d : damage(stored())) {
    store->DeleteAll();
    for (const auto& [k, v] : base) {
      if (auto* str = std::get_if<std::string>(&v)) store->SetString(k, *str);
    }
    store->SetString("GameSave", d.text);
    Log::ClearCapture();
    PlayerNotice::Clear();
    Restart();
    Start();
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Lỗi LoadData:")) << d.label;
    EXPECT_EQ(save().gold, 500) << d.label;
    EXPECT_EQ(save().totalSession, 1) << d.label;
    ASSERT_FALSE(PlayerNotice::History().empty()) << d.label;
    EXPECT_NE(PlayerNotice::History().back().find("nothing is lost"), std::string::npos) << d.label;
    // The copy set aside is compared only for texts within the size limit.
    if (d.text.size() <= kMaxGameSaveBytes) {
      EXPECT_EQ(store->GetString(DataManager::kUnreadableKey), d.text) << d.label;
    }
    // Two saves later the record is still the restored one, and it survives another start.
    dm().ChangeCurrency(Currency::Gold, 1, "C");
    // The second save matters: by then the last good copy has been replaced too, so both stored
    // texts come from the restored record. 500 + 1 + 1 gives the 502 below.
    dm().ChangeCurrency(Currency::Gold, 1, "D");
    Restart();
    Start();
    EXPECT_EQ(save().gold, 502) << d.label;
  }
}

// Record-level damage inside store files that parse: the folder store's two
// copies, as the game meets them after a crash, a disk fault or an edit.
TEST_F(DataManagerTest, DamagedRecordsInTheStoreFilesTable) {
  // mkdtemp writes the chosen name into this array, so it cannot be a string literal behind a
  // pointer.
  char tmpl[] = "/tmp/cf_dm_store_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  auto openStore = [&] {
    std::string error;
    auto s = FolderStore::Open(dir, error);
    EXPECT_TRUE(s) << error;
    // Taken before the move, since the unique_ptr is empty once Store::Set has it.
    FolderStore* raw = s.get();
    Store::Set(std::move(s));
    return raw;
  };
  auto fileText = [](const std::string& path) { return ReadTextFile(path).value_or(""); };
  // Rewrites the GameSave of one store file with `edit` applied (the file itself stays valid JSON).
  auto damage = [&](const std::string& path, const std::function<std::string(std::string)>& edit) {
    // The record is a string inside the file's JSON, so damage to it goes unnoticed when the file
    // is parsed and shows only when the record is read.
    auto j = *ParseJson(fileText(path));
    j["GameSave"] = edit(j["GameSave"].get<std::string>());
    j.erase(std::string(DataManager::kBackupKey));  // no in-store copy to fall back on: only the other file
    std::ofstream(path, std::ios::binary | std::ios::trunc) << DumpCompact(j);
  };
  auto mangle = [](std::string t) { return t.replace(t.find("\"gold\""), 6, "\"golb\""); };
  // Turns "level":1 into "level":"1","x":1, which is still valid JSON but has a string where a
  // number belongs.
  auto retype = [](std::string t) { return t.replace(t.find("\"level\":"), 8, "\"level\":\"1\",\"x\":"); };
  auto drop = [](std::string) { return std::string(); };
  struct Case {
    const char* label;
    std::function<void()> harm;
    int gold;   // the record the game goes on with
    bool told;  // the player is told
  };
  // After the two changes in the loop the main file holds gold 600 and the .bak file 500. A case
  // therefore expects 500 while the .bak record is good, and a fresh 200 when neither is.
  const std::string main = dir + "/store.json", bak = dir + "/store.json.bak";
  const Case cases[] = {
      {"a mangled key in store.json, the backup good", [&] { damage(main, mangle); }, 500, true},
      {"a wrong type in store.json, the backup good", [&] { damage(main, retype); }, 500, true},
      {"an empty record in store.json, the backup good", [&] { damage(main, drop); }, 500, true},
      {"the record missing from store.json, the backup good",
       [&] {
         auto j = *ParseJson(fileText(main));
         j.erase("GameSave");
         j.erase(std::string(DataManager::kBackupKey));
         std::ofstream(main, std::ios::trunc) << DumpCompact(j);
       },
       500, true},
      {"both copies damaged", [&] { damage(main, mangle), damage(bak, retype); }, 200, true},
      {"store.json unreadable, the backup's record damaged",
       [&] {
         std::ofstream(main, std::ios::trunc) << "{oops";
         damage(bak, mangle);
       },
       200, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    openStore();
    Restart();
    Start();                                        // gold 200
    dm().ChangeCurrency(Currency::Gold, 300, "A");  // gold 500; the backup file holds 200
    dm().ChangeCurrency(Currency::Gold, 100, "B");  // gold 600; the backup file holds 500
    c.harm();
    // Clears earlier notices, so that what is found below comes from the start after the damage.
    PlayerNotice::Clear();
    Restart();
    // The files were changed behind the open store, so the folder is opened again for Start to
    // read them from disk.
    openStore();
    Start();
    EXPECT_EQ(save().gold, c.gold) << c.label;
    EXPECT_EQ(!PlayerNotice::History().empty(), c.told) << c.label;
    // No rotation ever puts a fresh or damaged record over the good copy: two saves later and
    // after another start, the restored record is still there.
    dm().ChangeCurrency(Currency::Gold, 1, "C");
    dm().ChangeCurrency(Currency::Gold, 1, "D");
    Restart();
    openStore();
    Start();
    // The gold of the restored or fresh record plus the two single coins, so 502 or 202.
    EXPECT_EQ(save().gold, c.gold + 2) << c.label;
    bool keptAside = false;
    for (const auto& e : fs::directory_iterator(dir))
      keptAside = keptAside || e.path().filename().string().find("unreadable") != std::string::npos;
    EXPECT_TRUE(keptAside) << c.label << ": the damaged copy is kept for rescue";
  }
  // Puts a memory store back before the folder is deleted, so no store is left working on a
  // removed directory.
  Store::Set(std::make_unique<MemoryStore>());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cf
