// LevelManager: builds one normal level of the main scene and judges it.
//
// The manager picks the definition for the saved level number (falling back
// when it is missing), builds a fresh copy of it under `map`, has its arena
// restore the saved army, reports the start and counts whole seconds of game
// time (LevelStarted). It sits above the road, the arena and the soldiers it
// builds the level from; they never call it. They read the level's stage and
// copy from the game context, and announce on the World's bus what the
// manager answers: BattleStarted switches the navigation on, and UnitFell
// (after every death) and BattleLinedUp (both armies sent to fight) decide
// the battle. The first decision stands, and a win waits for the end of its
// frame so a last soldier falling in the same frame as the last enemy still
// loses the level. WIN and LOSE freeze the field and announce LevelEnded;
// the analytics report it and the HUD takes over the end of the level.
//
// The scene's manager is held by the game context (LevelManager.ins reads
// it), so a fresh World has none and a test needs no reset.
#pragma once

#include <string>
#include <vector>

#include "core/level.h"
#include "core/level_data.h"
#include "platform/coroutine.h"

namespace cf {

class Arena;
class AgentSystem;
class GameContext;

// Template name of a level copy ("Level_12").
std::string LevelTemplateName(int level);
// Registers one template per level of the table.
void RegisterLevelTemplates(const LevelData& data);

class LevelManager : public Component {
 public:
  // The scene's manager, held by the game context; ins() logs when there is none.
  static LevelManager* ins();
  static LevelManager* instanceOrNull();
  static bool exists() { return instanceOrNull() != nullptr; }

  int currentTimePlay = 0;
  // The stage and the level copy live in the game context, where the pieces
  // below this folder read them; these are the manager's names for them.
  LevelState& levelState;
  Ref<AgentSystem> agentSystem;  // drives the navigation agents of every unit; off until Fight
  Ref<Level>& currentLevel;
  Ref<Transform> map;

  LevelManager();

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void LateUpdate() override;

  void InitLevel(int level);
  void CountTime();
  void SwitchStateLevel(LevelState state, std::function<void()> OnEnterState = {});
  void WIN();
  void LOSE();

  // After every death on the arena (UnitFell) and once both armies stand in
  // their fight states (BattleLinedUp).
  void DecideBattle();
  bool decided() const { return decided_; }

  // The level's navigation system (agentSystem); on when the battle starts.
  void SetAgentSystemEnabled(bool on);
  bool agentSystemEnabled() const { return agentSystemOn_; }

  // Skips InitLevel on Start (the headless arena entry builds the level itself).
  bool initOnStart = true;

 private:
  GameContext& game_;
  Coroutine I_CountTime();
  void ApplyAgentSystem(bool on);
  CoroutineHandle timer_count;
  bool decided_ = false;
  bool pendingWin_ = false;
  bool agentSystemOn_ = false;
};

}  // namespace cf
