/*
 * Keeps the progress of a challenge run around the battle: which stage comes next, when kills earn
 * a level-up, and how much gold and how many bricks are paid. ActiveMode picks the stage from the
 * saved level before the battle loads it. StagePassed pays the reward, moves to the next stage and
 * only then has the battle load it. Kill gold and stage gold draw on one capped purse, tracked in
 * purseGoldPaid. Update drives the interstitial and space-stone timers.
 */
#include "challenge/mode_game_manager.h"

#include <algorithm>
#include <cstdint>

#include "challenge/challenge_ads.h"
#include "challenge/challenge_save.h"
#include "challenge/enemy.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/popup_level_up_challenge.h"
#include "challenge/snow_booster_manager.h"
#include "challenge/soldier_challenge.h"
#include "challenge/space_stone_manager.h"
#include "challenge/spot.h"
#include "challenge/wall.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/popup_host.h"
#include "core/scene_controller.h"
#include "core/timer.h"
#include "platform/event_bus.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/ui_canvas.h"
#include "platform/ui_text.h"
#include "presentation/currency_counter.h"
#include "presentation/fly_reward.h"
#include "presentation/sound_manager.h"
#include "presentation/util.h"

namespace cf {
namespace {
constexpr int kStageCount = 30;
// Stepping back 11 from 30 lands on 19, so long runs repeat stage indices 19 to 29.
constexpr int kCycleBack = 11;
constexpr float kCycleHarder = 1.1f;
constexpr int kFlyIcons = 8;
constexpr int kMinWall = 500;
}  // namespace

// The dearer of the two sets the unit: 2 melee and 1 ranger purchases give max(710, 405) = 710.
int ModeGameManager::GoldUnit(int melee, int ranger) { return std::max(305 * melee + 100, 305 * ranger + 100); }

// Level 31 gives n = 30, which becomes stage 19 with chi times 1.1; level 42 passes through the
// loop twice and gives stage 19 with 1.21. chi is multiplied in place, starting from the value the
// caller holds. Levels below 1 give stage 0.
void ModeGameManager::StageForLevel(int level, int& stage, float& chi) {
  int n = level - 1;
  while (n >= kStageCount) {
    n -= kCycleBack;
    chi *= kCycleHarder;
  }
  stage = std::max(0, n);
}

void ModeGameManager::Awake() {
  ins_ = this;
  // A rewarded advertisement pushes the in-battle interstitial back.
  World::Current().events().Subscribe<RewardedAdStarted>(
      this, [this](const RewardedAdStarted&) { timeCappingInterIngame = std::max(60.0f, timeCappingInterIngame); });
}

void ModeGameManager::Start() {
  if (Text* t = txt_level.get()) t->text = "1";
  if (Image* img = img_levelProcess.get()) img->fillAmount = 0;
  const GameSave& s = ChallengeSave();
  // This unit also scales the stage rewards and the purse, so it has to be set before gold is
  // worked out.
  goldSpawnOneSoldier = GoldUnit(s.countBuyMeleeGold, s.countBuyRangerGold);
  ShowSpeedFace();
}

Popup_levelUpChallenge* ModeGameManager::popup_levelUpChallenge() const {
  PopupHost* h = Game().popups();
  return h ? h->Find<Popup_levelUpChallenge>() : nullptr;
}
Popup_SettingChallenge* ModeGameManager::popup_SettingChallenge() const {
  PopupHost* h = Game().popups();
  return h ? h->Find<Popup_SettingChallenge>() : nullptr;
}

namespace {
struct StageOverride {
  int stage = -1;
};
}  // namespace

int& ModeGameManager::stageOverride() { return World::Current().Context<StageOverride>().stage; }

void ModeGameManager::ActiveMode() {
  // Derived from the untouched field, so calling this again does not add the 1.5 twice.
  timeBetween2SpaceStone_base = timeBetween2SpaceStone + 1.5f;
  StageForLevel(ChallengeSave().level, levelModeDailyMission, chiSoLinh);
  // A value of 0 or more replaces the saved stage once: it is capped at the last stage, drops the
  // harder-cycle factor and is then cleared to -1.
  if (stageOverride() >= 0) {
    levelModeDailyMission = std::min(stageOverride(), kStageCount - 1);
    chiSoLinh = 1;
    stageOverride() = -1;
  }
  ratioDame = ratioAtkSpeed = ratioGold = 1;
  if (Popup_levelUpChallenge* p = popup_levelUpChallenge()) p->ActiveSetup();
  // The formula first rises above the floor at stage index 4, with 1000.
  if (Wall* w = Wall::ins()) {
    // 500 a stage, less 1000: the first stages would start with no wall at
    // all (0 or below, lost at the first hit), so the wall has a floor.
    w->maxHealth = float(std::max(kMinWall, levelModeDailyMission * 500 - 1000));
    w->health = w->maxHealth;
  }
}

int ModeGameManager::killsToLevelUp() const {
  if (amoutNeedKillToLevelUp.empty()) return 1;
  // Levels beyond the table keep using its last threshold.
  return amoutNeedKillToLevelUp[std::size_t(std::min<int>(expLevel, int(amoutNeedKillToLevelUp.size()) - 1))];
}

void ModeGameManager::CountKill() {
  coutKilled += 1;
  totalEXP += 1;
  const int need = killsToLevelUp();
  // The divisor is held at 1 or more, so a zero threshold cannot divide by zero.
  if (Image* img = img_levelProcess.get()) img->fillAmount = float(coutKilled) / float(std::max(1, need));
  // At or past the threshold: a faster-level-up pick can lower it under the count.
  if (coutKilled >= need) LevelUp();
}

void ModeGameManager::LevelUp() {
  // Starts again from zero, so kills beyond the threshold are not carried over.
  coutKilled = 0;
  if (PopupHost* h = Game().popups()) h->Show<Popup_levelUpChallenge>();
  if (Image* img = img_levelProcess.get()) img->fillAmount = 0;
  expLevel += 1;
  // expLevel counts from 0 and the label from 1, in line with the "1" set in Start.
  if (Text* t = txt_level.get()) t->text = std::to_string(expLevel + 1);
}

void ModeGameManager::StagePassed() {
  IngameManager_challenge* m = IngameManager_challenge::ins();
  // LoadLevel sums and plays the waves after waveIndex, so it has to be rewound before the call
  // below.
  if (m) m->waveIndex = -1;
  stageIndex_challenge += 1;
  // Both arguments describe the stage just finished, which is why this comes before
  // levelModeDailyMission moves on.
  PassStage(stageIndex_challenge - 1, levelModeDailyMission);
  levelModeDailyMission += 1;
  // Same wrap as in StageForLevel: after stage 29 comes 19, with the factor raised by a tenth.
  while (levelModeDailyMission >= kStageCount) {
    levelModeDailyMission -= kCycleBack;
    chiSoLinh *= kCycleHarder;
  }
  // Comes last because LoadLevel reads the updated stage number.
  if (m) m->LoadLevel();
}

// The table must not be empty, since the clamp would then have an upper bound of -1; both callers
// check this first.
const RewardPassStage& ModeGameManager::RewardRow(int index) const {
  return rewardPassStages[std::size_t(std::clamp(index, 0, int(rewardPassStages.size()) - 1))];
}

// A cap of zero or less means no limit. Otherwise, a unit of 405 and a cap of 10 make a purse of
// 4050, and with 3900 paid 150 remain. The result does not drop below zero.
int ModeGameManager::PurseLeft() const {
  if (runGoldCapUnits <= 0) return INT32_MAX;
  const int64_t purse = int64_t(double(goldSpawnOneSoldier) * double(runGoldCapUnits));
  return int(std::clamp<int64_t>(purse - purseGoldPaid, 0, INT32_MAX));
}

int ModeGameManager::StageGold(int passedInRun) const {
  if (rewardPassStages.empty()) return 0;
  // Whole units, as authored; runs longer than the table keep its last row.
  const int64_t row = int64_t(goldSpawnOneSoldier) * int64_t(RewardRow(passedInRun).earnGoldSpawn);
  // The product is formed in 64 bits before the limit applies: 405 times 3 is 1215, but only 150
  // is paid if that is all the purse holds.
  return int(std::min<int64_t>(row, PurseLeft()));
}

// The purse limits only the plain amount; the part of the multiplier above 1 is paid on top. For
// 10 gold at 1.5 the result is 15, or 5 once the purse is empty.
int ModeGameManager::PayKillGold(double plain, double multiplier) {
  if (runGoldCapUnits <= 0) return RoundToInt(multiplier * plain);
  const int fromPurse = std::min(RoundToInt(plain), PurseLeft());
  purseGoldPaid += fromPurse;
  return fromPurse + RoundToInt(std::max(0.0, multiplier - 1.0) * plain);
}

void ModeGameManager::PassStage(int passedInRun, int stageIndex) {
  if (Text* t = txt_brickPass.get()) t->gameObject()->SetActive(false);
  if (Text* t = txt_goldPass.get()) t->gameObject()->SetActive(false);
  if (rewardPassStages.empty()) {
    Log::Error("ModeGameManager.PassStage: no stage rewards; paying nothing");
    return;
  }
  // Bricks follow the stage that was played, gold the number of stages passed in this run.
  const int bricks = RewardRow(stageIndex).earnCubeAmount;
  const int gold = StageGold(passedInRun);
  bricksPaid += bricks;
  goldPaid += gold;
  // Booked now and not in the timer, so kills during the two-second delay already see the smaller
  // purse.
  purseGoldPaid += gold;
  Ref<ModeGameManager> self(this);
  Timer::Schedule(this, 2.0f, [self, bricks, gold] {
    if (!self) return;
    SceneController* sc = SceneController::instanceOrNull();
    if (sc) sc->BlockInput(true);
    DataManager* dm = DataManager::instanceOrNull();
    auto fly = [sc](FlyRewardSpawner* spawner, CurrencyCounter* counter, Transform* to) {
      if (!spawner || !counter || !to) return;
      spawner->StartFlyReward(kFlyIcons, to->position());
      const float spawn = spawner->spawnTime * float(kFlyIcons);
      counter->StartIncreaseGold(spawn + spawner->flyTime, spawn);
    };
    if (dm && bricks > 0) dm->ChangeCurrency(Currency::Brick, bricks, "", false, false);
    // A spawner set on this manager is preferred; the scene's own serves as the fallback.
    if (sc)
      fly(self->brickRewardSpawner.get() ? self->brickRewardSpawner.get() : sc->brickSpawner.get(), sc->brick.get(),
          sc->bricksTransform.get());
    if (Text* t = self->txt_brickPass.get()) {
      t->text = "+" + std::to_string(bricks);
      t->gameObject()->SetActive(true);
    }
    if (dm && gold > 0) dm->ChangeCurrency(Currency::Gold, gold, "", false, false);
    if (sc)
      fly(self->rewardSpawner.get() ? self->rewardSpawner.get() : sc->rewardSpawner.get(), sc->gold.get(),
          sc->goldTransform.get());
    if (Text* t = self->txt_goldPass.get()) {
      t->text = "+" + Util::LargeNumberConvert(gold, TextColor::white);
      t->gameObject()->SetActive(true);
    }
    // Real time: a level-up popup that freezes the battle meanwhile must not
    // find its buttons behind a block that waits for game time to pass.
    Timer::ScheduleRealtime(self.get(), 2.0f, [self] {
      if (!self) return;
      if (Text* t = self->txt_brickPass.get()) t->gameObject()->SetActive(false);
      if (Text* t = self->txt_goldPass.get()) t->gameObject()->SetActive(false);
      if (SceneController* s = SceneController::instanceOrNull()) s->BlockInput(false);
    });
  });
}

void ModeGameManager::Update() {
  // Debug shortcuts for clean captures: B hides the snow group, A the space-stone group.
  if (Input::GetKeyDown(Key::B))
    btn_hideSnow();
  else if (Input::GetKeyDown(Key::A))
    btn_hideSpace();
  // Stops both timers below, the space-stone one included.
  if (!canCountCapping) return;
  timeCappingInterIngame -= Time::deltaTime();
  if (timeCappingInterIngame <= 0) {
    timeCappingInterIngame = 75;
    ChallengeInterstitial();
  }
  if (hasSpaceStone) {
    timeCountSpaceStone += Time::deltaTime();
    if (timeCountSpaceStone > timeBetween2SpaceStone_base) {
      timeCountSpaceStone = 0;
      if (SpaceStoneManager* s = spaceStoneManager.get() ? spaceStoneManager.get() : SpaceStoneManager::ins())
        s->Attack(1, true);
    }
  }
}

void ModeGameManager::UpdateAtkSpeedSoldierModeChallenge() {
  if (IngameManager_challenge* m = IngameManager_challenge::ins())
    for (auto& sp : m->frontline)
      if (Spot* s = sp.get())
        if (Soldier_challenge* so = s->soldier.get()) so->SetAtkSpeed();
}

void ModeGameManager::ShowSpeedFace() {
  const bool fast = ChallengeSave().speedGame >= 1.2f;
  if (Text* t = txt_speedGame.get()) t->text = fast ? "x2" : "x1";
}

void ModeGameManager::btn_x2Speedgame() {
  GameSave& s = ChallengeSave();
  // Switches between 1.0 and 1.3. The limits of 1.1 here and 1.2 in ShowSpeedFace lie between the
  // two, so small rounding in the saved value does no harm.
  s.speedGame = s.speedGame < 1.1f ? 1.3f : 1.0f;
  ShowSpeedFace();
  if (IngameManager_challenge* m = IngameManager_challenge::ins()) {
    for (auto& lane : m->matrixEnemy)
      for (auto& e : lane)
        if (Enemy* en = e.get()) en->SetAnimSpeed(s.speedGame * SnowBoosterManager::SlowDown());
    for (auto& sp : m->frontline)
      if (Spot* spot = sp.get())
        if (Soldier_challenge* so = spot->soldier.get())
          if (Animator* a = so->animator.get()) a->SetSpeed(s.speedGame);
  }
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  SaveChallengeRecord();
}

void ModeGameManager::btn_setting() {
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  if (PopupHost* h = Game().popups()) h->Show<Popup_SettingChallenge>();
}

void ModeGameManager::btn_quitChallengeMode() {
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  // A lost battle leaves the time scale at 0, which would otherwise carry over into the main
  // scene.
  Time::SetTimeScale(1.0f);
  Game().ChangeScene(Scene::Main);
}

namespace {
// Changes only the alpha, and a half-faded group at 0.3 goes to fully visible first.
void ToggleGroup(CanvasGroup* g) {
  if (g) g->alpha = g->alpha > 0.5f ? 0.0f : 1.0f;
}
}  // namespace

void ModeGameManager::btn_hideUI() {
  for (auto& g : canvasGroups) ToggleGroup(g.get());
}
void ModeGameManager::btn_hideSnow() { ToggleGroup(snow_cg.get()); }
void ModeGameManager::btn_hideSpace() { ToggleGroup(space_cg.get()); }

}  // namespace cf
