/*
 * Runs the wave battle from army placement to win or loss. SetupGame fills the frontline, then
 * LoadLevel totals the stage's enemies and starts the BornInTurn coroutine, which calls LoadWave
 * and spawns from the lists it builds. Deaths return through CountDeath, which raises two
 * counters: one releases the coroutine's wait for the next wave, the other ends the stage. A new
 * stage enters through LoadLevel again, and waveIndex must be back at -1 by then because the
 * totals are summed from the wave after it.
 */
#include "ingame_manager_challenge.h"

#include <algorithm>

#include "challenge/challenge_pools.h"
#include "challenge/challenge_save.h"
#include "challenge/enemy.h"
#include "challenge/gift_box_manager.h"
#include "challenge/mode_game_manager.h"
#include "challenge/snow_booster_manager.h"
#include "challenge/soldier_challenge.h"
#include "challenge/spot.h"
#include "challenge/wall.h"
#include "core/game_context.h"
#include "core/popup_host.h"
#include "core/scene_controller.h"
#include "core/timer.h"
#include "meta/popup_end_level.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui_input.h"
#include "platform/ui_text.h"
#include "presentation/sound_manager.h"

namespace cf {

namespace challenge_rules {

// With six or more enemies left, half of the calls draw from the last third of the list, which
// favours the types listed late: for c = 9 that is index 6 to 8. The other calls draw evenly from
// the whole list.
int PickEnemyIndex(int c) {
  const int coin = Random::Range(0, 2);
  if (coin == 0 && c >= 6) return Random::Range(2 * c / 3, c);
  return Random::Range(0, c);
}

// The oldest entry is dropped before the check, so {4, 0, 2} becomes {0, 2} and the draw repeats
// until it gives neither. A retry finds two entries and drops nothing more. The loop needs more
// than two lanes to end.
int PickLane(std::vector<int>& posSpawnOld) {
  int lane = 0;
  do {
    lane = Random::Range(0, kLaneCount);
    if (posSpawnOld.size() >= 3) posSpawnOld.erase(posSpawnOld.begin());
  } while (std::find(posSpawnOld.begin(), posSpawnOld.end(), lane) != posSpawnOld.end());
  posSpawnOld.push_back(lane);
  return lane;
}

// At most one of the three lanes is refused, so a draw can always succeed; the starting value of
// -1 refuses none.
int PickMiniBossLane(int lastLaneHasBoss) {
  int lane = 0;
  do lane = Random::Range(1, 4);
  while (lane == lastLaneHasBoss);
  return lane;
}

namespace {
bool Has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
// Draws stop after this many tries: content that slipped past the loader's
// window check falls back to the first free ordinal instead of hanging.
constexpr int kMaxDraws = 2000;
}  // namespace

std::vector<int> DrawMiniBossOrdinals(int m, int k) {
  auto [lo, hi] = DrawWindow(m);
  std::vector<int> out;
  for (int i = 0; i < k; ++i) {
    int r = 0, tries = 0;
    do {
      // Neighbours are refused along with the ordinal itself: once 4 is drawn, 3, 4 and 5 are out.
      // The result stays in draw order, not sorted.
      r = Random::Range(lo, hi);
    } while ((Has(out, r) || Has(out, r + 1) || Has(out, r - 1)) && ++tries < kMaxDraws);
    // An accepted draw leaves the loop before tries is raised, so the limit is reached only when
    // the last draw was refused as well.
    if (tries >= kMaxDraws) {
      Log::Error("IngameManager_challenge: no room to draw a mini-boss in a wave of " + std::to_string(m));
      for (r = lo; Has(out, r); ++r) {
      }
    }
    out.push_back(r);
  }
  return out;
}

// Only the mini-bosses' own ordinals are refused here; a chest may come directly before or after
// one.
int DrawChestOrdinal(int m, const std::vector<int>& mini) {
  auto [lo, hi] = DrawWindow(m);
  int r = 0, tries = 0;
  do {
    r = Random::Range(lo, hi);
  } while (Has(mini, r) && ++tries < kMaxDraws);
  if (tries >= kMaxDraws) {
    Log::Error("IngameManager_challenge: no room to draw a chest in a wave of " + std::to_string(m));
    for (r = lo; Has(mini, r); ++r) {
    }
  }
  return r;
}

// Coins have no stock to check, so they count as lacking whenever no money offer is open.
bool LacksAGift(const GameSave& s) {
  return (s.spaceStoneAmount <= 0 && !s.spaceStone_offering) || (s.snowBoosterAmount <= 0 && !s.snow_offering) ||
         !s.offeringMoney;
}

// A kind other than snow or space stone ends the loop with false, so a chest that also lists coins
// is not treated as fully held. An empty list gives true.
bool AllGiftsHeld(const GiftConfig& g, const GameSave& s) {
  for (TypeGift t : g.typeGift) {
    if (t == TypeGift::snow && (s.snow_offering || s.snowBoosterAmount > 0)) continue;
    if (t == TypeGift::spaceStone && (s.spaceStone_offering || s.spaceStoneAmount > 0)) continue;
    return false;
  }
  return true;
}

float BatchWait(float timeBetweenTwoSpawn, float slowDown, float speedGame) {
  return timeBetweenTwoSpawn / (slowDown * speedGame);
}

// Works on a copy, so the saved army keeps its order. The stable sort leaves soldiers of equal
// level in their saved order, which keeps the placement repeatable.
std::vector<SoldiersaveMatrix> FrontlineOrder(const std::vector<SoldiersaveMatrix>& army) {
  std::vector<SoldiersaveMatrix> out = army;
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.level > b.level; });
  return out;
}

}  // namespace challenge_rules

