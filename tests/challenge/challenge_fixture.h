// A challenge scene without the rest of the game: the shipped tables, a
// stand-in save with the given army, and the scene builder. Tests that need
// their own stages hand them in before the first frame.
#pragma once

#include <vector>

#include "challenge/challenge_pools.h"
#include "challenge/challenge_save.h"
#include "challenge/challenge_scene.h"
#include "challenge/enemy.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/register_challenge.h"
#include "challenge/snow_booster_manager.h"
#include "challenge/soldier_challenge.h"
#include "challenge/spot.h"
#include "challenge/wall.h"
#include "core/game_registry.h"
#include "core/level_record.h"
#include "platform/random.h"
#include "platform/sound_bank.h"
#include "platform/ui_text.h"
#include "recording_ads.h"
#include "test_support.h"

namespace cf::test {

class ChallengeTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Random::InitState(7);
    SoundBank::LoadContent(ContentPath("sounds.json"));
    ads.Install();
    // The battle's popups come from the popup table, as in the game.
    GameRegistry registry;
    RegisterChallenge(registry);
  }
  void TearDown() override { world.reset(); }
  // Builds the scene with `army` saved; `stages` (when given) replace the
  // shipped ones and the battle starts on the first. One frame runs.
  IngameManager_challenge* Build(std::vector<SoldiersaveMatrix> army = {},
                                 std::vector<LevelData_challenge> stages = {}) {
    ChallengeSave().soldiersSaveMatrix = std::move(army);
    ChallengeSave().level = 12;
    ModeGameManager::stageOverride() = 0;
    BuildNewChallengeScene();
    m = IngameManager_challenge::ins();
    if (!stages.empty()) m->levels = std::move(stages);
    // No level-up popup freezes the battle unless a test asks for one.
    ModeGameManager::ins()->amoutNeedKillToLevelUp = {1 << 20};
    Step();
    return m;
  }

 public:
  // A stage of one wave of `count` enemy1 and nothing else.
  static LevelData_challenge OneWave(int count, float between = 0.5f) {
    LevelData_challenge l;
    WaveData w;
    w.timeBetweenTwoSpawn = between;
    w.enemies = {{EnemyType::enemy1, count}};
    l.waves = {w, w};
    return l;
  }

 protected:
  // Whether the next rewarded advertisements pay.
  void GrantAds(bool grant) { ads.grant = grant; }
  RecordingAds ads;
  // The spawner stopped and the lanes empty: a test places its own units.
  void Quiet() {
    m->StopAllCoroutines();
    for (auto& lane : m->matrixEnemy) {
      for (auto& e : lane)
        if (e) e->gameObject()->SetActive(false);
      lane.clear();
    }
  }
  Enemy* Boss(BossId kind, int health, int lane, float z) {
    Vec3 p = m->posToSpawn[std::size_t(lane)];
    p.z = z;
    return m->SpawnOneBoss(p, kind, health, 10, lane);
  }
  int InLane(int lane) const { return int(m->matrixEnemy[std::size_t(lane)].size()); }
  void KillOne() {
    for (auto& lane : m->matrixEnemy)
      if (!lane.empty()) {
        lane.front()->GetHit(1e9f, true, false);
        return;
      }
  }
  IngameManager_challenge* m = nullptr;
};

}  // namespace cf::test
