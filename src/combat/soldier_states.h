// The eight state objects of a normal-mode unit. Each unit owns one of each
// kind for its whole life; only the fight state keeps anything of its own
// (whether the run animation has started for the current approach).
#pragma once

#include <vector>

#include "combat/soldier_base.h"

namespace cf {

class SoldierBase_NormalState : public SoldierBaseState {
 public:
  void EnterState(SoldierBase& s) override;
};

// The crowd on the road (src/runner/soldier_run_states.cpp): contacts with
// the road's objects act by the other object's tag.
class SoldierBase_RunState : public SoldierBaseState {
 public:
  void EnterState(SoldierBase& s) override;
  void TriggerEnterState(SoldierBase& s, GameObject* other) override;
  void CollisionEnterState(SoldierBase& s, GameObject* other) override;
};

class SoldierBase_MergeState : public SoldierBaseState {
 public:
  void EnterState(SoldierBase& s) override;
};

class SoldierBase_FightState : public SoldierBaseState {
 public:
  void EnterState(SoldierBase& s) override;
  void UpdateState(SoldierBase& s) override;
  // The nearest living opponent; ties go to the later one in the list.
  static SoldierBase* FindNearestOpponent(const SoldierBase& soldierCheck,
                                          const std::vector<Ref<SoldierBase>>& Opponents);

 private:
  bool isPlayAnimRun = false;
};

class SoldierBase_DieBattleState : public SoldierBaseState {
 public:
  void EnterState(SoldierBase& s) override;
};

class SoldierBase_DieRunState : public SoldierBaseState {
 public:
  void EnterState(SoldierBase& s) override;
};

class SoldierBase_LockState : public SoldierBaseState {
 public:
  void EnterState(SoldierBase& s) override;
};

class SoldierBase_VictoryState : public SoldierBaseState {
 public:
  void EnterState(SoldierBase& s) override;
  void UpdateState(SoldierBase& s) override;
};

}  // namespace cf
