/*
 * Lets a script enter a level's arena with a chosen army, start the battle and read how it stands.
 * The arena command parses its arguments into a shared static and loads a scene whose callback
 * reads them back, since that callback takes no parameters. The printer, the conditions and the
 * scene field look up the live managers on each call, so they hold no pointer across a scene
 * change.
 */
#include "app/level_commands.h"

#include <ostream>

#include "app/driver.h"
#include "arena/arena.h"
#include "boot/arena_stage.h"
#include "core/game_manager.h"
#include "level/level_manager.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace cf {
namespace {

struct PendingArena {
  int level = 1;
  std::vector<SavedCell> army;
};
// The request stays here after the load, so loading ArenaStage again by name enters the same level
// with the same army until another arena command replaces it.
PendingArena& Pending() {
  static PendingArena p;
  return p;
}

const char* StateName(LevelState s) {
  switch (s) {
    case LevelState::HomeScreen:
      return "HomeScreen";
    case LevelState::RunMode:
      return "RunMode";
    case LevelState::ArenaMode:
      return "ArenaMode";
    case LevelState::EndLevel:
      return "EndLevel";
  }
  return "?";
}

// The order of the checks matters: units are only counted once the battle is decided. One living
// soldier out of three then gives "won"; none, or an empty army, gives "lost".
std::string BattleText() {
  LevelManager* lm = LevelManager::instanceOrNull();
  Arena* a = Arena::instanceOrNull();
  if (!lm || !a) return "";
  if (!a->battleStarted()) return "off";
  if (!lm->decided()) return "on";
  for (auto& u : a->soldiersInArena)
    if (u && u->isAlive) return "won";
  return "lost";
}

}  // namespace

void RegisterLevelDriverCommands() {
  // The callback reads the request when the scene loads, not at registration, so it sees the
  // latest command.
  SceneManager::Register("ArenaStage", [] { EnterArenaStage(Pending().level, Pending().army); });

  Driver::RegisterCommand("arena", [](Driver& d, const Driver::Args& a, std::string& error) {
    if (a.size() < 2) {
      error = "usage: arena LEVEL [x,y,type,level ...]";
      return false;
    }
    // Filled as a local and copied over only after all arguments have parsed, so a bad cell leaves
    // the previous request untouched.
    PendingArena p;
    int64_t level = 0;
    if (std::string why = Driver::ParseWhole(a[1], 1, 1'000'000, level); !why.empty()) {
      error = "arena: " + why + " (a level number)";
      return false;
    }
    p.level = int(level);
    for (std::size_t i = 2; i < a.size(); ++i) {
      SavedCell c;
      if (!ParseSavedCell(a[i], c)) {
        error = "'" + a[i] + "' is not a cell x,y,type,level";
        return false;
      }
      p.army.push_back(c);
    }
    // The start-up sequence would replace the arena with the main scene when it
    // ends, so an arena entered during start-up waits for it first.
    if (GameManager* gm = GameManager::instanceOrNull(); gm && !gm->isLoadedFirstOpen) {
      if (!d.AdvanceUntil(
              [] {
                // Looked up again on each check because frames run in between; a manager that has
                // gone also ends the wait.
                GameManager* g = GameManager::instanceOrNull();
                return !g || (g->isLoadedFirstOpen && World::Current().activeSceneName() == "Main");
              },
              20.0)) {
        error = "the start-up sequence did not reach the main scene";
        return false;
      }
    }
    Pending() = p;
    SceneManager::LoadScene("ArenaStage");
    // The load lands at the end of one frame and the new units start in the next.
    d.AdvanceSeconds(2.0 / 60.0);
    // The scene callback returns nothing, so a missing Arena after the wait is how a failed entry
    // shows.
    if (!Arena::instanceOrNull()) {
      error = "level " + a[1] + " has no arena to enter";
      return false;
    }
    return true;
  });

  Driver::RegisterCommand("fight", [](Driver&, const Driver::Args&, std::string& error) {
    Arena* a = Arena::instanceOrNull();
    if (!a) {
      error = "no arena in this scene";
      return false;
    }
    a->StartBattle();
    return true;
  });

  Driver::RegisterPrinter("arena", [](Driver& d, const Driver::Args&, std::string& error) {
    Arena* a = Arena::instanceOrNull();
    if (!a) {
      error = "no arena in this scene";
      return false;
    }
    std::ostream& out = d.out();
    // Counts down so that row 0 prints last, at the bottom. Level 0 marks an empty cell, and a
    // Range unit of level 3 prints as R3.
    for (int y = kArenaHeight - 1; y >= 0; --y) {
      out << "row " << y << ":";
      for (int x = 0; x < kArenaWidth; ++x) {
        const DataMatrix& c = a->matrixArena[x][y];
        out << " "
            << (c.level == 0 ? std::string("--")
                             : std::string(c.type == SoldierType::Range ? "R" : "M") + std::to_string(c.level));
      }
      out << "\n";
    }
    // Dead units and null references still count in the total but add no health: five entries with
    // three alive at 10 each print "3/5 alive, health 30".
    auto units = [&](const char* side, const std::vector<Ref<SoldierBase>>& list) {
      int alive = 0, hp = 0;
      for (auto& u : list)
        if (u && u->isAlive) ++alive, hp += u->health;
      out << side << ": " << alive << "/" << list.size() << " alive, health " << hp << "\n";
    };
    units("army", a->soldiersInArena);
    units("enemy", a->enemyInArena);
    out << "battle=" << BattleText() << "\n";
    return true;
  });

  Driver::RegisterCondition("state", [](Driver&, const std::string& v, std::string& error) -> std::optional<bool> {
    if (v != "RunMode" && v != "ArenaMode" && v != "HomeScreen" && v != "EndLevel") {
      error = "state is RunMode, ArenaMode, HomeScreen or EndLevel";
      return std::nullopt;
    }
    LevelManager* lm = LevelManager::instanceOrNull();
    return lm && v == StateName(lm->levelState);
  });

  Driver::RegisterCondition("battle", [](Driver&, const std::string& v, std::string& error) -> std::optional<bool> {
    if (v != "won" && v != "lost" && v != "on") {
      error = "battle is won, lost or on";
      return std::nullopt;
    }
    // Before the battle starts the text is "off", and without an arena it is empty; neither is an
    // accepted value, so the condition is then false.
    return BattleText() == v;
  });

  Driver::RegisterSceneField([]() -> std::string {
    LevelManager* lm = LevelManager::instanceOrNull();
    return lm ? std::string("state=") + StateName(lm->levelState) : std::string();
  });
}

}  // namespace cf
