/*
 * Registers everything the game owns with the runtime and, as a separate job, checks the content
 * tables for mistakes. Both work from explicit lists: RegisterGame calls one registrar after
 * another, while RunContentChecks walks rows of file names and loaders, hands each loader a fresh
 * report and adds up what it finds there. ContentTableCount reads the same rows, so its number
 * cannot drift from the one in the summary line.
 */
#include "boot/game.h"

#include <functional>
#include <ostream>
#include <vector>

#include "boot/boot_scenes.h"
#include "challenge/challenge_content.h"
#include "challenge/register_challenge.h"
#include "collection/register_collection.h"
#include "collection/statue_table.h"
#include "combat/soldier_data.h"
#include "core/arena_stage.h"
#include "core/content_report.h"
#include "core/game_registry.h"
#include "core/game_settings.h"
#include "core/level_data.h"
#include "core/level_record.h"
#include "core/mission_data.h"
#include "meta/meta_popups.h"
#include "meta/lucky_spin.h"
#include "meta/register_meta.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/sound_bank.h"
#include "presentation/object_pooler.h"
#include "presentation/sound_manager.h"

namespace cf {
namespace {

// One row of the check. The file name serves only as the report's label; the loader builds its own
// path, so a new row names its file in both places.
struct ContentCheck {
  const char* file;
  std::function<void(ContentReport&)> load;
};

// Every table the game reads, from the folder the game reads it from
// (ContentPath honours $CROWDFORGE_CONTENT), one loader each. A new table adds
// one line here; the check prints how many lines it ran.
std::vector<ContentCheck> ContentChecks() {
  return {
      {"settings.json", [](ContentReport& r) { LoadGameSettings(ContentPath("settings.json"), "", r); }},
      {"missions.json", [](ContentReport& r) { LoadMissionData(ContentPath("missions.json"), r); }},
      {"soldiers.json", [](ContentReport& r) { LoadSoldierTable(ContentPath("soldiers.json"), r); }},
      {"levels.json", [](ContentReport& r) { LoadLevelData(ContentPath("levels.json"), r); }},
      {"pools.json", [](ContentReport& r) { LoadPoolTable(ContentPath("pools.json"), r); }},
      {"statues.json", [](ContentReport& r) { LoadStatueTable(ContentPath("statues.json"), r); }},
      {"lucky_spin.json", [](ContentReport& r) { LoadLuckySpin(ContentPath("lucky_spin.json"), r); }},
      {"sounds.json",
       [](ContentReport& r) {
         // The bank's loader returns its errors instead of taking the report, so they are copied
         // in to be printed and counted with those of the sound table, which reads the same file.
         for (auto& e : SoundBank::LoadFile(ContentPath("sounds.json"), "content/sounds.json")) r.errors.push_back(e);
         LoadSoundTable(ContentPath("sounds.json"), r);
       }},
      {"level_rise.json", [](ContentReport& r) { LoadLevelRise(ContentPath("level_rise.json"), r); }},
      {"lucky_box.json", [](ContentReport& r) { LoadLuckyBox(ContentPath("lucky_box.json"), r); }},
      {"animations.json",
       [](ContentReport& r) {
         for (auto& e : LoadAnimatorControllersFile(ContentPath("animations.json"), "content/animations.json").errors)
           r.errors.push_back(e);
       }},
      {"remote_config.json", [](ContentReport& r) { CheckRemoteConfigFile(ContentPath("remote_config.json"), r); }},
      {"challenge.json", [](ContentReport& r) { LoadChallengeContent(ContentPath("challenge.json"), r); }},
  };
}

}  // namespace

// The registry is a local that ends with this call, so a registrar must not keep its address.
void RegisterGame() {
  SoundBank::LoadContent(ContentPath("sounds.json"));
  GameRegistry registry;
  RegisterBootScenes(registry);
  RegisterMetaPopups(registry);
  RegisterChallenge(registry);
  RegisterCollection(registry);
  RegisterLevelContent();
  InstallGameSaveLevelRecord();
}

// Builds the rows only to count them; no loader runs.
std::size_t ContentTableCount() { return ContentChecks().size(); }

// A table with problems does not stop the loop, so one run lists the problems of every table.
int RunContentChecks(std::ostream& out, std::ostream& err) {
  const bool echo = Log::echo();
  Log::SetEcho(false);  // the problems are printed below, once
  std::size_t problems = 0, tables = 0;
  for (const auto& c : ContentChecks()) {
    // The label starts with content/ whatever folder ContentPath resolves to, so messages read the
    // same everywhere.
    ContentReport r{std::string("content/") + c.file, {}};
    c.load(r);
    ++tables;
    for (const auto& e : r.errors) err << e << "\n";
    problems += r.errors.size();
  }
  // The caller's echo setting is put back before the summary, so both ways out restore it.
  Log::SetEcho(echo);
  if (problems > 0) {
    // The second number is the tables checked, not the tables at fault: three errors in one file
    // read as 3 problems in 13 tables.
    err << "content: " << problems << " problem(s) in " << tables << " table(s)\n";
    return 1;
  }
  out << "content: " << tables << " table(s) checked, no problems\n";
  return 0;
}

}  // namespace cf