using namespace challenge_rules;

void IngameManager_challenge::Awake() { ins_ = this; }

void IngameManager_challenge::Start() {
  if (!startOnStart) return;
  // This has to precede SetupGame: it chooses levelModeDailyMission, which LoadLevel reads as the
  // stage to play.
  if (ModeGameManager* m = ModeGameManager::ins()) m->ActiveMode();
  SetupGame();
}

void IngameManager_challenge::SetupGame() {
  // The pools build their queues in their own Start, which ran before ours
  // (they are made first in the scene).
  LoadMySoldiers();
  if (Wall* w = wall.get()) w->Setup();
  LoadLevel();
  StartFight();
}

void IngameManager_challenge::LoadMySoldiers() {
  soldierMatrix = FrontlineOrder(ChallengeSave().soldiersSaveMatrix);
  // Spot i receives the i-th strongest soldier. Soldiers beyond the number of spots are not
  // placed, and surplus spots get nobody.
  for (std::size_t i = 0; i < frontline.size() && i < soldierMatrix.size(); ++i) {
    const SoldiersaveMatrix& e = soldierMatrix[i];
    const auto& templates = e.type == SoldierType::Range ? rangeSoldierTemplates : meleeSoldierTemplates;
    if (templates.empty()) {
      Log::Error("IngameManager_challenge: no shooter templates");
      return;
    }
    // Levels count from 1 and templates from 0. A level outside the table is logged and clamped,
    // so level 12 with ten templates uses index 9.
    int idx = e.level - 1;
    if (idx < 0 || idx >= int(templates.size())) {
      Log::Error("IngameManager_challenge: no shooter of level " + std::to_string(e.level) + "; using the nearest");
      idx = std::clamp(idx, 0, int(templates.size()) - 1);
    }
    auto* s = Instantiate<Soldier_challenge>(templates[std::size_t(idx)], nullptr);
    if (Spot* spot = frontline[i].get(); s && spot) spot->SetSoldier(s, e.type);
  }
}

void IngameManager_challenge::StartFight() {
  for (auto& sp : frontline)
    if (Spot* s = sp.get())
      if (Soldier_challenge* so = s->soldier.get()) so->ChangeState(so->soldier_findEnemyState.get());
}

void IngameManager_challenge::Update() { DragInput(); }

