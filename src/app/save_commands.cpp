#include "app/save_commands.h"

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/driver.h"
#include "core/data_manager.h"
#include "core/game_save.h"
#include "platform/analytics.h"
#include "platform/store.h"

namespace cf {
namespace {

// Puts `rec` where the game reads it: the store (for a start still to load
// it) and, once loaded, the live record itself (the shared object every
// holder of the record points at).
void PutRecord(const GameSave& rec) {
  DataManager* dm = DataManager::instanceOrNull();
  const std::string key = dm ? dm->storeKey() : "GameSave";
  KeyValueStore& store = Store::Get();
  store.SetString(key, WriteGameSave(rec));
  store.Save();
  if (dm && dm->isLoaded && dm->gameSave) *dm->gameSave = rec;
}

// The record a change starts from: the live one, else the stored one, else a
// fresh one. A script's first line runs before the start-up has read the
// store; the read it is about to make is made now (it happens once), so a
// first start stays a first start, only with the script's values.
GameSave CurrentRecord() {
  DataManager* dm = DataManager::instanceOrNull();
  if (dm && !dm->isLoaded) dm->LoadData();
  if (dm && dm->isLoaded && dm->gameSave) return *dm->gameSave;
  const std::string key = dm ? dm->storeKey() : "GameSave";
  KeyValueStore& store = Store::Get();
  std::string why;
  if (store.HasKey(key))
    if (auto rec = ReadGameSave(store.GetString(key), GameSave(), why)) return *rec;
  return GameSave();
}

// `text` as a record; the driver is strict where a player's old save is not:
// a member the record would drop with a warning is refused.
std::optional<GameSave> StrictRecord(const std::string& text, const GameSave& base, std::string& error) {
  std::string why;
  std::vector<std::string> warnings;
  auto rec = ReadGameSave(text, base, why, &warnings);
  if (!rec) {
    error = "not a GameSave record: " + why;
    return std::nullopt;
  }
  if (!warnings.empty()) {
    error = warnings.front();
    return std::nullopt;
  }
  return rec;
}

// The line after its first `words` words, as written (quotes kept), trimmed.
std::string RestOfLine(const std::string& line, int words) {
  std::size_t i = 0;
  auto skipSpace = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  for (int w = 0; w < words; ++w) {
    skipSpace();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  skipSpace();
  std::size_t end = line.size();
  while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r' || line[end - 1] == '\n'))
    --end;
  return line.substr(i, end - i);
}

bool SaveCommand(Driver& d, const Driver::Args& a, std::string& error) {
  const char* usage = "usage: save set FIELD JSON | save load FILE";
  if (a.size() >= 4 && a[1] == "set") {
    // The value keeps its quotes: the driver's word splitting would eat them.
    std::string text = RestOfLine(d.line(), 3);
    std::string why;
    auto value = ParseJson(text, &why);
    if (!value) {
      error = "'" + text + "' is not JSON: " + why;
      return false;
    }
    GameSave base = CurrentRecord();
    OrderedJson j = GameSaveToJson(base);
    auto it = j.find(a[2]);
    if (it == j.end()) {
      error = "GameSave has no field '" + a[2] + "'";
      return false;
    }
    *it = *value;
    auto rec = StrictRecord(j.dump(), base, error);
    if (!rec) return false;
    PutRecord(*rec);
    return true;
  }
  if (a.size() == 3 && a[1] == "load") {
    std::ifstream in(a[2], std::ios::binary);
    if (!in) {
      error = "cannot open '" + a[2] + "'";
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    CurrentRecord();  // the start-up's own read first, as for `save set`
    auto rec = StrictRecord(text.str(), GameSave(), error);
    if (!rec) {
      error = a[2] + ": " + error;
      return false;
    }
    rec->isNew = false;  // a record put in place is a player's, never the marker of a first start
    PutRecord(*rec);
    return true;
  }
  error = usage;
  return false;
}

}  // namespace

void RegisterSaveDriverCommands() {
  Driver::RegisterCommand("save", SaveCommand);
  Driver::RegisterPrinter("save", [](Driver& d, const Driver::Args& a, std::string& error) {
    if (a.size() != 2) {
      error = "usage: print save";
      return false;
    }
    const std::string key = DataManager::exists() ? DataManager::instanceOrNull()->storeKey() : "GameSave";
    KeyValueStore& store = Store::Get();
    if (!store.HasKey(key)) {
      error = "no \"" + key + "\" record is stored yet";
      return false;
    }
    d.out() << store.GetString(key) << "\n";
    return true;
  });
  Driver::RegisterPrinter("field", [](Driver& d, const Driver::Args& a, std::string& error) {
    if (a.size() != 3) {
      error = "usage: print field NAME";
      return false;
    }
    DataManager* dm = DataManager::instanceOrNull();
    if (!dm || !dm->gameSave) {
      error = "no DataManager holds a record";
      return false;
    }
    OrderedJson j = GameSaveToJson(*dm->gameSave);
    auto it = j.find(a[2]);
    if (it == j.end()) {
      error = "GameSave has no field '" + a[2] + "'";
      return false;
    }
    d.out() << DumpCompact(*it) << "\n";
    return true;
  });
  Driver::RegisterPrinter("events", [](Driver& d, const Driver::Args& a, std::string& error) {
    if (a.size() != 2) {
      error = "usage: print events";
      return false;
    }
    for (const auto& line : EventRecorder::TakeSinceMark()) d.out() << DumpCompact(line) << "\n";
    return true;
  });
}

}  // namespace cf
