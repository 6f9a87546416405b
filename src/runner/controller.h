// Controller: the level scene's touch input, every frame, in two exclusive
// situations — steering the crowd on the road (the runner's branch) and
// dragging one soldier across the arena board to move or merge it.
//
// Board dragging: a press casts a ray through the finger against the pick
// layer and chooses the soldier it hits; every held frame casts against the
// floor (layer 9) and the chosen soldier follows 0.75 above the floor point,
// the nearest cell bordered; the release drops it on that cell through the
// arena, which moves, merges or returns it. An enemy or a locked unit can be
// chosen but never moves. Nothing answers before the level starts, while
// input is blocked, while a popup is open (Game().isBlockMergeControl) and
// once the battle runs (isFightMode, set when the arena announces BattleStarted).
#pragma once

#include "core/game_context.h"
#include "platform/camera.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace cf {

class SoldierBase;

class Controller : public Component {
 public:
  static constexpr float kDragLift = 0.75f;

  Ref<Camera> camera;
  bool isFightMode = false;
  // Run-stage steering: the drag since the previous frame, in viewport
  // units, goes to Player::Steer (which applies the road's bound).
  Vec3 startpos, currentpos, diff;

  // The scene's controller (the last one created); nullptr when none.
  static Controller* ins() { return ins_.get(); }
  static Controller* instanceOrNull() { return ins_.get(); }

  void Awake() override;
  void Update() override;

  SoldierBase* chosenSoldier() const { return chooseSoldier.get(); }

 private:
  void BoardDragging();
  void RunSteering();
  Camera* RayCamera();

  Ref<SoldierBase> chooseSoldier;
  RaycastHit m_Results[1];
  Ray ray;
  static inline InstanceSlot<Controller> ins_;
};

// The dragged unit's three steps (operations of the unit in the game's terms).
void MoveToTarget(SoldierBase& unit, Vec3 targetMove);
void CheckPosNearestInMatrix(SoldierBase& unit);
void FallToNearestCoordinateInMatrix(SoldierBase& unit);

}  // namespace cf