// Press, release and movement are handled in that order within a frame. A release clears the
// selection before the movement step, so a soldier just dropped on a spot is not pulled back under
// the pointer.
void IngameManager_challenge::DragInput() {
  Camera* cam = mainCamera.get();
  if (!cam) return;
  // Writes the shared ray and hit members, which the plane cast below overwrites. The spot is
  // looked up through the parents, so a collider on a child object also selects it.
  auto castSpot = [&]() -> Spot* {
    ray = cam->ScreenPointToRay(Input::mousePosition());
    if (!Physics::Raycast(ray, hit, 100.0f, layerSpot, QueryTriggers::Collide)) return nullptr;
    Collider* c = hit.collider.get();
    return c ? c->GetComponentInParent<Spot>() : nullptr;
  };
  if (Input::GetMouseButtonDown() && !IsPointerOverUI()) {
    if (Spot* s = castSpot()) {
      selectedSpot = s;
      selectedSoldier = s->soldier.get();
      if (Soldier_challenge* so = selectedSoldier.get()) {
        so->ChangeState(so->soldier_idleState.get());
        if (GameObject* fx = so->fx_PowerUp.get()) fx->SetActive(false);
      }
    }
  }
  if (Input::GetMouseButtonUp()) {
    if (selectedSoldier && selectedSpot) DropSelected(castSpot());
    selectedSoldier.reset();
    selectedSpot.reset();
  }
  if (Soldier_challenge* so = selectedSoldier.get()) {
    ray = cam->ScreenPointToRay(Input::mousePosition());
    if (Physics::Raycast(ray, hit, 100.0f, layerPlane, QueryTriggers::Collide)) {
      Vec3 toCam = (cam->transform()->position() - hit.point).Normalized();
      // Moving 3 units from the plane towards the camera lifts the soldier above the ground while
      // it stays on the line between the hit point and the camera.
      so->transform()->SetPosition(hit.point + toCam * 3.0f);
    }
  }
}

void IngameManager_challenge::DropSelected(Spot* target) {
  Spot* from = selectedSpot.get();
  Soldier_challenge* so = selectedSoldier.get();
  if (!from || !so) return;
  newSpot = target;
  // A release away from the spots, or on the starting one, puts the soldier back where it came
  // from.
  if (!target || target == from) {
    from->SetSoldier(so, so->soldierType);
  } else if (Soldier_challenge* other = target->soldier.get()) {
    // The pointer to the other soldier was taken before either spot changes, so neither one is
    // lost in the swap.
    from->SetSoldier(other, other->soldierType);
    target->SetSoldier(so, so->soldierType);
  } else {
    // Without this reset both spots would refer to the same soldier after the move.
    from->soldier.reset();
    target->SetSoldier(so, so->soldierType);
  }
}

void IngameManager_challenge::LoadLevel() {
  ModeGameManager* mode = ModeGameManager::ins();
  const int stage = mode ? mode->levelModeDailyMission : 0;
  if (levels.empty()) {
    Log::Error("IngameManager_challenge: no stage definitions; nothing to play");
    return;
  }
  // A stage number beyond the list plays the last definition again. The level is copied, so the
  // entry in levels is not altered by the battle.
  level = levels[std::size_t(std::clamp(stage, 0, int(levels.size()) - 1))];
  for (auto& lane : matrixEnemy) lane.clear();
  allMustToKill = 0;
  countDied = 0;
  giftIndex = 0;
  hasGift = !level.giftConfig.empty();
  if (GiftBoxManager* g = GiftBoxManager::ins()) g->ResetSlots();
  indexWaveHasGift.assign(level.giftConfig.size(), 0);
  indexEnemyHasGift.assign(level.giftConfig.size(), 0);
  // The content numbers waves from 1 while waveIndex counts from 0, so a gift for wave 3 is stored
  // as 2.
  for (std::size_t j = 0; j < level.giftConfig.size(); ++j) indexWaveHasGift[j] = level.giftConfig[j].waveIndex - 1;
  for (std::size_t w = std::size_t(waveIndex + 1); w < level.waves.size(); ++w) {
    const WaveData& wd = level.waves[w];
    // This sum has to match the number of CountDeath calls the waves will cause, or the stage ends
    // early or not at all. A wave of 8 normal enemies, 2 mini-bosses and a boss adds 11.
    allMustToKill += wd.normalCount() + int(wd.minibosses.size()) + (wd.boss != BossId::none ? 1 : 0);
  }
  // A sequence left running would spawn alongside the new one and share its wave counters.
  if (spawner) StopCoroutine(spawner);
  spawner = StartCoroutine(BornInTurn());
}

