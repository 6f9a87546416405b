#include "app/save_commands.h"

#include <ostream>

#include "app/driver.h"
#include "core/data_manager.h"
#include "platform/analytics.h"
#include "platform/store.h"

namespace cf {

void RegisterSaveDriverCommands() {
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
