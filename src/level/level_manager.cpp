#include "level/level_manager.h"

#include <algorithm>

#include "arena/arena.h"
#include "arena/board_floor.h"
#include "arena/trans_pos.h"
#include "combat/soldier_data.h"
#include "combat/soldier_templates.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/level_record.h"
#include "core/saturating.h"
#include "core/timer.h"
#include "platform/event_bus.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/render_scene.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "presentation/arena_board.h"
#include "presentation/level_world.h"
#include "runner/road.h"

namespace cf {

std::string LevelTemplateName(int level) { return "Level_" + std::to_string(level); }

namespace {

// The world around the level: its roads' points and the box of its arena
// (the cells and the enemy army) in world coordinates.
LevelWorldPlan LevelWorldPlanOf(const LevelDefinition& def, Transform& root) {
  LevelWorldPlan plan;
  plan.level = def.level;
  for (const RoadDefinition& r : def.roads) {
    std::vector<Vec3> pts;
    for (Vec3 p : r.pathPoints) pts.push_back(root.TransformPoint(p));
    plan.roads.push_back(std::move(pts));
  }
  Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
  auto grow = [&](Vec3 p) {
    lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
  };
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) grow(def.arena.matrixPos[x][y]);
  for (const EnemyUnitDefinition& e : def.arena.enemies) grow(e.position);
  if (hi.x >= lo.x) {
    plan.arenaMin = lo;
    plan.arenaMax = hi;
  }
  return plan;
}

GameObject* BuildLevel(const LevelDefinition& def, Transform* parent) {
  GameObject* root = GameObject::Create(LevelTemplateName(def.level), parent);
  auto* lvl = root->AddComponent<Level>();
  lvl->level = def.level;
  lvl->roads = def.roads;
  GameObject::Create("Obstacles", root->transform());
  GameObject::Create("Soldiers", root->transform());
  lvl->GetTrapObject();
  lvl->GetSoldiersObject();

  GameObject* arenaGo = GameObject::Create("Arena", root->transform());
  auto* arena = arenaGo->AddComponent<Arena>();
  lvl->arena = arena;
  arena->heightAdd = def.arena.heightAdd;
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) {
      GameObject* cell =
          GameObject::Create("Cell_" + std::to_string(x) + "_" + std::to_string(y), arenaGo->transform());
      cell->transform()->SetPosition(def.arena.matrixPos[x][y]);
      auto* tp = cell->AddComponent<TransPos>();
      tp->GreenBorder = GameObject::Create("GreenBorder", cell->transform());
      tp->fx_CanMerge = GameObject::Create("fx_CanMerge", cell->transform());
      tp->GreenBorder->SetActive(false);
      tp->fx_CanMerge->SetActive(false);
      arena->matrixPos[x][y] = cell->transform();
    }
  BuildBoardFloor(*arena);
  GameObject* s1 = GameObject::Create("s1", arenaGo->transform());
  s1->transform()->SetPosition(def.arena.s1);
  GameObject* s2 = GameObject::Create("s2", arenaGo->transform());
  s2->transform()->SetPosition(def.arena.s2);
  arena->s1Transform = s1->transform();
  arena->s2Transform = s2->transform();

  // What the player sees of the arena: the board under the cells and the
  // ground the enemy stands on. The board's rows run the other way round
  // from ours, so it is turned half a turn; its tiles match the anchors.
  Vec3 centre{};
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) centre = centre + def.arena.matrixPos[x][y];
  centre = centre * (1.0f / float(kArenaWidth * kArenaHeight));
  float step = Distance(def.arena.matrixPos[0][0], def.arena.matrixPos[1][0]);
  BoardLook board;
  board.gap = 0.12f;
  board.cellSize = std::max(0.2f, step - board.gap);
  GameObject* boardGo = BuildArenaBoard(arenaGo->transform(), board);
  boardGo->transform()->SetPosition(centre + Vec3{0, def.arena.heightAdd - 0.12f, 0});
  boardGo->transform()->SetEulerAngles({0, 180, 0});
  BuildLevelWorld(root->transform(), LevelWorldPlanOf(def, *root->transform()));

  GameObject* enemies = GameObject::Create("Enemies", arenaGo->transform());
  for (const EnemyUnitDefinition& e : def.arena.enemies) {
    const SoldierStats* stats = Soldiers().Of(e.type).Stats(e.level);
    if (!stats) {
      Log::Error("Level " + std::to_string(def.level) + ": no soldier " + std::string(SoldierTypeName(e.type)) +
                 " level " + std::to_string(e.level) + " for the enemy army; that enemy is left out");
      continue;
    }
    SoldierBase* unit = BuildSoldierUnit(e.type, *stats, /*enemy=*/true, enemies->transform());
    unit->transform()->SetPosition(e.position);
    arena->enemyInArena.push_back(unit);
  }
  // The headless arena entry starts on the board: it has no run to make.
  LevelManager* lm = LevelManager::instanceOrNull();
  BuildRunnerPieces(def, *lvl, !lm || lm->initOnStart);
  return root;
}

}  // namespace

void RegisterLevelTemplates(const LevelData& data) {
  for (const auto& entry : data.Levels)
    Templates::Register(LevelTemplateName(entry.first),
                        [def = entry.second](Transform* parent) { return BuildLevel(def, parent); });
}

// ---- LevelManager ------------------------------------------------------------

LevelManager* LevelManager::instanceOrNull() { return Game().levelManager.get(); }

LevelManager* LevelManager::ins() {
  LevelManager* p = instanceOrNull();
  if (!p) Log::Error(Format("Lỗi null  '{0}' ", {TypeName<LevelManager>()}));
  return p;
}