// Needs a next wave to exist, because waveIndex is raised and used as an index unchecked;
// BornInTurn tests this before each call.
void IngameManager_challenge::LoadWave() {
  countSpawnedThisWave = 0;
  indexMiniboss = 0;
  waveIndex += 1;
  currentWave = level.waves[std::size_t(waveIndex)];
  ModeGameManager* mode = ModeGameManager::ins();
  const int stage = mode ? mode->stageIndex_challenge : 0;
  if (Text* t = txt_waveInfo.get()) {
    // The stage shown counts those passed in this run, while the enemies come from
    // levelModeDailyMission, so the two numbers can differ.
    t->text = "Stage " + std::to_string(stage + 1) + " - Wave " + std::to_string(waveIndex + 1);
    // The banner drops in, holds and leaves.
    GameObject* banner = t->gameObject();
    banner->SetActive(true);
    // An earlier banner's delayed exit could otherwise shrink and hide the new one.
    KillTweens(banner);
    banner->transform()->SetLocalScale({0, 0, 0});
    Ref<GameObject> b(banner);
    DOScale(banner->transform(), 1.0f, 0.35f).SetEase(Ease::OutBack).OnComplete([b] {
      if (b)
        DOScale(b->transform(), 0.0f, 0.25f).SetDelay(1.4f).OnComplete([b] {
          if (b) b->SetActive(false);
        });
    });
  }
  listEnemyOfThisLevel.clear();
  for (const auto& e : currentWave.enemies)
    for (int i = 0; i < e.count; ++i) listEnemyOfThisLevel.push_back(e.nemyType);
  diedThisWave = 0;
  mustToKillThisWave = int(listEnemyOfThisLevel.size() + currentWave.minibosses.size());
  // The draws cover normal enemies and mini-bosses only. The big boss spawns after them and joins
  // the target below: 8 normal and 2 mini-bosses draw among 10, then a boss makes the target 11.
  indexSpawnMiniBoss = DrawMiniBossOrdinals(mustToKillThisWave, int(currentWave.minibosses.size()));
  if (hasGift && giftIndex < int(indexWaveHasGift.size()) && indexWaveHasGift[std::size_t(giftIndex)] == waveIndex)
    indexEnemyHasGift[std::size_t(giftIndex)] = DrawChestOrdinal(mustToKillThisWave, indexSpawnMiniBoss);
  if (currentWave.boss != BossId::none) mustToKillThisWave += 1;
}

Coroutine IngameManager_challenge::BornInTurn() {
  while (waveIndex + 1 < int(level.waves.size())) {
    LoadWave();
    // Fixed before the loop because SpawnStep removes entries from both lists as it goes.
    const int n = int(listEnemyOfThisLevel.size() + indexSpawnMiniBoss.size());
    int i = 0;
    while (i < n) {
      // Gives a batch of one to three spawns, cut short when the wave runs out.
      const int a = Random::Range(0, 3);
      for (int b = 0; b < a + 1 && i < n; ++b, ++i) SpawnStep();
      co_await Wait(
          BatchWait(currentWave.timeBetweenTwoSpawn, SnowBoosterManager::SlowDown(), ChallengeSave().speedGame));
    }
    if (currentWave.boss != BossId::none) {
      SpawnOneEnemy(currentWave.boss, false, true);
      co_await Wait(
          BatchWait(currentWave.timeBetweenTwoSpawn, SnowBoosterManager::SlowDown(), ChallengeSave().speedGame));
    }
    // The comparison is strict: with a target of 11 the limit is 7.7, so the eighth death releases
    // the wait.
    co_await WaitUntil([this] { return float(diedThisWave) > 0.7f * float(mustToKillThisWave); });
    co_await Wait(2.0f / ChallengeSave().speedGame);
  }
}

