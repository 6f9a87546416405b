// ModeGameManager: the stage-and-HUD manager of the challenge scene. It
// sets the difficulty and the wall's health when the battle starts, holds
// every tunable of the upgrade system (the shooters, the enemies and the
// level-up popup read them here), counts experience levels, pays each
// passed stage, and serves the HUD's buttons.
//
// Difficulty: the stage the battle starts on follows the normal-mode level
// (level - 1); definitions 0..29 are used, and beyond 29 the mode cycles
// through 19..29, each cycle 10 % harder (`chiSoLinh`).
//
// Stage gold: a run is meant to be worth a few normal levels wherever it
// starts and however strong the army. So the gold of a passed stage is read
// by how many stages this run has passed (not by the stage definition, which
// would pay a run that opens at level 10 nothing for its first stages), and
// a purse in gold units bounds what kills and stages pay together: strong
// armies hold many stages and their kill gold alone grows with each one.
// What the gold upgrade and the double-gold booster add to a kill is paid
// beyond the purse. Bricks still follow the stage definition.
#pragma once

#include <vector>

#include "challenge/challenge_content.h"
#include "core/game_context.h"
#include "platform/object.h"

namespace cf {

class Text;
class Image;
class CanvasGroup;
class Popup_levelUpChallenge;
class Popup_SettingChallenge;
class SpaceStoneManager;
class FlyRewardSpawner;

class ModeGameManager : public Component {
 public:
  static ModeGameManager* ins() { return ins_.get(); }

  Ref<Transform> cameraTrans;
  Ref<Text> txt_level;
  Ref<Image> img_levelProcess;
  Ref<SpaceStoneManager> spaceStoneManager;
  // The scene's level-up and settings popups once the popup host made them
  // (null before the first level-up / settings press).
  Popup_levelUpChallenge* popup_levelUpChallenge() const;
  Popup_SettingChallenge* popup_SettingChallenge() const;
  std::vector<Ref<CanvasGroup>> canvasGroups;
  Ref<CanvasGroup> snow_cg, space_cg;
  float heSoTienTheoModeChoi = 1;
  int indexLevel = 0, allMoneyErned = 0, earnMoneyFromOldLevel = 0;
  int levelModeDailyMission = 0;
  std::vector<RewardPassStage> rewardPassStages;
  int stageIndex_challenge = 0;
  float chiSoLinh = 1;
  int expLevel = 0;
  int coutKilled = 0;
  std::vector<int> amoutNeedKillToLevelUp;
  int totalEXP = 0;
  int countUpdateStateGame = 0;
  float ratioDame = 1, ratioAtkSpeed = 1, ratioGold = 1;
  bool canOneHit = false;
  float rateKillOneHit_base = 0;
  bool hasSpaceStone = false;
  float timeCountSpaceStone = 0;
  float rateCrit_base = 0;
  float rateDoubleShot_base = 0;
  float percentUpdateDame = 5;
  float percentUpdateGold = 10;
  float percentUpdateAtkSpeed = 5;
  float rateKillOneHit = 0.1f;
  float timeBetween2SpaceStone = 10;
  float timeBetween2SpaceStone_base = 10;
  float reduceLevelUp = 15;
  float rateCrit = 2;
  float rateDoubleShot = 5;
  std::vector<int> choosedSkills;
  Ref<FlyRewardSpawner> rewardSpawner, brickRewardSpawner;
  int goldSpawnOneSoldier = 100;
  float killGoldNormal = 0.05f, killGoldBoss = 1.5f;  // gold units a kill pays
  float runGoldCapUnits = 0;                          // the run's purse in gold units (0: none)
  Ref<Text> txt_goldPass, txt_brickPass;
  Ref<Image> img_btnSpeedGame;
  Ref<Text> txt_speedGame;  // the face of the speed button ("x1" / "x2")
  float timeCappingInterIngame = 45;
  bool canCountCapping = true;
  // Totals paid in this battle (the bot and the loss popup read them).
  int goldPaid = 0, bricksPaid = 0;
  // What counts against the purse: kills at their plain share and stage gold.
  int purseGoldPaid = 0;

  // The stage definition the next battle starts on instead of the one the
  // normal-mode level gives (the driver's `challenge STAGE`); -1 for none.
  // Kept per World, so a fresh one (a test) starts without.
  static int& stageOverride();

  void Awake() override;
  void Start() override;
  void Update() override;

  void ActiveMode();
  void LevelUp();
  // Pays a passed stage: gold by `passedInRun` (0 for the run's first stage
  // passed), bricks by the stage definition `stageIndex`.
  void PassStage(int passedInRun, int stageIndex);
  // The gold of the run's k-th stage passed, after the purse.
  int StageGold(int passedInRun) const;
  // What a kill pays: its plain share (`plain` gold) while the purse lasts,
  // drawn from it, and the extra of `multiplier` (the gold upgrade, the
  // double-gold booster) on top in any case, so those never lose their worth.
  int PayKillGold(double plain, double multiplier);
  // Gold left in the run's purse (no purse: as good as unlimited).
  int PurseLeft() const;
  // The steps the die state runs when a stage's last enemy falls.
  void StagePassed();
  void UpdateAtkSpeedSoldierModeChallenge();
  // The kill threshold of the current experience level.
  int killsToLevelUp() const;
  // Counts one kill: the bar and, at the threshold, a level-up.
  void CountKill();

  void btn_x2Speedgame();
  void btn_setting();
  void btn_quitChallengeMode();
  void btn_hideUI();
  void btn_hideSnow();
  void btn_hideSpace();

  // The unit of gold of the mode from the two buy counters.
  static int GoldUnit(int countBuyMeleeGold, int countBuyRangerGold);
  // The stage definition and difficulty for a normal-mode level.
  static void StageForLevel(int level, int& stage, float& chiSoLinh);

 private:
  const RewardPassStage& RewardRow(int index) const;
  void ShowSpeedFace();
  static inline InstanceSlot<ModeGameManager> ins_;
};

}  // namespace cf
