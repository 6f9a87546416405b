#include "arena/arena.h"

#include <map>

#include "arena/trans_pos.h"
#include "combat/soldier_data.h"
#include "combat/soldier_states.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/level_record.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "presentation/feedback.h"
#include "presentation/object_pooler.h"
#include "presentation/sound_manager.h"

namespace cf {

Arena* Arena::ins() { return instanceOrNull(); }
Arena* Arena::instanceOrNull() { return static_cast<Arena*>(Game().arena.get()); }

void Arena::Awake() { Game().arena = this; }

Vec3 Arena::CellPosition(int x, int y) const {
  if (InsideBoard(x, y) && matrixPos[x][y]) return matrixPos[x][y]->position();
  return transform()->position();
}

void Arena::SetupMatrixDataTransPos() {
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) {
      matrixArena[x][y] = DataMatrix{};
      if (Transform* anchor = matrixPos[x][y]) matrixArena[x][y].transPos = anchor->GetComponent<TransPos>();
    }
}

void Arena::SetupEarlyBattle_NormalMode() {
  PrepareBattle();
  totalEnemyHPBase = 0;
  for (auto& e : enemyInArena)
    if (e) totalEnemyHPBase += e->health;
}

void Arena::PrepareBattle() {
  SetupMatrixDataTransPos();
  for (const SavedCell& s : SavedEntriesToRestore(LevelRecord::Current().soldiersSaveMatrix())) {
    // An entry the table cannot build (a level above the type's highest, say)
    // is left out quietly: the rest of the army still stands.
    if (!Soldiers().Of(s.type).lvTemplates.count(s.level)) continue;
    SpawnSoldierToTheArena(s.type, s.level, CellPosition(s.x, s.y), s.x, s.y, false);
  }
}

