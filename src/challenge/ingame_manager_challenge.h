// IngameManager_challenge: the battle of the wave-defence mode, one per
// challenge scene.
//
// It places the saved army on the frontline (strongest first), lets the
// player rearrange it by dragging, and runs stage after stage: a stage is a
// list of waves; one spawning sequence at a time spawns a wave in small
// batches, then the big boss, waits for more than 70 % of the wave to die
// and 2 s more, and goes on with the next wave. Lanes never repeat either
// of the last two; a big boss walks the middle lane, mini-bosses lanes 1-3
// and never twice in a row in one lane. The stage passes when its last
// enemy dies (the enemy's die state calls back), the battle is lost when
// the wall falls: time slows to 0.3 for one real second, stops, and the
// end-of-level popup opens in its loss form.
//
// Everything random goes through the game's one generator, so a seeded run
// replays exactly. The rules that pick (the enemy, the lane, the mini-boss
// lane, the draw ordinals, the chest) are free functions below so that
// tests can hold them to their tables.
#pragma once

#include <array>
#include <vector>

#include "challenge/challenge_content.h"
#include "core/game_context.h"
#include "core/game_save.h"
#include "platform/coroutine.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace cf {

class Spot;
class Wall;
class Enemy;
class Soldier_challenge;
class Camera;
class Text;
class Animator;
class ParticleEmitter;

namespace challenge_rules {
// Index into the remaining list of c enemies, from a coin and the draws.
int PickEnemyIndex(int c);
// A lane never among the last two used; updates `posSpawnOld` (at most 3).
int PickLane(std::vector<int>& posSpawnOld);
// A mini-boss lane in 1..3 other than `lastLaneHasBoss`.
int PickMiniBossLane(int lastLaneHasBoss);
// Spawn ordinals for k mini-bosses of a wave of m spawns (never adjacent).
std::vector<int> DrawMiniBossOrdinals(int m, int k);
// The chest ordinal: one not taken by a mini-boss.
int DrawChestOrdinal(int m, const std::vector<int>& miniOrdinals);
// Whether the player lacks some gift kind (only then chests are handed out).
bool LacksAGift(const GameSave& s);
// Whether every kind a chest offers is already held or on offer.
bool AllGiftsHeld(const GiftConfig& g, const GameSave& s);
// The wait after a batch.
float BatchWait(float timeBetweenTwoSpawn, float slowDown, float speedGame);
// Frontline order of the saved army: highest level first.
std::vector<SoldiersaveMatrix> FrontlineOrder(const std::vector<SoldiersaveMatrix>& army);
}  // namespace challenge_rules

class IngameManager_challenge : public Component {
 public:
  static IngameManager_challenge* ins() { return ins_.get(); }

  std::vector<LevelData_challenge> levels;
  LevelData_challenge level;
  WaveData currentWave;
  int waveIndex = -1;
  std::vector<EnemyType> listEnemyOfThisLevel;
  int countSpawnedThisWave = 0;
  std::vector<float> atkSpeedSoldiers;
  std::vector<TemplateRef> meleeSoldierTemplates, rangeSoldierTemplates;
  std::vector<Ref<Spot>> frontline;
  std::array<Vec3, kLaneCount> posToSpawn{};
  Ref<Wall> wall;
  Ref<Transform> cameraTran;
  Ref<Animator> waveBanner;
  Ref<Transform> tran_imgCoin;
  Ref<Camera> mainCamera;
  Ref<ParticleEmitter> upSoldierFX;
  Ref<GameObject> obj_warning, obj_danger;
  float rangeAttack = 40;
  float bulletSpeed = 30;
  int allMustToKill = 0;
  int countDied = 0;
  int indexMiniboss = 0;
  int diedThisWave = 0;
  int mustToKillThisWave = 0;
  Ref<Soldier_challenge> selectedSoldier;
  Ref<Spot> selectedSpot, newSpot;
  RaycastHit hit;
  Ray ray;
  uint32_t layerSpot = 0;
  bool isLoseGame = false;
  int lastLaneHasBoss = -1;
  std::array<std::vector<Ref<Enemy>>, kLaneCount> matrixEnemy;
  std::vector<SoldiersaveMatrix> soldierMatrix;
  CoroutineHandle spawner;
  std::vector<int> indexSpawnMiniBoss;
  std::vector<int> posSpawnOld;
  Ref<Text> txt_waveInfo;
  uint32_t layerPlane = 0;
  std::vector<int> indexEnemyHasGift;
  bool hasGift = false;
  std::vector<int> indexWaveHasGift;
  int giftIndex = 0;
  // A stage passed in this battle sets this; the driver's `until challenge=passed`.
  int stagesPassed = 0;
  // Set false by tests that drive the battle by hand.
  bool startOnStart = true;

  void Awake() override;
  void Start() override;
  void Update() override;

  void SetupGame();
  void LoadMySoldiers();
  void StartFight();
  void LoadLevel();
  void LoadWave();
  Enemy* SpawnOneEnemy(BossId isBoss, bool isSpecial, bool isBigBoss);
  Enemy* SpawnOneBoss(Vec3 posSpawn, BossId isBoss, int health, float damage, int laneIndex);
  void LoseGame();
  // One enemy of the stage is gone: the wave and stage counters, and the
  // end of the stage when it was the last.
  void CountDeath();
  // Takes the enemy out of its lane list (no-op when it is not there).
  void RemoveFromLane(Enemy* e);
  // The release of a drag: swap, return or move.
  void DropSelected(Spot* target);
  int livingEnemies() const;

 private:
  Coroutine BornInTurn();
  Coroutine WaitShowLoseGame();
  void SpawnStep();
  void DragInput();
  void ApplyChestRule(Enemy& e);
  static inline InstanceSlot<IngameManager_challenge> ins_;
};

}  // namespace cf