LevelManager::LevelManager() : levelState(Game().levelState), currentLevel(Game().currentLevel), game_(Game()) {
  // A new manager starts its level on the road, as the design's field did.
  // This happens at construction, not at Awake: a scene builder runs inside a
  // build scope that defers Awake, and may move the stage on before it (the
  // arena entry switches to ArenaMode at once). A duplicate leaves the live
  // manager's stage alone.
  LevelManager* cur = game_.levelManager.get();
  if (!cur || cur->gameObject()->destroyRequested()) levelState = LevelState::RunMode;
}

void LevelManager::Awake() {
  // A second manager while the first still lives leaves at once, as the
  // design's singletons do; the first keeps the level.
  LevelManager* cur = game_.levelManager.get();
  if (cur && cur != this && !cur->gameObject()->destroyRequested()) {
    Destroy(gameObject());
    return;
  }
  game_.levelManager = this;
  EventBus& bus = game_.events();
  bus.Subscribe<BattleStarted>(this, [this](const BattleStarted&) { SetAgentSystemEnabled(true); });
  bus.Subscribe<UnitFell>(this, [this](const UnitFell&) { DecideBattle(); });
  bus.Subscribe<BattleLinedUp>(this, [this](const BattleLinedUp&) { DecideBattle(); });
}

void LevelManager::OnDestroy() {
  // With the manager gone no level is under way: the readers go quiet.
  if (game_.levelManager.get() && game_.levelManager.get() != this) return;
  levelState = LevelState::HomeScreen;
  currentLevel.reset();
}

void LevelManager::Start() {
  if (!initOnStart) return;
  int override = Game().gameManagerLevel;
  InitLevel(override != -1 ? override : LevelRecord::Current().level());
}

void LevelManager::InitLevel(int level) {
  if (Level* old = currentLevel.get()) {
    Destroy(old->gameObject());
    currentLevel.reset();
  }
  decided_ = false;
  pendingWin_ = false;
  LevelRecord& rec = LevelRecord::Current();
  int overrideLevel = Game().gameManagerLevel;
  LevelChoice choice = ResolveLevel(Levels(), level, overrideLevel);
  if (choice.fellBack) {
    Log::Error("Khong co level nay` !, gen level cao nhat");
    if (choice.key == 0) {
      Log::Error("LevelManager: the level table is empty; no level can start");
      return;
    }
    rec.level() = choice.newSaveLevel;
  }
  GameObject* go = Templates::Instantiate(LevelTemplateName(choice.key), map ? map.get() : transform());
  currentLevel = go ? go->GetComponent<Level>() : nullptr;
  if (Level* l = currentLevel.get())
    if (Arena* a = l->arena.get()) a->SetupEarlyBattle_NormalMode();
  Publish(LevelStarted{rec.allLevelWin(), rec.TrackRetryCurrentLevel()});
  SatAdd(rec.TrackRetryCurrentLevel(), 1);
  CountTime();
}

void LevelManager::CountTime() {
  if (timer_count) StopCoroutine(timer_count);
  timer_count = StartCoroutine(I_CountTime());
}

Coroutine LevelManager::I_CountTime() {
  for (;;) {
    co_await Wait(1.0f);
    ++currentTimePlay;
  }
}

void LevelManager::SwitchStateLevel(LevelState state, std::function<void()> OnEnterState) {
  levelState = state;
  if (OnEnterState) OnEnterState();
}

void LevelManager::ApplyAgentSystem(bool on) {
  if (!agentSystem) {
    GameObject* go = GameObject::Create("AgentSystem", transform());
    agentSystem = go->AddComponent<AgentSystem>();
  }
  agentSystem->SetEnabled(on);
}

void LevelManager::SetAgentSystemEnabled(bool on) {
  agentSystemOn_ = on;
  ApplyAgentSystem(on);
}

void LevelManager::DecideBattle() {
  if (decided_) return;
  Level* l = currentLevel.get();
  Arena* a = l ? l->arena.get() : Arena::instanceOrNull();
  if (!a) return;
  auto anyAlive = [](const std::vector<Ref<SoldierBase>>& list) {
    for (const auto& u : list)
      if (u && u->isAlive) return true;
    return false;
  };
  if (!anyAlive(a->soldiersInArena)) {
    LOSE();
    return;
  }
  if (!anyAlive(a->enemyInArena)) pendingWin_ = true;
}

void LevelManager::LateUpdate() {
  // The win waits for the end of the frame in which the last enemy fell: if
  // the last soldier fell in that frame too, the loss above has already won.
  if (pendingWin_ && !decided_) WIN();
  pendingWin_ = false;
}

void LevelManager::WIN() {
  if (decided_) return;
  decided_ = true;
  SetAgentSystemEnabled(false);
  Level* l = currentLevel.get();
  if (Arena* a = l ? l->arena.get() : Arena::instanceOrNull())
    for (auto& u : std::vector<Ref<SoldierBase>>(a->soldiersInArena))
      if (u) u->SwitchState(u->victoryState.get());
  LevelRecord& rec = LevelRecord::Current();
  Publish(LevelEnded{true, rec.allLevelWin(), rec.TrackRetryCurrentLevel() - 1, currentTimePlay, rec.totalSession()});
}

void LevelManager::LOSE() {
  if (decided_) return;
  decided_ = true;
  pendingWin_ = false;
  SetAgentSystemEnabled(false);
  Level* l = currentLevel.get();
  if (Arena* a = l ? l->arena.get() : Arena::instanceOrNull())
    for (auto& u : std::vector<Ref<SoldierBase>>(a->enemyInArena))
      if (u) u->SwitchState(u->victoryState.get());
  LevelRecord& rec = LevelRecord::Current();
  Publish(LevelEnded{false, rec.allLevelWin(), rec.TrackRetryCurrentLevel() - 1, currentTimePlay, rec.totalSession()});
}

}  // namespace cf
