/*
 * Plays challenge battles in a headless game and measures what they pay. Play waits for the main
 * scene; each battle then writes the wanted progress into the save, enters through the driver's
 * `challenge` command and loops: choose an upgrade, use boosters, step a frame. A loss or a time
 * limit ends the loop, and the bot taps its way back to the main scene, where the next battle can
 * start. The bot's own loops step through Frame, which first clears advertisements and consent
 * questions. The report boots one game per army strength and draws the results.
 */
#include "app/challenge_bot.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>

#include "app/app.h"
#include "app/bot_report.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "challenge/challenge_save.h"
#include "challenge/enemy.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/popup_level_up_challenge.h"
#include "challenge/soldier_challenge.h"
#include "challenge/spot.h"
#include "challenge/wall.h"
#include "core/data_manager.h"
#include "core/popup_base.h"
#include "core/scene_controller.h"
#include "platform/frame_gated_http.h"
#include "platform/local_ad_network.h"
#include "platform/time.h"
#include "platform/ui_widgets.h"

namespace cf {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kBattleLimit = 3600;  // game seconds: a battle that never ends is reported as such
const char* const kConsentAnswers[] = {"Btn_Agree", "BtnAgree", "Btn_Accept"};
// Upgrades by what a careful player values first.
constexpr int kPriority[] = {4, 0, 2, 3, 1};

class ChallengeBot {
 public:
  ChallengeBot(App& app, const ChallengeBotOptions& o, std::ostream& out, std::ostream& err,
               std::vector<ChallengeBattleResult>* results)
      : app_(app), opt_(o), out_(out), err_(err), driver_(app, sink_, sink_), results_(results) {}

  // A battle quit at the time limit still counts as played. One that could not be entered or left
  // ends the run with 1, and the battles after it are not tried.
  int Play() {
    if (!Until([] { return World::Current().activeSceneName() == "Main" && SceneController::instanceOrNull(); }, 30)) {
      err_ << "crowdforge --bot --challenge: the main scene never came (scene " << World::Current().activeSceneName()
           << ")\n";
      return 1;
    }
    for (int b = 0; b < opt_.battles; ++b) {
      ChallengeBattleResult r;
      if (!Battle(r)) return 1;
      if (results_) results_->push_back(r);
      out_ << "challenge: stages=" << r.stages << " wall=" << r.wall << " time=" << Fixed(r.seconds)
           << " gold=" << r.gold << " bricks=" << r.bricks << (r.quit ? " (quit: still holding)" : "") << std::endl;
    }
    return 0;
  }

 private:
  static std::string Fixed(double v) {
    std::ostringstream os;
    os.setf(std::ios::fixed);
    os.precision(1);
    os << v;
    return os.str();
  }
  // lastError_ keeps the latest failure and a later success does not clear it, so it is meaningful
  // only right after Exec returned false.
  bool Exec(const std::string& line) {
    std::string error;
    const bool ok = driver_.Execute(line, error);
    if (!ok) lastError_ = error;
    return ok;
  }
  void Frame() {
    Service();
    app_.Frame();
  }
  // Tests pred before each frame, so something already true costs no frame. The limit is counted
  // in frames: 10 seconds are 600. Some callers pass a tap as pred, which repeats it each frame
  // until it succeeds.
  bool Until(const std::function<bool()>& pred, double seconds) {
    const long n = long(seconds / kFrame + 0.5);
    for (long i = 0; i <= n && app_.running(); ++i) {
      if (pred()) return true;
      Frame();
    }
    return false;
  }
  void Service() {
    // A showing advertisement is dealt with first and alone. If its close button cannot be tapped,
    // the network is told to close it, so that the run can go on.
    if (LocalAdNetwork* n = LocalAdNetwork::Active(); n && n->isShowingFullScreen()) {
      if (!Exec("tap AdCloseButton")) n->CloseFullScreen();
      return;
    }
    // The consent questions are looked for on every 15th frame. The age box is tapped only while
    // it is off, because a second tap would untick it.
    if (Time::frameCount() % 15 == 0) {
      // Agreeing is ticking the age box, then Agree (which stays disabled until then).
      if (GameObject* box = GameObject::Find("toggleAge"))
        if (Toggle* age = box->GetComponent<Toggle>(); age && !age->isOn()) Exec("tap toggleAge");
      for (const char* answer : kConsentAnswers)
        if (GameObject::Find(answer) && Exec(std::string("tap ") + answer)) break;
    }
  }
  static GameSave* Save() {
    DataManager* dm = DataManager::instanceOrNull();
    return dm ? dm->gameSave.get() : nullptr;
  }