void IngameManager_challenge::SpawnStep() {
  // Read before SpawnOneEnemy raises the counter, so the first spawn of a wave is ordinal 0,
  // matching the drawn ordinals.
  const int ordinal = countSpawnedThisWave;
  auto it = std::find(indexSpawnMiniBoss.begin(), indexSpawnMiniBoss.end(), ordinal);
  if (it != indexSpawnMiniBoss.end() && indexMiniboss < int(currentWave.minibosses.size())) {
    indexSpawnMiniBoss.erase(it);
    // The ordinals decide only when a mini-boss comes; which one follows the order of the wave's
    // list.
    BossId b = currentWave.minibosses[std::size_t(indexMiniboss)];
    SpawnOneEnemy(b, false, false);
    indexMiniboss += 1;
  } else {
    SpawnOneEnemy(BossId::none, false, false);
  }
}

namespace {
void ShowSign(Component* owner, const Ref<GameObject>& sign) {
  GameObject* g = sign.get();
  if (!g) return;
  g->SetActive(true);
  Ref<GameObject> r(g);
  Timer::Schedule(owner, 2.25f, [r] {
    if (r) r->SetActive(false);
  });
}
}  // namespace

Enemy* IngameManager_challenge::SpawnOneEnemy(BossId isBoss, bool /*isSpecial*/, bool isBigBoss) {
  countSpawnedThisWave += 1;
  const int c = int(listEnemyOfThisLevel.size());
  // Index and lane are drawn for bosses too, though these ignore the index and replace the lane
  // below. Skipping the draws would shift the random sequence of a seeded run.
  const int index = PickEnemyIndex(c);
  int lane = PickLane(posSpawnOld);
  Enemy* e = nullptr;
  if (isBoss == BossId::none) {
    if (c == 0) {
      Log::Error("IngameManager_challenge: a normal spawn with no enemy left in the wave");
    } else if (Enemy_ObjectPooling* pool = Enemy_ObjectPooling::ins()) {
      e = pool->SpawnFromPool(listEnemyOfThisLevel[std::size_t(index)]);
      // The entry is removed even if the pool returned nothing, so a failed spawn is not tried
      // again.
      listEnemyOfThisLevel.erase(listEnemyOfThisLevel.begin() + index);
      if (e) e->speedRun = level.runSpeed;
    }
  } else if (Boss_ObjectPooling* pool = Boss_ObjectPooling::ins()) {
    e = pool->SpawnFromPool(isBigBoss ? currentWave.boss : isBoss);
    if (e) {
      e->isBoss = true;
      e->isBigBoss = isBigBoss;
      if (isBigBoss) {
        e->maxHealth = currentWave.bossHealth;
        e->damage = float(currentWave.bossDamage);
        e->speedRun = currentWave.bossSpeed;
      } else {
        e->maxHealth = currentWave.miniBossHealth;
        e->damage = float(currentWave.miniBossDamage);
        e->speedRun = currentWave.miniBossSpeed;
      }
    }
    if (isBigBoss) {
      ShowSign(this, obj_danger);
      SoundManager::PlayEffect(SoundEffect::bossWarning);
      lane = 2;
    } else {
      lane = PickMiniBossLane(lastLaneHasBoss);
      lastLaneHasBoss = lane;
      SoundManager::PlayEffect(SoundEffect::bossWarning);
      ShowSign(this, obj_warning);
    }
  }
  if (!e) {
    // Nothing came out of the pool: count the spawn as gone so the wave and
    // the stage can still end.
    Log::Error("IngameManager_challenge: the pool gave no enemy for a spawn");
    CountDeath();
    return nullptr;
  }
  // Pooled enemies are reused, so a chest mark from an earlier life has to be cleared before the
  // chest rule may set a new one.
  e->hasSpecial = HasSpecial::none;
  ApplyChestRule(*e);
  matrixEnemy[std::size_t(lane)].push_back(e);
  e->transform()->SetPosition(posToSpawn[std::size_t(lane)] +
                              Vec3{Random::Range(-1.0f, 1.0f), 0, Random::Range(-1.0f, 1.0f)});
  e->Setup(lane);
  return e;
}

