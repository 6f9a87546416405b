#include "boot/game.h"

#include <functional>
#include <ostream>
#include <vector>

#include "boot/boot_scenes.h"
#include "challenge/register_challenge.h"
#include "collection/register_collection.h"
#include "combat/soldier_data.h"
#include "core/arena_stage.h"
#include "core/content_report.h"
#include "core/game_registry.h"
#include "core/game_settings.h"
#include "core/level_data.h"
#include "core/level_record.h"
#include "core/mission_data.h"
#include "meta/register_meta.h"
#include "platform/log.h"
#include "platform/sound_bank.h"
#include "presentation/object_pooler.h"
#include "presentation/sound_manager.h"

namespace cf {
namespace {

struct ContentCheck {
  const char* file;
  std::function<void(ContentReport&)> load;
};

// Every content table, one loader each; later tables add a line here.
std::vector<ContentCheck> ContentChecks() {
  return {
      {"settings.json", [](ContentReport& r) { LoadGameSettings(ContentPath("settings.json"), "", r); }},
      {"missions.json", [](ContentReport& r) { LoadMissionData(ContentPath("missions.json"), r); }},
      {"soldiers.json", [](ContentReport& r) { LoadSoldierTable(ContentPath("soldiers.json"), r); }},
      {"levels.json", [](ContentReport& r) { LoadLevelData(ContentPath("levels.json"), r); }},
      {"pools.json", [](ContentReport& r) { LoadPoolTable(ContentPath("pools.json"), r); }},
      {"sounds.json",
       [](ContentReport& r) {
         for (auto& e : SoundBank::LoadFile(ContentPath("sounds.json"), "content/sounds.json")) r.errors.push_back(e);
         LoadSoundTable(ContentPath("sounds.json"), r);
       }},
  };
}

}  // namespace

void RegisterGame() {
  SoundBank::LoadContent();
  GameRegistry registry;
  RegisterBootScenes(registry);
  RegisterMetaPopups(registry);
  RegisterChallenge(registry);
  RegisterCollection(registry);
  RegisterLevelContent();
  InstallGameSaveLevelRecord();
}

int RunContentChecks(std::ostream& out, std::ostream& err) {
  const bool echo = Log::echo();
  Log::SetEcho(false);  // the problems are printed below, once
  std::size_t problems = 0, tables = 0;
  for (const auto& c : ContentChecks()) {
    ContentReport r{std::string("content/") + c.file, {}};
    c.load(r);
    ++tables;
    for (const auto& e : r.errors) err << e << "\n";
    problems += r.errors.size();
  }
  Log::SetEcho(echo);
  if (problems > 0) {
    err << "content: " << problems << " problem(s) in " << tables << " table(s)\n";
    return 1;
  }
  out << "content: " << tables << " table(s) checked, no problems\n";
  return 0;
}

}  // namespace cf