  bool Enter() {
    std::string line = "challenge";
    if (GameSave* s = Save()) {
      s->level = opt_.level;
      // Won every level on the way: the loss popup then pays what that level's win pays, as it does for a player.
      s->allLevelWin = opt_.level;
      // A player of that level has bought about a soldier of each type every
      // second level, which sets the mode's unit of gold.
      s->countBuyMeleeGold = s->countBuyRangerGold = opt_.level / 2;
    }
    // Fills 5 columns by 3 rows with Range on every third cell: i = 0, 3, 6, 9, 12 land on 0,0 3,0
    // 1,1 4,1 and 2,2, which makes 5 Range and 10 Melee. With board 0 no cells are sent and the
    // saved army stays.
    if (opt_.board > 0)
      for (int i = 0; i < 15; ++i)
        line += " " + std::to_string(i % 5) + "," + std::to_string(i / 5) + "," + (i % 3 == 0 ? "Range" : "Melee") +
                "," + std::to_string(opt_.board);
    if (!Exec(line)) {
      err_ << "crowdforge --bot --challenge: " << lastError_ << "\n";
      return false;
    }
    // The strongest to the middle lane, where the big bosses walk; the next two beside it.
    return Exec("drag-spot 0 2") && Exec("drag-spot 0 3");
  }

  // Taps one offer numbered below 6; higher numbers are left alone. With the wall under 60% (below
  // 300 of 500), 5 goes first; otherwise kPriority decides, so offers 3, 0 and 7 give 0. As 5 is
  // not in kPriority, a healthy wall gets it only when nothing from that list is offered.
  void Choose() {
    ModeGameManager* mode = ModeGameManager::ins();
    Popup_levelUpChallenge* p = mode ? mode->popup_levelUpChallenge() : nullptr;
    if (!p || !p->isShowing || p->choosing || p->choosedIndex.empty()) return;
    const Wall* w = Wall::ins();
    const bool low = w && w->health < 0.6f * w->maxHealth;
    auto offered = [&](int n) {
      return std::find(p->choosedIndex.begin(), p->choosedIndex.end(), n) != p->choosedIndex.end();
    };
    int pick = -1;
    if (low && offered(5)) pick = 5;
    for (int n : kPriority)
      if (pick < 0 && offered(n)) pick = n;
    if (pick < 0)
      for (int n : p->choosedIndex)
        if (pick < 0 && n < 6) pick = n;
    if (pick >= 0 && !Exec(std::string("tap ") + Popup_levelUpChallenge::HandlerName(pick)) &&
        std::getenv("CF_BOT_TRACE"))
      err_ << "upgrade: " << lastError_ << "\n";
  }

  // Looks on every 30th frame, half a second apart. A failed tap is ignored and may be tried again
  // at the next look. A summoned enemy does not count as a boss here, even with a boss id.
  void UseBoosters(IngameManager_challenge& m) {
    GameSave* s = Save();
    if (!s || Time::frameCount() % 30 != 0) return;
    bool boss = false;
    for (auto& lane : m.matrixEnemy)
      for (auto& e : lane) boss = boss || (e && e->bossId != BossId::none && !e->isSummon);
    if (s->snowBoosterAmount > 0 && boss) Exec("tap btn_Snow");
    if (s->spaceStoneAmount > 0 && m.livingEnemies() >= 8) Exec("tap btn_spaceSpaceStone");
  }

