// LevelManager and Level: one normal level of the main scene.
//
// The manager picks the definition for the saved level number (falling back
// when it is missing), builds a fresh copy of it under `map`, has its arena
// restore the saved army, reports the start and counts whole seconds of game
// time (LevelStarted). It holds the stage of the level (road or arena) that the camera and
// the board input read. The dying state of a unit asks DecideBattle after
// every death; the first decision stands, and a win waits for the end of its
// frame so a last soldier falling in the same frame as the last enemy still
// loses the level. WIN and LOSE freeze the field and announce LevelEnded;
// the analytics report it and the HUD takes over the end of the level.
#pragma once

#include <string>
#include <vector>

#include "core/level_data.h"
#include "core/singleton.h"
#include "platform/coroutine.h"

namespace cf {

class Arena;
class AgentSystem;

enum class LevelState : int { HomeScreen = 0, RunMode = 1, ArenaMode = 2, EndLevel = 3 };

class Level : public Component {
 public:
  int level = 0;
  std::vector<RoadDefinition> roads;
  Ref<Arena> arena;
  Ref<GameObject> trapParent;
  Ref<GameObject> soldiersParent;
  std::vector<Ref<GameObject>> roadObjects;  // the Road objects, in travel order

  // Authoring helpers: the number after the first "_" of the object's name,
  // and the two child nodes by name.
  void SetLevelID();
  void GetTrapObject();
  void GetSoldiersObject();
};

// Template name of a level copy ("Level_12").
std::string LevelTemplateName(int level);
// Registers one template per level of the table.
void RegisterLevelTemplates(const LevelData& data);

class LevelManager : public Singleton<LevelManager> {
 public:
  int currentTimePlay = 0;
  LevelState levelState = LevelState::RunMode;
  Ref<AgentSystem> agentSystem;  // drives the navigation agents of every unit; off until Fight
  Ref<Level> currentLevel;
  Ref<Transform> map;

  void Start() override;
  void LateUpdate() override;

  void InitLevel(int level);
  void CountTime();
  void SwitchStateLevel(LevelState state, std::function<void()> OnEnterState = {});
  void WIN();
  void LOSE();

  // Called by the dying state after every death on the arena.
  void DecideBattle();
  bool decided() const { return decided_; }

  // The level's navigation system (agentSystem).
  void SetAgentSystemEnabled(bool on);
  bool agentSystemEnabled() const { return agentSystemOn_; }

  // Skips InitLevel on Start (the headless arena entry builds the level itself).
  bool initOnStart = true;

 private:
  Coroutine I_CountTime();
  void ApplyAgentSystem(bool on);
  CoroutineHandle timer_count;
  bool decided_ = false;
  bool pendingWin_ = false;
  bool agentSystemOn_ = false;
};

}  // namespace cf
