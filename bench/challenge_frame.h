// The busiest challenge frame, shared by the frame benchmark and the draw-call
// test: five level-8 shooters behind the wall, 80 enemies (four of them
// bosses) walking down the five lanes and 60 projectiles in flight. The
// spawner is stopped so the count stays put; the enemies cannot die, and
// TopUpBullets keeps 60 shots in the air between measured frames.
#pragma once

#include <vector>

#include "challenge/bullet.h"
#include "challenge/challenge_pools.h"
#include "challenge/challenge_save.h"
#include "challenge/challenge_scene.h"
#include "challenge/enemy.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/soldier_challenge.h"
#include "challenge/spot.h"
#include "core/level_record.h"
#include "platform/random.h"
#include "platform/world.h"

namespace cf::bench {

inline int BulletsInFlight(World& w) {
  int n = 0;
  std::vector<Bullet*> found;
  for (const auto& go : w.objects())
    if (go->activeInHierarchy())
      if (Bullet* b = go->GetComponent<Bullet>(); b && !b->waitSetup) ++n;
  return n;
}

inline void TopUpBullets(World& w, IngameManager_challenge& m, int target = 60) {
  int n = BulletsInFlight(w);
  Bullet_ObjectPooling* pool = Bullet_ObjectPooling::ins();
  for (int k = 0; n < target && pool; ++k, ++n) {
    Spot* spot = m.frontline[std::size_t(k % 5)].get();
    Soldier_challenge* s = spot->soldier.get();
    auto& lane = m.matrixEnemy[std::size_t(Random::Range(0, 5))];
    if (lane.empty() || !s) continue;
    Enemy* e = lane[std::size_t(Random::Range(0, int(lane.size())))].get();
    Bullet* b = pool->SpawnFromPool(s->id);
    if (!b || !e) continue;
    b->poolKey = s->id;
    b->transform()->SetPosition(spot->transform()->position() + Vec3{0, 2, 0});
    b->Setup(e, 1, s, false, 0, false);
  }
}

// Stage 20 at normal level 20, five level-8 shooters on the frontline, after its first frame.
inline void EnterStage20WithLevel8Shooters(World& w) {
  w.MakeCurrent();
  Random::InitState(1);
  ResetChallengeStandInSave();
  GameSave& save = ChallengeSave();
  save.level = 20;
  save.soldiersSaveMatrix = {{0, 0, SoldierType::Range, 8},
                             {1, 0, SoldierType::Melee, 8},
                             {2, 0, SoldierType::Range, 8},
                             {3, 0, SoldierType::Melee, 8},
                             {4, 0, SoldierType::Range, 8}};
  ModeGameManager::stageOverride() = 19;
  BuildNewChallengeScene();
  w.Step(1.0 / 60.0);
}

inline IngameManager_challenge* SetupChallenge80(World& w) {
  EnterStage20WithLevel8Shooters(w);
  IngameManager_challenge* m = IngameManager_challenge::ins();
  m->StopAllCoroutines();  // the spawner: the field is set by hand below
  ModeGameManager* mode = ModeGameManager::ins();
  mode->amoutNeedKillToLevelUp = {1 << 20};
  mode->canCountCapping = false;
  for (auto& lane : m->matrixEnemy) {
    for (auto& e : lane)
      if (e) e->gameObject()->SetActive(false);
    lane.clear();
  }
  for (int i = 0; i < 80; ++i) {
    const int lane = i % 5;
    Enemy* e = nullptr;
    if (i % 20 == 0) {
      const BossId kinds[] = {BossId::banXa1, BossId::tank, BossId::hoiMau, BossId::trieuHoi};
      e = Boss_ObjectPooling::ins()->SpawnFromPool(kinds[i / 20]);
      e->isBoss = true;
      e->speedRun = 0.8f;
    } else {
      e = Enemy_ObjectPooling::ins()->SpawnFromPool(EnemyType(i % 12));
      e->speedRun = 1.0f;
    }
    m->matrixEnemy[std::size_t(lane)].push_back(e);
    e->transform()->SetPosition(m->posToSpawn[std::size_t(lane)] +
                                Vec3{Random::Range(-1.0f, 1.0f), 0, -2.0f - 2.0f * float(i / 5)});
    e->Setup(lane);
    e->maxHealth = 1 << 30;
    e->health = e->fakeHealth = float(1 << 30);
    // Summons and heals would change the count: these bosses only walk.
    e->checkActive_zombie = {true, true, true, true};
    e->countActiveSkill = 0;
    e->isActiveSkill = true;
  }
  for (int i = 0; i < 30; ++i) {
    TopUpBullets(w, *m);
    w.Step(1.0 / 60.0);
  }
  return m;
}

}  // namespace cf::bench
