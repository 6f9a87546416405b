// The authored tables of the wave-defence mode, from content/challenge.json.
//
// What a stage is (an ordered list of waves, each a mix of normal enemies
// with optional mini-bosses and a closing big boss, and the gift chests of
// the stage), what the player's shooters are per soldier level, the twelve
// enemy kinds and five bosses with their looks, the stage-pass rewards and
// the kill thresholds of the experience levels, and the animation
// controllers the mode's units play.
//
// The loader validates everything it reads and names file, path and reason.
// Beyond the plain checks it rejects a wave whose draw window cannot hold
// its mini-bosses or its chest: the spawner draws their spawn ordinals
// again and again until it finds a free one, so such a wave would hang the
// stage. A bad stage is dropped whole; the tables keep what is sound.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "challenge/challenge_types.h"
#include "core/content_report.h"
#include "platform/math.h"

namespace cf {

struct AnimatorController;

struct EnemyTypeSetting {
  EnemyType nemyType = EnemyType::enemy1;
  int count = 0;
};

struct WaveData {
  BossId boss = BossId::none;
  int bossHealth = 0;
  int bossDamage = 0;
  float bossSpeed = 0;
  std::vector<BossId> minibosses;
  int miniBossHealth = 0;
  int miniBossDamage = 0;
  float miniBossSpeed = 0;
  float timeBetweenTwoSpawn = 0.5f;
  std::vector<EnemyTypeSetting> enemies;

  int normalCount() const;
};

struct GiftConfig {
  int waveIndex = 1;  // 1-based wave number that holds the chest
  std::vector<TypeGift> typeGift;
};

struct LevelData_challenge {
  bool isHardWave = false;
  std::vector<GiftConfig> giftConfig;  // `GiftConfig` of the data
  float runSpeed = 4.0f;
  std::vector<WaveData> waves;
};

// One row of the stage-pass rewards. The gold column is read by the run's
// k-th stage passed (the first stage a run passes pays row 0, wherever the
// run started), so a run's purse does not depend on the level it opened
// at; the bricks column is read by the stage definition passed, so harder
// stages keep paying more bricks.
struct RewardPassStage {
  float earnGoldSpawn = 0;  // in gold units, truncated before use
  int earnCubeAmount = 0;   // bricks
};

// How a unit of the mode looks: the procedural models read this.
struct ChallengeLook {
  Color body{0.8f, 0.2f, 0.2f, 1};
  Color trim{0.3f, 0.1f, 0.1f, 1};
  Color armour{0.6f, 0.6f, 0.65f, 1};
  float scale = 1.0f;
  std::string armourKind = "none";  // none, helmet, plate, shield, spikes
  std::string weapon = "club";      // club, axe, spear, hammer, sword, sling, staff, claws
};

struct EnemyKindDef {
  EnemyType kind = EnemyType::enemy1;
  int health = 1;
  float damage = 1;
  ChallengeLook look;
};

struct BossKindDef {
  BossId kind = BossId::banXa1;
  ChallengeLook look;
};

struct ShooterDef {
  int id = 0;  // kind: soldier level - 1
  int damage = 1;
};

struct ChallengeContent {
  std::vector<LevelData_challenge> levels;
  std::vector<RewardPassStage> rewardPassStages;
  std::vector<int> amoutNeedKillToLevelUp;
  std::vector<float> atkSpeedSoldiers;
  std::vector<ShooterDef> meleeShooters, rangeShooters;  // index = level - 1
  std::vector<EnemyKindDef> enemies;                     // index = EnemyType
  std::vector<BossKindDef> bosses;                       // index = BossId
  float rangeAttack = 40;
  float bulletSpeed = 30;
  // Gold a kill pays, in gold units: a normal enemy or a summon, and a
  // mini-boss or boss. Kept small so a run pays a few levels' worth.
  float killGoldNormal = 0.05f;
  float killGoldBoss = 1.5f;
  // The run's purse, in gold units: kills (at their plain share, before the
  // gold upgrade and the double-gold booster) and stage rewards together pay
  // at most this much; a stage reward pays only what is left of it. Without
  // a purse a strong army's run would be worth several levels' gold, since
  // kill gold grows with every stage it holds. 0: no limit.
  float runGoldCapUnits = 0;
  std::vector<std::shared_ptr<const AnimatorController>> animators;
};

// The ordinals [lo, hi) the spawner draws mini-boss and chest spawns from,
// for a wave of m spawns (products in single precision, halves to even).
std::pair<int, int> DrawWindow(int m);
// Whether the draws of a wave with k mini-bosses (and a chest or not) always
// end; `why` says what is missing when they would not.
bool DrawsCanEnd(int m, int k, bool chest, std::string* why = nullptr);

ChallengeContent ParseChallengeContent(const Json& j, ContentReport& report);
ChallengeContent LoadChallengeContent(const std::string& path, ContentReport& report);

// The tables the game runs on (content/challenge.json, loaded on first use).
const ChallengeContent& Challenge();
// Replaces them (tests use small fixtures).
void SetChallengeContent(ChallengeContent c);

}  // namespace cf