  // Returns false only when the way into or out of the battle breaks; a lost battle is a normal
  // result. The balance is taken before Enter, so what is paid from then on falls into the
  // difference.
  bool Battle(ChallengeBattleResult& r) {
    GameSave* s = Save();
    const int gold0 = s ? s->gold : 0, bricks0 = s ? s->bricks : 0;
    if (!Enter()) return false;
    const double t0 = Time::time();
    int passed = 0;
    IngameManager_challenge* m = IngameManager_challenge::ins();
    long frames = 0;
    const long frameLimit = long(kBattleLimit / kFrame) * 2;  // game time may stand still under a popup
    while (m && !m->isLoseGame && Time::time() - t0 < kBattleLimit && ++frames < frameLimit && app_.running()) {
      Choose();
      UseBoosters(*m);
      Frame();
      // The frame may have taken the scene down, so the manager is fetched again and null ends the
      // loop. passed keeps the stage count for that case.
      m = IngameManager_challenge::ins();
      if (m && m->stagesPassed > passed) {
        passed = m->stagesPassed;
        const Wall* w = Wall::ins();
        out_ << "challenge stage " << passed << ": passed wall=" << int(w ? std::max(0.0f, w->health) : 0)
             << " time=" << Fixed(Time::time() - t0) << std::endl;
      }
    }
    r.seconds = Time::time() - t0;
    r.stages = passed;
    // Reached when a limit ran out or the app stopped without a loss. A loss, or a manager that is
    // gone, goes on to the popup below, and r.wall keeps its 0.
    if (m && !m->isLoseGame) {
      // Still holding after an hour: the player quits to the main scene.
      r.quit = true;
      const Wall* w = Wall::ins();
      r.wall = int(w ? std::max(0.0f, w->health) : 0);
      if (!Until([&] { return Exec("tap btn_quitChallengeMode"); }, 10) ||
          !Until([] { return World::Current().activeSceneName() == "Main" && SceneController::instanceOrNull(); },
                 30)) {
        err_ << "crowdforge --bot --challenge: the quit button did not lead back to the main scene\n";
        return false;
      }
      s = Save();
      r.gold = s ? s->gold - gold0 : 0;
      r.bricks = s ? s->bricks - bricks0 : 0;
      return true;
    }
    // The loss popup: the plain amount, back to the main scene.
    if (!Until(
            [] {
              SceneController* sc = SceneController::instanceOrNull();
              PopupBase* p = sc ? sc->TopmostShowingPopup() : nullptr;
              return p && p->gameObject()->name == "PopupEndLevel";
            },
            10) ||
        !Until([&] { return Exec("tap NoThanksButton"); }, 10) ||
        !Until([] { return World::Current().activeSceneName() == "Main" && SceneController::instanceOrNull(); }, 30)) {
      err_ << "crowdforge --bot --challenge: the loss popup did not lead back to the main scene\n";
      return false;
    }
    // Read only now that the main scene is back, so that the popup's gold is in the balance; the
    // save is looked up anew after the scene change.
    s = Save();
    r.gold = s ? s->gold - gold0 : 0;
    r.bricks = s ? s->bricks - bricks0 : 0;
    return true;
  }

  App& app_;
  ChallengeBotOptions opt_;
  std::ostream& out_;
  std::ostream& err_;
  // Takes the driver's own output so that it stays out of the bot's lines. It has to stand above
  // driver_, because members are built in declaration order and the driver receives this stream in
  // its constructor.
  std::ostringstream sink_;
  Driver driver_;
  std::string lastError_;
  std::vector<ChallengeBattleResult>* results_;
};

}  // namespace

int RunChallengeBot(const ChallengeBotOptions& options, std::ostream& out, std::ostream& err,
                    std::vector<ChallengeBattleResult>* results) {
  FrameGatedHttpScope gated;  // the same run every time, as the road's bot
  AppOptions o;
  o.headless = true;
  o.bot = true;
  o.seed = options.seed;
  o.settingsFile = options.settingsFile;
  o.clockIso = "2026-12-23T10:00:00";
  App app(o, std::make_unique<HeadlessBackend>());
  std::string error;
  if (!app.Boot(error)) {
    err << "crowdforge --bot --challenge: " << error << "\n";
    return 1;
  }
  ChallengeBot bot(app, options, out, err, results);
  return bot.Play();
}

// Each board strength boots its own game, so no army or gold carries over from the one before. The
// battles and board options are overridden, and the first failure returns 1 without writing a
// file.
int RunChallengeReport(const ChallengeBotOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<ChallengePoint> points;
  for (int board = 1; board <= 10; ++board) {
    ChallengeBotOptions o = options;
    o.board = board;
    o.battles = 1;
    std::vector<ChallengeBattleResult> r;
    out << "board " << board << ":" << std::endl;
    if (RunChallengeBot(o, out, err, &r) != 0 || r.empty()) return 1;
    points.push_back({board, r[0].stages, r[0].gold, r[0].bricks});
  }
  std::string error;
  if (!WriteReport(options.reportFile, ChallengeSvg(points, options.level), error)) {
    err << "crowdforge --bot --challenge --report: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace cf