SoldierBase* Arena::SpawnSoldierToTheArena(SoldierType type, int level, Vec3 pos, int x, int y, bool isPlaySound) {
  const SoldierData& data = Soldiers().Of(type);
  auto it = data.lvTemplates.find(level);
  if (it == data.lvTemplates.end() || !InsideBoard(x, y)) {
    Log::Error("Arena: no soldier " + std::string(SoldierTypeName(type)) + " level " + std::to_string(level) +
               " for cell (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    return nullptr;
  }
  GameObject* go = Templates::Instantiate(it->second, transform());
  SoldierBase* unit = go ? go->GetComponent<SoldierBase>() : nullptr;
  if (!unit) {
    if (go) Destroy(go);
    return nullptr;
  }
  if (auto* soldier = dynamic_cast<Soldier*>(unit)) soldier->isCapture = true;  // part of the army, armed
  unit->x = x;
  unit->y = y;
  unit->transform()->SetPosition(pos + Vec3{0, heightAdd, 0});
  unit->transform()->SetEulerAngles({0, 180, 0});  // faces the enemy, as the arriving crowd does
  unit->SwitchState(unit->mergeState.get());
  soldiersInArena.push_back(unit);
  unit->SetColliderTrigger(true);
  matrixArena[x][y].level = level;
  matrixArena[x][y].type = type;
  if (isPlaySound) SoundManager::PlayEffect(SpawnSoundFor(type, level));
  return unit;
}

void Arena::SetupBattle(const std::vector<SoldierBase*>& soldiers) {
  for (SoldierBase* unit : soldiers) {
    if (!unit) continue;
    std::optional<Cell> cell = FirstFreeCell(matrixArena);
    if (!cell) {
      // No room: the soldier becomes a free melee credit, whatever its type.
      unit->gameObject()->SetActive(false);
      LevelRecord::Current().countFreeMelee() += 1;
      continue;
    }
    matrixArena[cell->x][cell->y].type = unit->type;
    matrixArena[cell->x][cell->y].level = unit->level;
    unit->transform()->SetEulerAngles({0, 180, 0});
    unit->TweenMoveTo(CellPosition(cell->x, cell->y) + Vec3{0, heightAdd, 0}, 0.5f);
    unit->x = cell->x;
    unit->y = cell->y;
    unit->SwitchState(unit->mergeState.get());
    unit->SetColliderTrigger(true);
    soldiersInArena.push_back(unit);
  }
  CheckCanMerge();
}

void Arena::CheckToMergeOrPlaceSoldier(SoldierBase* soldierCheck, int x, int y) {
  Log::Info("Check");
  if (!soldierCheck) return;
  switch (ResolveDrop(matrixArena, {soldierCheck->x, soldierCheck->y}, {x, y},
                      Soldiers().Of(soldierCheck->type).maxLevel())) {
    case DropResult::Return:
      ReturnToCell(soldierCheck);
      return;
    case DropResult::Merge:
      Merge(soldierCheck, x, y);
      return;
    case DropResult::Move: {
      matrixArena[soldierCheck->x][soldierCheck->y].level = 0;
      soldierCheck->x = x;
      soldierCheck->y = y;
      soldierCheck->TweenMoveTo(CellPosition(x, y) + Vec3{0, heightAdd, 0}, 0.2f);
      matrixArena[x][y].level = soldierCheck->level;
      matrixArena[x][y].type = soldierCheck->type;
      CheckCanMerge();
      return;
    }
  }
}

void Arena::Merge(SoldierBase* dragged, int x, int y) {
  Ref<Arena> self(this);
  Ref<SoldierBase> unit(dragged);
  dragged->TweenMoveTo(CellPosition(x, y) + Vec3{0, heightAdd, 0}, 0.2f, [self, unit, x, y] {
    Arena* a = self.get();
    SoldierBase* s = unit.get();
    if (!a || !s) return;
    SoldierType T = a->matrixArena[x][y].type;
    int L = a->matrixArena[x][y].level;
    // The board may have changed during the flight (a second drop); merge only what still matches.
    if (L != s->level || T != s->type) {
      a->ReturnToCell(s);
      return;
    }
    a->RemoveASoldierInMatrix(s->x, s->y);
    a->RemoveASoldierInMatrix(x, y);
    a->matrixArena[x][y].level = L + 1;
    a->matrixArena[x][y].type = T;
    a->SpawnSoldierToTheArena(T, L + 1, a->CellPosition(x, y), x, y, true);
    if (ObjectPooler* pool = ObjectPooler::instanceOrNull())
      pool->SpawnFromPool("Merge", a->CellPosition(x, y) + Vec3{0, 0.3f, 0}, {}, 0);
    // The new level rises from the merge in gold.
    ShowFloatingText(a->CellPosition(x, y) + Vec3{0, 2.3f, 0}, "LV " + std::to_string(L + 1),
                     Color{1.0f, 0.85f, 0.25f, 1}, Color{0.35f, 0.2f, 0.0f, 1}, 0.55f, 1.1f);
    a->CheckCanMerge();
    LevelRecord& rec = LevelRecord::Current();
    int& newest = T == SoldierType::Melee ? rec.newestMeleeId() : rec.newestRangeId();
    if (L + 1 > newest) {
      Publish(SoldierLevelUnlocked{T, L + 1});
      newest = L + 1;
    }
  });
}

void Arena::ReturnToCell(SoldierBase* s) {
  Ref<Arena> self(this);
  s->TweenMoveTo(CellPosition(s->x, s->y) + Vec3{0, heightAdd, 0}, 0.2f, [self] {
    if (self) self->CheckCanMerge();
  });
}

void Arena::CheckCanMerge() {
  bool hint[kArenaWidth][kArenaHeight];
  ComputeMergeHints(matrixArena, hint);
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y)
      if (TransPos* tp = matrixArena[x][y].transPos)
        if (tp->fx_CanMerge) tp->fx_CanMerge->SetActive(hint[x][y]);
}

void Arena::SetActiveGreenBorder(int x, int y, bool isChoose) {
  if (!InsideBoard(x, y)) return;
  if (TransPos* tp = matrixArena[x][y].transPos)
    if (tp->GreenBorder) tp->GreenBorder->SetActive(isChoose);
}

void Arena::TurnOffAllMaterialToNormal() {
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) SetActiveGreenBorder(x, y, false);
}

SoldierBase* Arena::ReturnSoldierByCoordinate(int x, int y) const {
  for (const auto& r : soldiersInArena)
    if (SoldierBase* s = r.get(); s && s->x == x && s->y == y) return s;
  return nullptr;
}