void IngameManager_challenge::ApplyChestRule(Enemy& e) {
  const GameSave& s = ChallengeSave();
  if (!hasGift || !LacksAGift(s)) return;
  const int g = giftIndex;
  if (g < 0 || g >= int(level.giftConfig.size())) return;
  const bool allHeld = AllGiftsHeld(level.giftConfig[std::size_t(g)], s);
  // The counter was already raised for this spawn, hence the + 1: a chest at ordinal 4 belongs to
  // the spawn that brings the count to 5.
  if (countSpawnedThisWave == indexEnemyHasGift[std::size_t(g)] + 1 && indexWaveHasGift[std::size_t(g)] == waveIndex) {
    // When nothing in this gift is needed, the enemy carries no chest and the next gift entry
    // takes its turn, wrapping to the first after the last.
    if (allHeld)
      giftIndex = g + 1 >= int(level.giftConfig.size()) ? 0 : g + 1;
    else
      e.hasSpecial = HasSpecial::chest;
  }
}

// Adds a boss outside the wave plan. countSpawnedThisWave is left alone, so the ordinals drawn for
// mini-bosses and the chest do not shift.
Enemy* IngameManager_challenge::SpawnOneBoss(Vec3 posSpawn, BossId isBoss, int health, float damage, int laneIndex) {
  Boss_ObjectPooling* pool = Boss_ObjectPooling::ins();
  Enemy* e = pool ? pool->SpawnFromPool(isBoss) : nullptr;
  if (!e) {
    Log::Error("IngameManager_challenge: the boss pool gave no summon");
    return nullptr;
  }
  laneIndex = std::clamp(laneIndex, 0, kLaneCount - 1);
  e->maxHealth = health;
  e->isBoss = true;
  e->isBigBoss = false;
  e->damage = damage;
  e->hasSpecial = HasSpecial::none;
  matrixEnemy[std::size_t(laneIndex)].push_back(e);
  e->transform()->SetPosition(posSpawn);
  e->Setup(laneIndex);
  // The summon's death is counted like the others; without this the stage would reach its total
  // while a planned enemy was still alive.
  allMustToKill += 1;
  return e;
}

void IngameManager_challenge::CountDeath() {
  countDied += 1;
  diedThisWave += 1;
  // Equality lets the stage end once, at the death that completes the total. After a loss, late
  // deaths still count but cannot pass the stage.
  if (countDied == allMustToKill && !isLoseGame) {
    stagesPassed += 1;
    if (ModeGameManager* m = ModeGameManager::ins())
      m->StagePassed();
    else {
      waveIndex = -1;
      LoadLevel();
    }
  }
}

void IngameManager_challenge::LoseGame() {
  if (isLoseGame) return;
  if (spawner) StopCoroutine(spawner);
  spawner = {};
  if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(true);
  for (auto& sp : frontline)
    if (Spot* s = sp.get())
      if (Soldier_challenge* so = s->soldier.get()) so->ChangeState(so->soldier_idleState.get());
  StartCoroutine(WaitShowLoseGame());
}

Coroutine IngameManager_challenge::WaitShowLoseGame() {
  isLoseGame = true;
  Time::SetTimeScale(0.3f);
  // Waits in real time, since one second of game time would last over three at a scale of 0.3.
  co_await WaitRealtime(1.0f);
  Time::SetTimeScale(0.0f);
  if (PopupHost* h = Game().popups()) h->Show<PopupEndLevel>(false);
  // Input blocked by LoseGame is released only after the popup is shown, so the player can use its
  // buttons but not the battle in between.
  if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(false);
}

// Searches only the lane named by laneIndex, so that field must still hold the lane the enemy was
// listed in.
void IngameManager_challenge::RemoveFromLane(Enemy* e) {
  if (!e) return;
  auto& lane = matrixEnemy[std::size_t(std::clamp(e->laneIndex, 0, kLaneCount - 1))];
  auto it = std::find(lane.begin(), lane.end(), Ref<Enemy>(e));
  if (it != lane.end()) lane.erase(it);
}

// Counts list entries, so an enemy leaves this number through RemoveFromLane, not through
// CountDeath.
int IngameManager_challenge::livingEnemies() const {
  int n = 0;
  for (const auto& lane : matrixEnemy) n += int(lane.size());
  return n;
}

}  // namespace cf
