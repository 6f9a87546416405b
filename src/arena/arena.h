// Arena: the 5 x 3 board of the player's army and the field of the battle.
//
// The arena keeps per cell the type and level of the soldier standing there
// and the player's units in the order they were placed; the enemy army is
// authored with the level and listed in `enemyInArena`. Every change of the
// board ends with CheckCanMerge so the hints always match the cells. The
// board is written to the save record only when the battle starts, so the
// army that comes back next level is the one that stood at Fight, whatever
// the battle did to it. The rules that only read cells live in
// data_matrix.h; this class applies them to units.
#pragma once

#include <vector>

#include "combat/battlefield.h"
#include "combat/soldier_base.h"
#include "core/data_matrix.h"
#include "platform/camera.h"
#include "platform/object.h"

namespace cf {

// The two armies (soldiersInArena, enemyInArena) are the Battlefield's.
class Arena : public Battlefield {
 public:
  BoardCells matrixArena;
  Ref<Transform> matrixPos[kArenaWidth][kArenaHeight];
  float heightAdd = 0.0f;
  int totalEnemyHPBase = 0;
  Ref<Transform> s1Transform, s2Transform;

  // The arena of the current scene (the last one created), held by the game
  // context. Arena is the only Battlefield there is.
  static Arena* ins();
  static Arena* instanceOrNull();

  void Awake() override;

  void SetupMatrixDataTransPos();
  void SetupEarlyBattle_NormalMode();
  void PrepareBattle();
  void SaveSoldierInMatrix();
  SoldierBase* SpawnSoldierToTheArena(SoldierType type, int level, Vec3 pos, int x, int y, bool isPlaySound = true);
  void SetupBattle(const std::vector<SoldierBase*>& soldiers);
  void CheckToMergeOrPlaceSoldier(SoldierBase* soldierCheck, int x, int y);
  void CheckCanMerge();
  void SetActiveGreenBorder(int x, int y, bool isChoose);
  void TurnOffAllMaterialToNormal();
  SoldierBase* ReturnSoldierByCoordinate(int x, int y) const;
  void RemoveASoldierInMatrix(int x, int y);
  bool CheckFullMatrix() const { return BoardFull(matrixArena); }
  void SpawnMelee();
  void SpawnRanger();
  void SpawnMeleeLv(int level);
  void SpawnRangerLv(int level);
  int GetCurrentTotalEnemyHP() const;
  void StartBattle();

  // The anchor position of a cell (the arena's origin when it has none).
  Vec3 CellPosition(int x, int y) const;
  bool battleStarted() const { return battleStarted_; }
  Camera* BattleCamera() override;

 private:
  void SpawnOnFirstFreeCell(SoldierType type, int level);
  void Merge(SoldierBase* dragged, int x, int y);
  void ReturnToCell(SoldierBase* s);
  // Readies the pool for the first volley of the armies just sent to fight.
  void ExpectFirstVolley();
  bool battleStarted_ = false;
  Ref<Camera> camera_;
  uint64_t cameraFrame_ = UINT64_MAX;
};

}  // namespace cf