void Arena::RemoveASoldierInMatrix(int x, int y) {
  if (InsideBoard(x, y)) matrixArena[x][y].level = 0;
  SoldierBase* s = ReturnSoldierByCoordinate(x, y);
  if (!s) return;
  soldiersInArena.erase(std::find(soldiersInArena.begin(), soldiersInArena.end(), Ref<SoldierBase>(s)));
  Destroy(s->gameObject());
}

void Arena::SpawnOnFirstFreeCell(SoldierType type, int level) {
  std::optional<Cell> cell = FirstFreeCell(matrixArena);
  if (!cell) return;
  SpawnSoldierToTheArena(type, level, CellPosition(cell->x, cell->y), cell->x, cell->y, true);
  CheckCanMerge();
}

void Arena::SpawnMelee() {
  if (CheckFullMatrix()) return;
  SpawnOnFirstFreeCell(SoldierType::Melee, 1);
  Publish(MissionProgress{3, 1});
}

void Arena::SpawnRanger() {
  if (CheckFullMatrix()) return;
  SpawnOnFirstFreeCell(SoldierType::Range, 1);
  Publish(MissionProgress{3, 1});
}

void Arena::SpawnMeleeLv(int level) {
  if (!CheckFullMatrix()) SpawnOnFirstFreeCell(SoldierType::Melee, level);
}

void Arena::SpawnRangerLv(int level) {
  if (!CheckFullMatrix()) SpawnOnFirstFreeCell(SoldierType::Range, level);
}

int Arena::GetCurrentTotalEnemyHP() const {
  int total = 0;
  for (const auto& e : enemyInArena)
    if (e) total += e->health;
  return total;
}

void Arena::StartBattle() {
  // Moves and merges still in flight land now: the board saved and sent to
  // fight is the one the player made, and a merge released just before Fight
  // does not leave its new soldier standing idle through the battle.
  std::vector<Ref<SoldierBase>> moving = soldiersInArena;
  for (const Ref<SoldierBase>& s : moving)
    if (s) KillTweens(s->gameObject(), /*complete=*/true);
  battleStarted_ = true;
  SaveSoldierInMatrix();
  Publish(BattleStarted{});
  for (auto& s : soldiersInArena)
    if (s) {
      s->fightOnStart = true;
      s->SwitchState(s->fightState.get());
    }
  for (auto& e : enemyInArena)
    if (e) e->SwitchState(e->fightState.get());
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y)
      if (TransPos* tp = matrixArena[x][y].transPos)
        if (tp->fx_CanMerge) tp->fx_CanMerge->SetActive(false);
  ExpectFirstVolley();
  Publish(BattleLinedUp{});
}

void Arena::ExpectFirstVolley() {
  ObjectPooler* pool = ObjectPooler::instanceOrNull();
  if (!pool) return;
  // Every archer of both sides looses its first shot within a frame or two
  // of the others, and its second 0.45 s later, before the first has landed:
  // two shots each are out at once. The hits land close together too; each
  // picks one of three effects at random, so each is readied for a third.
  std::map<int, int> archersByLevel;
  int archers = 0;
  for (const auto* side : {&soldiersInArena, &enemyInArena})
    for (const Ref<SoldierBase>& s : *side)
      if (s && s->type == SoldierType::Range) {
        ++archersByLevel[s->level];
        ++archers;
      }
  for (const auto& [level, n] : archersByLevel) pool->Expect("Range_Lv" + std::to_string(level), 2 * n);
  for (const char* hit : {"Hit_1", "Hit_2", "Hit_3"}) pool->Expect(hit, (archers + 2) / 3);
}

Camera* Arena::BattleCamera() {
  // The lookup walks every object of the scene, so it is made once and then
  // only retried now and then while there is no camera at all (headless).
  if (Camera* c = camera_.get()) return c;
  uint64_t now = Time::frameCount();
  if (cameraFrame_ == UINT64_MAX || now - cameraFrame_ >= 30) {
    cameraFrame_ = now;
    camera_ = Camera::main();
  }
  return camera_.get();
}

void Arena::SaveSoldierInMatrix() { LevelRecord::Current().SetSoldiersSaveMatrix(BoardToSave(matrixArena)); }

}  // namespace cf
