/*
 * Turns the pointer into crowd steering on the road and into soldier drags on the arena board.
 * Update checks the start and block switches through SceneFlags, then picks the branch by level
 * state. During a drag, chooseSoldier carries the pick from frame to frame and each floor hit
 * refreshes the unit's coordinateNearestInMatrix. The release passes that stored cell to the
 * arena, so the search has to come before the drop.
 */
#include "runner/controller.h"

#include "arena/arena.h"
#include "arena/scene_flags.h"
#include "arena/trans_pos.h"
#include "combat/board_pick.h"
#include "combat/soldier_base.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/scene_controller.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/ui_input.h"
#include "platform/world.h"
#include "runner/player.h"

namespace cf {

void Controller::Awake() {
  ins_ = this;
  // The popup switch belongs to the scene, as this controller does: the
  // end-of-level popup loads the next level without closing, and its switch
  // must not freeze the new board.
  Game().isBlockMergeControl = false;
  // Nothing here sets the flag back, so board dragging stays off for the rest of this controller's
  // life.
  World::Current().events().Subscribe<BattleStarted>(this, [this](const BattleStarted&) { isFightMode = true; });
  RegisterBoardLayers();
}

// A live SceneController has the say; the flags in Current() answer only when there is none.
bool SceneFlags::IsStartGame() {
  SceneController* sc = SceneController::instanceOrNull();
  return sc ? sc->isStartGame : Current().isStartGame;
}
bool SceneFlags::IsBlockControl() {
  SceneController* sc = SceneController::instanceOrNull();
  return sc ? sc->isBlockControl : Current().isBlockControl;
}
// Writes both copies, because IsBlockControl reads one or the other depending on whether a
// SceneController exists.
void SceneFlags::SetBlockControl(bool on) {
  Current().isBlockControl = on;
  if (SceneController* sc = SceneController::instanceOrNull()) sc->isBlockControl = on;
}

Camera* Controller::RayCamera() {
  // The cached handle serves while it still resolves; an empty one is filled again from the main
  // camera.
  if (Camera* c = camera.get()) return c;
  camera = Camera::main();
  return camera.get();
}

void Controller::Update() {
  if (!SceneFlags::IsStartGame() || SceneFlags::IsBlockControl()) return;
  const LevelState state = Game().levelState;
  if (state == LevelState::RunMode) RunSteering();
  if (state == LevelState::ArenaMode && !isFightMode) BoardDragging();
}

void Controller::RunSteering() {
  Player* player = Player::instanceOrNull();
  if (!player || player->baseSoldiers.empty()) return;
  Vec2 vp = Camera::ScreenToViewportPoint(Input::mousePosition());
  // On the press frame start and current are the same point, so diff is zero and the crowd does
  // not jump toward the finger.
  if (Input::GetMouseButtonDown()) startpos = {vp.x, vp.y, 0};
  if (Input::GetMouseButton()) {
    currentpos = {vp.x, vp.y, 0};
    diff = currentpos - startpos;
    player->Steer(diff.x, Time::smoothDeltaTime());
    // Moving the start along makes each diff one frame's movement: a finger at 0.40, 0.45, 0.47
    // steers by 0.05, then 0.02, not by 0.07.
    startpos = currentpos;
  }
}

void Controller::BoardDragging() {
  if (Game().isBlockMergeControl) return;
  Camera* cam = RayCamera();
  if (!cam) return;
  // A press that lands on a button or panel belongs to the UI: picking the
  // soldier underneath as well would start a drag with every purchase.
  if (Input::GetMouseButtonDown() && IsPointerOverUI()) {
    // A popup opening in mid-drag hides the release from this method, so a soldier may still be
    // chosen; clearing it keeps this press from dragging it.
    chooseSoldier.reset();
  } else if (Input::GetMouseButtonDown()) {
    ray = cam->ScreenPointToRay(Input::mousePosition());
    const uint32_t mask = Layers::GetMask({kSoldierPickLayerName});
    if (Physics::RaycastNonAlloc(ray, m_Results, Physics::kInfinity, mask, QueryTriggers::Collide) > 0) {
      GameObject* hit = m_Results[0].gameObject();
      Log::Info(hit ? hit->name : "");
      // The collider may sit on a child of the soldier, hence the search upward. A hit without a
      // SoldierBase leaves nothing chosen.
      chooseSoldier = hit ? hit->GetComponentInParent<SoldierBase>() : nullptr;
      if (SoldierBase* s = chooseSoldier.get()) {
        Arena* a = Arena::instanceOrNull();
        // The cell must be inside the board before it indexes matrixPos; the lifted soldier's cell
        // then stops showing its merge effect.
        if (a && InsideBoard(s->x, s->y) && a->matrixPos[s->x][s->y])
          if (auto* tp = a->matrixPos[s->x][s->y]->GetComponent<TransPos>(); tp && tp->fx_CanMerge)
            tp->fx_CanMerge->SetActive(false);
      }
    } else {
      Log::Info("Did not hit");
    }
  }
  SoldierBase* s = chooseSoldier.get();
  // Worked out after the pick, so a soldier chosen by this frame's press starts following in the
  // same frame.
  const bool movable = s && !s->isEnemy && s->stateE != SoldierState::Lock;
  if (Input::GetMouseButton() && movable) {
    ray = cam->ScreenPointToRay(Input::mousePosition());
    if (Physics::RaycastNonAlloc(ray, m_Results, Physics::kInfinity, 1u << kBoardFloorLayer, QueryTriggers::Collide) >
        0) {
      GameObject* hit = m_Results[0].gameObject();
      Log::Info(hit ? hit->name : "");
      MoveToTarget(*s, m_Results[0].point);
      CheckPosNearestInMatrix(*s);
    } else {
      Log::Info("Did not hit");
    }
  }
  if (Input::GetMouseButtonUp()) {
    if (!movable) return;  // a chosen enemy stays chosen until the next press
    FallToNearestCoordinateInMatrix(*s);
    chooseSoldier.reset();
  }
}

// The tween lasts one frame's deltaTime, so every held frame starts a fresh one toward the newest
// floor point.
void MoveToTarget(SoldierBase& unit, Vec3 targetMove) {
  unit.TweenMoveTo(targetMove + Vec3{0, Controller::kDragLift, 0}, Time::deltaTime());
}

// Measures from the unit's own position, not the finger's floor point, and stores the winner on
// the unit for the drop. Rows run from the top down and x upward, so a unit midway between (1, 2)
// and (2, 2) takes (2, 2).
void CheckPosNearestInMatrix(SoldierBase& unit) {
  Arena* a = Arena::instanceOrNull();
  if (!a) return;
  const Vec3 p = unit.transform()->position();
  float best = 99999.0f;
  for (int y = kArenaHeight - 1; y >= 0; --y)
    for (int x = 0; x < kArenaWidth; ++x) {
      const float d = Distance(p, a->CellPosition(x, y));
      if (d <= best) {  // ties go to the cell visited later
        best = d;
        unit.coordinateNearestInMatrix = {x, y};
      }
    }
  const Cell c = unit.coordinateNearestInMatrix;
  a->SetActiveGreenBorder(c.x, c.y, true);
  // Sweeps the whole board so that the cell bordered on an earlier frame loses its border.
  for (int y = kArenaHeight - 1; y >= 0; --y)
    for (int x = 0; x < kArenaWidth; ++x) a->SetActiveGreenBorder(x, y, x == c.x && y == c.y);
}

// Trusts the cell stored by the last CheckPosNearestInMatrix and does not measure again. Without
// an arena the unit is left where the drag put it.
void FallToNearestCoordinateInMatrix(SoldierBase& unit) {
  Arena* a = Arena::instanceOrNull();
  if (!a) return;
  a->TurnOffAllMaterialToNormal();
  a->CheckToMergeOrPlaceSoldier(&unit, unit.coordinateNearestInMatrix.x, unit.coordinateNearestInMatrix.y);
}

}  // namespace cf
