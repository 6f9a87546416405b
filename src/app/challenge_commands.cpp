/*
 * Adds commands, a state printer and wait conditions for the challenge mode to the script driver.
 * Commands check their arguments first and report trouble by filling error and returning false.
 * Those that change the scene then step frames until it has arrived, so the next command of a
 * script finds it ready. The rest work on the scene's managers, which are looked up afresh by each
 * call and are null outside a challenge. RegisterChallengeDriverCommands ties the functions to
 * their script names and has to run before a script uses them.
 */
#include "app/challenge_commands.h"

#include <ostream>
#include <sstream>

#include "app/app.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "boot/arena_stage.h"
#include "challenge/challenge_save.h"
#include "challenge/enemy.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/popup_level_up_challenge.h"
#include "challenge/soldier_challenge.h"
#include "challenge/spot.h"
#include "challenge/wall.h"
#include "core/game_context.h"
#include "core/game_manager.h"
#include "core/level_record.h"
#include "platform/camera.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace cf {
namespace {

// Accepts a number only when it fills the whole string: in "12a" stoi reads 2 of 3 characters, so
// the result is false. Empty text and numbers beyond int make stoi throw, which also gives false.
// out may already be written when false is returned.
bool ParseInt(const std::string& s, int& out) {
  try {
    std::size_t used = 0;
    out = std::stoi(s, &used);
    return used == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

// A first argument without a comma is the stage, anything else a soldier: `challenge 3
// 0,0,Range,5` reads stage 3 and takes soldiers from the argument after it. Both parts are
// optional.
bool EnterChallenge(Driver& d, const Driver::Args& a, std::string& error) {
  int stage = -1;
  std::size_t first = 1;
  if (a.size() > 1 && a[1].find(',') == std::string::npos) {
    if (!ParseInt(a[1], stage) || stage < 1 || stage > 30) {
      error = "challenge: STAGE is a stage number 1..30";
      return false;
    }
    first = 2;
  }
  // The whole army is parsed before the save is touched, so one bad soldier leaves everything as
  // it was.
  std::vector<SoldiersaveMatrix> army;
  for (std::size_t i = first; i < a.size(); ++i) {
    SavedCell c;
    if (!ParseSavedCell(a[i], c)) {
      error = "challenge: '" + a[i] + "' is not a soldier x,y,type,level";
      return false;
    }
    army.push_back({c.x, c.y, c.type, c.level});
  }
  // The start-up sequence would replace the challenge with the main scene when it ends.
  if (GameManager* gm = GameManager::instanceOrNull(); gm && !gm->isLoadedFirstOpen) {
    if (!d.AdvanceUntil(
            [] {
              GameManager* g = GameManager::instanceOrNull();
              return !g || (g->isLoadedFirstOpen && World::Current().activeSceneName() == "Main");
            },
            20.0)) {
      error = "challenge: the start-up sequence did not reach the main scene";
      return false;
    }
  }
  // Without soldiers on the line the saved army stays. Otherwise the same army goes into both the
  // challenge save and the level record, to keep the two in agreement.
  if (!army.empty()) {
    ChallengeSave().soldiersSaveMatrix = army;
    std::vector<SavedCell> cells;
    for (const auto& s : army) cells.push_back({s.x, s.y, s.type, s.level});
    LevelRecord::Current().SetSoldiersSaveMatrix(cells);
  }
  // Stages count from 1 in scripts and from 0 inside: 3 is stored as 2. Without STAGE the value is
  // -2, which is no stage index. It is set before the scene change so that it is in place when the
  // new scene starts.
  ModeGameManager::stageOverride() = stage - 1;
  if (GameManager* gm = GameManager::instanceOrNull())
    gm->ChangeScene(Scene::NewChallenge);
  else
    SceneManager::LoadScene("NewChallenge");
  // Both managers have to exist, since the other challenge commands work through them.
  if (!d.AdvanceUntil([] { return IngameManager_challenge::ins() && ModeGameManager::ins(); }, 5.0)) {
    error = "challenge: the challenge scene did not load";
    return false;
  }
  // The scene fades in over half a second, and the fade takes every touch meanwhile.
  d.AdvanceSeconds(0.6);
  return true;
}

// The caller has to make sure that the challenge manager exists, because it is used here without a
// test. A missing mode manager or wall prints as zeros. Stage, definition, wave and exp are stored
// from 0 and shown from 1.
void PrintChallenge(Driver& d) {
  std::ostream& out = d.out();
  IngameManager_challenge* m = IngameManager_challenge::ins();
  ModeGameManager* mode = ModeGameManager::ins();
  Wall* w = Wall::ins();
  out << "stage=" << (mode ? mode->stageIndex_challenge + 1 : 0)
      << " definition=" << (mode ? mode->levelModeDailyMission + 1 : 0) << " wave=" << m->waveIndex + 1 << "/"
      << m->level.waves.size() << " wall=" << RoundToInt(w ? std::max(0.0f, w->health) : 0) << "/"
      << RoundToInt(w ? w->maxHealth : 0) << " lost=" << (m->isLoseGame ? "yes" : "no") << "\n";
  out << "spawned=" << m->countSpawnedThisWave << " died=" << m->countDied << " mustToKill=" << m->allMustToKill
      << " diedThisWave=" << m->diedThisWave << " mustToKillThisWave=" << m->mustToKillThisWave
      << " stagesPassed=" << m->stagesPassed << "\n";
  if (mode)
    out << "exp=" << mode->expLevel + 1 << " kills=" << mode->coutKilled << "/" << mode->killsToLevelUp()
        << " gold=" << mode->goldPaid << " bricks=" << mode->bricksPaid << "\n";
  // One line per lane, each enemy as name, health/maximum and rounded z: an enemy with 34.6 of 80
  // health at z 12.2 ends in " 35/80@12". Health below zero is shown as 0, a boss goes by its boss
  // id, and empty entries are skipped.
  for (int l = 0; l < kLaneCount; ++l) {
    out << "lane " << l << ":";
    for (auto& r : m->matrixEnemy[std::size_t(l)])
      if (Enemy* e = r.get()) {
        out << " " << (e->bossId == BossId::none ? EnemyTypeName(EnemyType(e->id)) : BossIdName(e->bossId))
            << (e->hasSpecial == HasSpecial::chest ? "[chest]" : "") << " " << RoundToInt(std::max(0.0f, e->health))
            << "/" << e->maxHealth << "@" << RoundToInt(e->transform()->position().z);
      }
    out << "\n";
  }
  // A soldier is shown by type and id counted from 1, so a Range soldier with id 2 that is
  // attacking prints as "R3 attack"; an empty spot prints "--".
  for (std::size_t i = 0; i < m->frontline.size(); ++i) {
    Spot* s = m->frontline[i].get();
    Soldier_challenge* so = s ? s->soldier.get() : nullptr;
    out << "spot " << i << ": ";
    if (!so)
      out << "--";
    else
      out << (so->soldierType == SoldierType::Range ? "R" : "M") << so->id + 1
          << (so->inAttack() ? " attack"
              : so->inIdle() ? " idle"
                             : " find");
    out << "\n";
  }
}

// Moves a soldier by real pointer events instead of swapping the slots, so the game's own drag
// handling decides what the drop does. That is why it needs the headless backend to queue the
// events and the camera to find the screen points.
bool DragSpot(Driver& d, const Driver::Args& a, std::string& error) {
  int from = 0, to = 0;
  if (a.size() != 3 || !ParseInt(a[1], from) || !ParseInt(a[2], to)) {
    error = "usage: drag-spot A B (spots 0..4; B -1 drops off the slots)";
    return false;
  }
  IngameManager_challenge* m = IngameManager_challenge::ins();
  if (!m) {
    error = "drag-spot: no challenge in this scene";
    return false;
  }
  const int n = int(m->frontline.size());
  if (from < 0 || from >= n || to < -1 || to >= n) {
    error = "drag-spot: spots are 0.." + std::to_string(n - 1) + " (B may be -1)";
    return false;
  }
  Camera* cam = m->mainCamera.get();
  HeadlessBackend* hb = d.app().headless();
  if (!cam || !hb) {
    error = "drag-spot needs the headless backend and the challenge camera";
    return false;
  }
  auto screen = [cam](Vec3 p) {
    Vec3 s = cam->WorldToScreenPoint(p);
    return Vec2{s.x, s.y};
  };
  // The finger aims one unit above the spot's own position. Both ends are taken once, before the
  // press, and stay fixed during the drag.
  const Vec3 a0 = m->frontline[std::size_t(from)]->transform()->position() + Vec3{0, 1, 0};
  const Vec3 b0 = to >= 0 ? m->frontline[std::size_t(to)]->transform()->position() + Vec3{0, 1, 0}
                          : Vec3{0, 0, 12};  // well up the field, away from every slot
  // The press gets a frame of its own, so the game sees it before the first move.
  hb->QueuePointerDown(screen(a0));
  d.app().Frame();
  constexpr int kMoveFrames = 12;
  for (int i = 1; i <= kMoveFrames; ++i) {
    // Goes along a straight line in the world and projects each point anew: move 6 of 12 is
    // halfway, and move 12 is exactly the target, so the release happens there.
    hb->QueuePointerMove(screen(a0 + (b0 - a0) * (float(i) / kMoveFrames)));
    d.app().Frame();
  }
  hb->QueuePointerUp();
  d.app().Frame();
  d.AdvanceSeconds(2.0 / 60.0);
  return true;
}

}  // namespace

// Takes an upgrade of the open level-up popup: the offer at position N
// (1..3), or the first free one without N.
bool PickUpgrade(Driver& d, const Driver::Args& a, std::string& error) {
  ModeGameManager* mode = ModeGameManager::ins();
  Popup_levelUpChallenge* p = mode ? mode->popup_levelUpChallenge() : nullptr;
  if (!p || !p->isShowing || p->choosedIndex.empty()) {
    error = "pick-upgrade: no level-up popup is open";
    return false;
  }
  // N is a place in the list of offers, not an upgrade number. With the offers 7, 2, 4,
  // `pick-upgrade 3` takes 4, and without N the first one below 6 is taken, here 2. If none is
  // below 6, the first offer is used.
  int n = -1;
  if (a.size() > 1) {
    int pos = 0;
    if (!ParseInt(a[1], pos) || pos < 1 || pos > int(p->choosedIndex.size())) {
      error = "pick-upgrade: N is an offer 1.." + std::to_string(p->choosedIndex.size());
      return false;
    }
    n = p->choosedIndex[std::size_t(pos - 1)];
  } else {
    for (int c : p->choosedIndex)
      if (c < 6 && n < 0) n = c;
    if (n < 0) n = p->choosedIndex.front();
  }
  d.out() << "upgrade " << Popup_levelUpChallenge::HandlerName(n) << "\n";
  p->Choose(n);
  // The choice goes straight to the popup, without a tap; these 1.2 seconds let it play out before
  // the next command.
  d.AdvanceSeconds(1.2);
  return true;
}

// Takes the first free offer whenever the level-up popup waits for a choice,
// so a script can play a long battle (the bot's way of choosing is its own).
class AutoUpgrade : public Component {
 public:
  // Runs each frame, so the choosing test is needed to keep it from choosing again while a choice
  // is under way.
  void Update() override {
    ModeGameManager* mode = ModeGameManager::ins();
    Popup_levelUpChallenge* p = mode ? mode->popup_levelUpChallenge() : nullptr;
    if (!p || !p->isShowing || p->choosing || p->choosedIndex.empty()) return;
    // The first offer is the fallback when none is below 6, so the battle is not held up by the
    // popup.
    int n = p->choosedIndex.front();
    for (int c : p->choosedIndex)
      if (c < 6) {
        n = c;
        break;
      }
    p->Choose(n);
  }
};

bool SetAutoUpgrade(Driver&, const Driver::Args& a, std::string& error) {
  IngameManager_challenge* m = IngameManager_challenge::ins();
  if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) {
    error = "usage: auto-upgrade on|off";
    return false;
  }
  if (!m) {
    error = "auto-upgrade: no challenge in this scene";
    return false;
  }
  // The helper sits on the challenge manager's object and lasts only as long as that object, so a
  // new challenge needs `auto-upgrade on` again. A second `on` adds no second helper, and `off`
  // without one does nothing.
  AutoUpgrade* au = m->GetComponent<AutoUpgrade>();
  if (a[1] == "on" && !au) m->gameObject()->AddComponent<AutoUpgrade>();
  if (a[1] == "off" && au) Destroy(au);
  return true;
}

// The debug panel's interstitial switch, so a long scripted battle is not
// held by a full-screen advertisement every 75 s.
bool SetInterstitials(Driver&, const Driver::Args& a, std::string& error) {
  GameManager* gm = GameManager::instanceOrNull();
  if (a.size() != 2 || (a[1] != "on" && a[1] != "off") || !gm) {
    error = gm ? "usage: interstitials on|off" : "interstitials: no GameManager";
    return false;
  }
  // The flag means removed, so its sense is the reverse of the command's: `off` sets it to true.
  gm->isRemoveInterAds = a[1] == "off";
  return true;
}

// A save that has reached normal-mode level N with the given army (what a
// player brings to the daily challenge), then the main scene again so the
// HUD shows it: `challenge-save N [x,y,type,level ...]`.
bool ChallengeSaveCommand(Driver& d, const Driver::Args& a, std::string& error) {
  int level = 0;
  if (a.size() < 2 || !ParseInt(a[1], level) || level < 1 || level > 1000000) {
    error = "usage: challenge-save LEVEL [x,y,type,level ...]";
    return false;
  }
  // All soldiers are read before the save changes, so a malformed one leaves the old progress and
  // army in place.
  std::vector<SavedCell> cells;
  for (std::size_t i = 2; i < a.size(); ++i) {
    SavedCell c;
    if (!ParseSavedCell(a[i], c)) {
      error = "challenge-save: '" + a[i] + "' is not a soldier x,y,type,level";
      return false;
    }
    cells.push_back(c);
  }
  GameSave& s = ChallengeSave();
  s.level = level;
  s.allLevelWin = level;
  s.soldiersSaveMatrix.clear();
  for (const auto& c : cells) s.soldiersSaveMatrix.push_back({c.x, c.y, c.type, c.level});
  if (!cells.empty()) LevelRecord::Current().SetSoldiersSaveMatrix(cells);
  // The record is saved before the main scene is loaded again, so the scene comes up with the new
  // progress.
  SaveChallengeRecord();
  Game().ChangeScene(Scene::Main);
  if (!d.AdvanceUntil([] { return World::Current().activeSceneName() == "Main"; }, 5.0)) {
    error = "challenge-save: the main scene did not come back";
    return false;
  }
  d.AdvanceSeconds(0.6);
  return true;
}

// Conditions answer in three ways: nullopt with error for a malformed value, false for not now,
// true for met. Outside a challenge a well-formed condition is false and not an error.
void RegisterChallengeDriverCommands() {
  Driver::RegisterCommand("challenge-save", ChallengeSaveCommand);
  Driver::RegisterCommand("interstitials", SetInterstitials);
  Driver::RegisterCommand("auto-upgrade", SetAutoUpgrade);
  Driver::RegisterCommand("pick-upgrade", PickUpgrade);
  Driver::RegisterCommand("challenge", EnterChallenge);
  Driver::RegisterCommand("drag-spot", DragSpot);
  // This test gives PrintChallenge the manager it relies on.
  Driver::RegisterPrinter("challenge", [](Driver& d, const Driver::Args&, std::string& error) {
    if (!IngameManager_challenge::ins()) {
      error = "print challenge: no challenge in this scene";
      return false;
    }
    PrintChallenge(d);
    return true;
  });
  // Matches one wave exactly: `wave=3` holds while waveIndex is 2 and is false again in the fourth
  // wave.
  Driver::RegisterCondition("wave", [](Driver&, const std::string& v, std::string& error) -> std::optional<bool> {
    int n = 0;
    if (!ParseInt(v, n) || n < 1) {
      error = "wave= needs a wave number from 1";
      return std::nullopt;
    }
    IngameManager_challenge* m = IngameManager_challenge::ins();
    return m && m->waveIndex + 1 == n;
  });
  // Means at least this many: `stages=2` still holds after the third stage. `stages=0` holds as
  // soon as there is a challenge.
  Driver::RegisterCondition("stages", [](Driver&, const std::string& v, std::string& error) -> std::optional<bool> {
    int n = 0;
    if (!ParseInt(v, n) || n < 0) {
      error = "stages= needs a number of passed stages";
      return std::nullopt;
    }
    IngameManager_challenge* m = IngameManager_challenge::ins();
    return m && m->stagesPassed >= n;
  });
  // `passed` needs one passed stage and stays true if the battle is lost later, so both values can
  // hold at once.
  Driver::RegisterCondition("challenge", [](Driver&, const std::string& v, std::string& error) -> std::optional<bool> {
    if (v != "lost" && v != "passed") {
      error = "challenge= is lost or passed";
      return std::nullopt;
    }
    IngameManager_challenge* m = IngameManager_challenge::ins();
    if (!m) return false;
    return v == "lost" ? m->isLoseGame : m->stagesPassed >= 1;
  });
}

}  // namespace cf
