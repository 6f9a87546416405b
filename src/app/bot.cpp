#include "app/bot.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "app/app.h"
#include "app/driver.h"
#include "arena/arena.h"
#include "arena/army_shop.h"
#include "backends/headless/headless_backend.h"
#include "combat/soldier_base.h"
#include "combat/soldier_data.h"
#include "core/data_manager.h"
#include "core/game_save.h"
#include "core/level_data.h"
#include "core/popup_base.h"
#include "core/scene_controller.h"
#include "level/level_manager.h"
#include "meta/meta_popups.h"
#include "platform/frame_gated_http.h"
#include "platform/local_ad_network.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/ui_widgets.h"
#include "runner/hazards.h"
#include "runner/player.h"
#include "runner/road.h"

namespace cf {

std::optional<std::pair<int, int>> ParseLevelRange(const std::string& text, std::string& error) {
  auto number = [](const std::string& s, int& v) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
      if (c < '0' || c > '9') return false;
    v = std::stoi(s);
    return v >= 1;
  };
  int a = 0, b = 0;
  auto dash = text.find('-');
  bool ok = dash == std::string::npos ? number(text, a) && (b = a, true)
                                      : number(text.substr(0, dash), a) && number(text.substr(dash + 1), b);
  if (!ok || b < a) {
    error = "--levels: '" + text + "' is not a range such as 1-60 (first level 1 or more, last not below it)";
    return std::nullopt;
  }
  return std::make_pair(a, b);
}

std::string FormatBotLine(const BotAttempt& a) {
  std::ostringstream os;
  os << "level " << a.level << ": " << (a.won ? "won" : "lost") << " crowd=" << a.crowd << " power=" << a.power
     << " enemy=" << a.enemy << " gold=" << a.gold << " time=";
  os.setf(std::ios::fixed);
  os.precision(1);
  os << a.seconds;
  return os.str();
}

namespace {

constexpr double kFrame = 1.0 / 60.0;
// How far ahead the bot reads the road, and how fast a finger carries the crowd sideways.
constexpr float kHorizon = 9.0f;
constexpr float kLateralSpeed = 6.0f;  // world units per second
constexpr float kCandidateStep = 0.05f;
// Answers to first-start questions, in the order tried (the player agrees).
const char* const kConsentAnswers[] = {"Btn_Agree", "BtnAgree", "Btn_Accept"};

// A road object as the crowd's frame sees it: a lateral span and a depth ahead.
struct RoadItem {
  enum Kind { Gate, Kill, Cage, Free, Key, Barrels, Moving } kind;
  float x0 = 0, x1 = 0;  // lateral span (the Player's local x)
  float z0 = 0, z1 = 0;  // near and far edge along the travel (local z)
  // Gate pair: the two panels' spans and values (one panel: both the same).
  float bx0 = 0, bx1 = 0;
  int valueA = 0, valueB = 0;
  bool pair = false;
  // Barrels: the two barrel points and their reach.
  Vec3 barrelA{}, barrelB{};
  float reach = 0;
  // Moving trap: its centre (local x, z) every kMoveSample seconds from now, and its half size.
  std::vector<std::pair<float, float>> path;
  float halfX = 0, halfZ = 0;
};
constexpr float kMoveSample = 0.05f;
constexpr int kMoveSamples = 100;

struct Footprint {
  float ox, oz;  // offset from the container's lateral position; depth
};

class BotPlayer {
 public:
  BotPlayer(App& app, const BotOptions& opt, std::ostream& out, std::ostream& err, std::vector<BotAttempt>* attempts)
      : app_(app), opt_(opt), out_(out), err_(err), driver_(app, sink_, sink_), attempts_(attempts) {}

  int Play();

 private:
  // ---- frames and taps ----
  void Frame() {
    Service();
    if (!opt_.frameStats) {
      app_.Frame();
      CountGold();
      return;
    }
    const uint64_t loads = app_.world().sceneLoads();
    const double t0 = ThreadCpuMs();
    app_.Frame();
    const double ms = ThreadCpuMs() - t0;
    const bool built = app_.world().sceneLoads() != loads;
    levelFrames_.Add(ms, built || afterLoad_);
    afterLoad_ = built;
    CountGold();
  }
  // A frame's rise of the balance is earned, a fall spent (taps buy one thing a frame).
  void CountGold() {
    const GameSave* s = Save();
    if (!s) return;
    const long long g = s->gold;
    if (g > lastGold_)
      earned_ += g - lastGold_;
    else
      spent_ += lastGold_ - g;
    lastGold_ = g;
  }
  void StartCountingGold() {
    const GameSave* s = Save();
    lastGold_ = s ? s->gold : 0;
    earned_ = spent_ = 0;
  }
  bool Wait(double seconds) {
    long n = long(seconds / kFrame + 0.5);
    for (long i = 0; i < n && app_.running(); ++i) Frame();
    return app_.running();
  }
  bool Until(const std::function<bool()>& pred, double seconds) {
    long n = long(seconds / kFrame + 0.5);
    for (long i = 0; i <= n && app_.running(); ++i) {
      if (pred()) return true;
      Frame();
    }
    return false;
  }
  // A finger on the button: only when it is on screen, interactable and uncovered.
  bool Tap(const std::string& name) {
    std::string error;
    return driver_.Execute("tap " + name, error);
  }
  bool TapWithin(const std::string& name, double seconds) {
    return Until([&] { return Tap(name); }, seconds);
  }
  // What a player does about screens that are not the game: closes the
  // interstitial, answers the first-start question.
  void Service() {
    if (LocalAdNetwork* n = LocalAdNetwork::Active(); n && n->isShowingFullScreen()) {
      std::string error;
      if (!driver_.Execute("tap AdCloseButton", error)) n->CloseFullScreen();
      return;
    }
    if (Time::frameCount() % 15 == 0) {
      // Agreeing is ticking the age box, then Agree (which stays disabled until then).
      if (GameObject* box = GameObject::Find("toggleAge"))
        if (Toggle* age = box->GetComponent<Toggle>(); age && !age->isOn()) Tap("toggleAge");
      for (const char* answer : kConsentAnswers)
        if (GameObject::Find(answer) && Tap(answer)) break;
      // A side screen opened by a stray touch (a drag that began on a HUD
      // button) is closed again.
      // So are the notices the game puts up by itself (a new soldier level, the
      // rating request, the offline gift, which the bot does not watch an ad for).
      const std::string top = TopPopup();
      if (top == "PopupNewCharacter")
        Tap("Btn_Ok");
      else if (top == "PopupLevelRise" || top == "PopupSetting" || top == "PopupLuckySpin" ||
               top == "PopupDailyMission" || top == "PopupAllCharacter" || top == "PopupRateGame" ||
               top == "PopupOfflineEarning" || top == "PopupDailyChallenge")
        Tap("Btn_Close");
    }
  }
  static std::string TopPopup() {
    SceneController* sc = SceneController::instanceOrNull();
    PopupBase* p = sc ? sc->TopmostShowingPopup() : nullptr;
    return p ? p->gameObject()->name : std::string();
  }
  static GameSave* Save() {
    DataManager* dm = DataManager::instanceOrNull();
    return dm ? dm->gameSave.get() : nullptr;
  }

  // ---- one level ----
  bool ReachLevel(std::string& why);
  BotAttempt PlayAttempt(bool& broken, std::string& why);
  bool Run(BotAttempt& a, bool& roadLost, std::string& why);
  void SteerOneFrame(Player& p);
  std::vector<RoadItem> ReadRoad(Transform* frame);
  float Score(const std::vector<RoadItem>& items, const std::vector<Footprint>& crowd, float c, float reach, float body,
              float front, float cur, float speed) const;
  bool Arena_(BotAttempt& a, std::string& why);
  bool BuyOne(Arena& arena);
  bool MergeOne(Arena& arena, bool force);
  bool Finish(BotAttempt& a, std::string& why);
  void OpenLuckyBox();

  App& app_;
  BotOptions opt_;
  std::ostream& out_;
  std::ostream& err_;
  std::ostringstream sink_;
  Driver driver_;
  Ref<LevelManager> level_;
  // A retry is played a little differently, as a player's would be: wider
  // berths around what harms, a shorter look ahead.
  float harmMargin_ = 0.15f;
  float horizon_ = kHorizon;
  float pace_ = 3.0f;
  Vec3 lastAt_{};
  bool havePace_ = false;
  std::set<std::string> refused_;  // buy buttons that were not there on this arena
  int lastLevelSeen_ = 0;
  FrameStats levelFrames_, runFrames_;               // --frame-stats
  bool afterLoad_ = false;                           // the frame after a scene was built builds its level
  long long lastGold_ = 0, earned_ = 0, spent_ = 0;  // this attempt's gold moves
  std::vector<BotAttempt>* attempts_ = nullptr;
};

bool BotPlayer::ReachLevel(std::string& why) {
  // A fresh scene with its level built and the Start button on screen.
  bool ok = Until(
      [&] {
        LevelManager* lm = LevelManager::instanceOrNull();
        if (!lm || !lm->currentLevel || !Player::instanceOrNull()) return false;
        if (level_ && level_.get() == lm) return false;  // still the old scene
        return GameObject::Find("obj_btnStart") != nullptr;
      },
      90.0);
  if (!ok) {
    why = "the main scene with a level and its Start button did not come up (scene " + app_.world().activeSceneName() +
          ")";
    return false;
  }
  level_ = LevelManager::instanceOrNull();
  return true;
}

bool BotPlayer::Run(BotAttempt& a, bool& roadLost, std::string& why) {
  havePace_ = false;
  if (!TapWithin("Btn_Start", 10.0)) {
    why = "Btn_Start could not be pressed";
    return false;
  }
  for (long frames = 0; app_.running(); ++frames) {
    LevelManager* lm = level_.get();
    Player* p = Player::instanceOrNull();
    if (!lm || !p) {
      why = "the level vanished during the run";
      return false;
    }
    if (lm->levelState == LevelState::ArenaMode) {
      a.crowd = int(p->baseSoldiers.size());
      // The last soldier can fall as the road ends: then the lose popup follows.
      Wait(0.6);
      if (p->wipedOut() || TopPopup() == "PopupLose") {
        roadLost = true;
        a.crowd = 0;
      }
      return true;
    }
    if (p->wipedOut()) {
      roadLost = true;
      a.crowd = 0;
      return true;
    }
    if (frames > 60L * 300) {
      why = "the run did not end in 300 s";
      return false;
    }
    SteerOneFrame(*p);
    Frame();
  }
  why = "the app stopped";
  return false;
}

std::vector<RoadItem> BotPlayer::ReadRoad(Transform* frame) {
  std::vector<RoadItem> items;
  const Mat4 toLocal = frame->worldToLocalMatrix();  // one inverse for the whole reading
  LevelManager* lm = level_.get();
  Level* lvl = lm ? lm->currentLevel.get() : nullptr;
  if (!lvl) return items;
  auto spanOf = [&toLocal](const Bounds& b, RoadItem& it) {
    float xs[4], zs[4];
    int k = 0;
    for (float x : {b.min.x, b.max.x})
      for (float z : {b.min.z, b.max.z}) {
        Vec3 l = toLocal.MultiplyPoint({x, 0, z});
        xs[k] = l.x;
        zs[k] = l.z;
        ++k;
      }
    it.x0 = *std::min_element(xs, xs + 4);
    it.x1 = *std::max_element(xs, xs + 4);
    it.z0 = *std::min_element(zs, zs + 4);
    it.z1 = *std::max_element(zs, zs + 4);
  };
  auto live = [](Collider* c) { return c && c->enabled() && c->gameObject()->activeInHierarchy(); };
  if (GameObject* traps = lvl->trapParent.get()) {
    std::vector<Collider*> cols;
    traps->GetComponentsInChildren<Collider>(cols);
    std::vector<MultiGate*> donePairs;
    for (Collider* c : cols) {
      if (!live(c)) continue;
      const std::string& tag = c->gameObject()->tag;
      RoadItem it{};
      spanOf(c->ComputeWorldShape().bounds, it);
      if (tag == "Trap" && c->gameObject()->GetComponent<MovingTrap>()) {
        // Where it will be, sample by sample, so the crowd passes it between sweeps.
        const MovingTrap* m = c->gameObject()->GetComponent<MovingTrap>();
        it.kind = RoadItem::Moving;
        Vec3 now = toLocal.MultiplyPoint(m->PositionAt(m->elapsed));
        it.halfX = (it.x1 - it.x0) * 0.5f;
        it.halfZ = (it.z1 - it.z0) * 0.5f;
        float dx = (it.x0 + it.x1) * 0.5f - now.x, dz = (it.z0 + it.z1) * 0.5f - now.z;  // box centre off its origin
        it.path.reserve(kMoveSamples + 1);
        for (int k = 0; k <= kMoveSamples; ++k) {
          Vec3 l = toLocal.MultiplyPoint(m->PositionAt(m->elapsed + kMoveSample * float(k)));
          it.path.emplace_back(l.x + dx, l.z + dz);
          it.z0 = std::min(it.z0, l.z + dz - it.halfZ);
          it.z1 = std::max(it.z1, l.z + dz + it.halfZ);
        }
      } else if (tag == "Trap" || tag == "Fall") {
        it.kind = RoadItem::Kill;
      } else if (tag == "Linh_Cam_Tu") {
        it.kind = RoadItem::Cage;
      } else if (tag == "Key") {
        it.kind = RoadItem::Key;
      } else if (tag == "Gate") {
        auto* g = c->gameObject()->GetComponent<MultiGate>();
        if (!g || std::find(donePairs.begin(), donePairs.end(), g) != donePairs.end()) continue;
        it.kind = RoadItem::Gate;
        it.valueA = it.valueB = g->value;
        it.bx0 = it.x0;
        it.bx1 = it.x1;
        if (MultiGate* o = g->anotherGate.get(); o && o->col && o->col->enabled()) {
          RoadItem other{};
          spanOf(o->col->ComputeWorldShape().bounds, other);
          it.pair = true;
          it.valueB = o->value;
          it.bx0 = other.x0;
          it.bx1 = other.x1;
          it.z0 = std::min(it.z0, other.z0);
          it.z1 = std::max(it.z1, other.z1);
          donePairs.push_back(o);
        }
        donePairs.push_back(g);
      } else if (tag == "TNT") {
        continue;  // read from the pair below, hidden ones included
      } else {
        continue;
      }
      items.push_back(it);
    }
    // Barrel pairs: live ones, and hidden ones whose switch still lies ahead.
    std::vector<TNT*> pairs;
    traps->GetComponentsInChildren<TNT>(pairs, true);
    std::vector<TriggerActiveTrap*> switches;
    traps->GetComponentsInChildren<TriggerActiveTrap>(switches, true);
    for (TNT* t : pairs) {
      bool armed = t->colTrap && t->colTrap->enabled();
      if (!armed && t->isHide) {
        for (TriggerActiveTrap* s : switches)
          if (s->Trap.get() == t && toLocal.MultiplyPoint(s->transform()->position()).z > -1.0f) armed = true;
      }
      if (!armed || !t->colTrap) continue;
      RoadItem it{};
      it.kind = RoadItem::Barrels;
      spanOf(t->colTrap->ComputeWorldShape().bounds, it);
      Vec3 a = t->tnt_l ? t->tnt_l->transform()->position() : t->transform()->position();
      Vec3 b = t->tnt_r ? t->tnt_r->transform()->position() : t->transform()->position();
      it.barrelA = toLocal.MultiplyPoint(a);
      it.barrelB = toLocal.MultiplyPoint(b);
      it.reach = t->radius;
      items.push_back(it);
    }
  }
  if (GameObject* free = lvl->soldiersParent.get()) {
    std::vector<Soldier*> list;
    free->GetComponentsInChildren<Soldier>(list);
    for (Soldier* s : list) {
      if (s->isCapture || !s->gameObject()->activeInHierarchy()) continue;
      Collider* c = s->GetComponent<Collider>();
      if (!c) continue;
      RoadItem it{};
      it.kind = RoadItem::Free;
      spanOf(c->ComputeWorldShape().bounds, it);
      items.push_back(it);
    }
  }
  return items;
}

float BotPlayer::Score(const std::vector<RoadItem>& items, const std::vector<Footprint>& crowd, float c, float reach,
                       float body, float front, float cur, float speed) const {
  float r = reach;
  const int n = int(crowd.size());
  float score = 0;
  // Where the crowd stands sideways t seconds from now, heading for c at a finger's pace.
  const float dir = c > cur ? 1.0f : -1.0f, dist = std::fabs(c - cur);
  auto X = [&](float t) { return cur + dir * std::min(dist, kLateralSpeed * std::max(0.0f, t)); };
  auto tAt = [&](float z) { return speed > 0 ? z / speed : 1e9f; };
  // The lateral span a soldier sweeps while it crosses the depth band [z0, z1]
  // of an object (nothing once it is past). Touching counts as being in it,
  // and a margin keeps the bot off the edges of what harms.
  auto sweep = [&](const Footprint& f, const RoadItem& it, float m, float& lo, float& hi, float& tIn) {
    float t0 = tAt(it.z0 - r - f.oz), t1 = tAt(it.z1 + r - f.oz);
    if (t1 < 0) return false;
    tIn = std::max(0.0f, t0);
    float a = X(tIn), b = X(t1);
    lo = std::min(a, b) + f.ox - r - m;
    hi = std::max(a, b) + f.ox + r + m;
    return true;
  };
  auto hits = [&](const Footprint& f, const RoadItem& it, float x0, float x1, float m, float* when = nullptr) {
    float lo, hi, t;
    if (!sweep(f, it, m, lo, hi, t)) return false;
    if (when) *when = t;
    return hi > x0 && lo < x1;
  };
  for (const RoadItem& it : items) {
    float ahead = it.z0 - front;  // distance from the crowd's front to the object
    float w = ahead < 4.0f ? 1.0f : std::max(0.2f, 1.0f - (ahead - 4.0f) / 6.0f);
    switch (it.kind) {
      case RoadItem::Gate: {
        // The first soldier to reach either panel decides; a soldier across
        // both counts the worse one.
        float first = 1e9f;
        int v = 0;
        bool any = false;
        for (const Footprint& f : crowd) {
          float ta = 1e9f, tb = 1e9f;
          bool a = hits(f, it, it.x0, it.x1, harmMargin_, &ta);
          bool b = it.pair && hits(f, it, it.bx0, it.bx1, harmMargin_, &tb);
          if (!a && !b) continue;
          float t = std::min(a ? ta : 1e9f, b ? tb : 1e9f);
          if (t >= first - 1e-4f) continue;
          first = t;
          any = true;
          v = a && b ? std::min(it.valueA, it.valueB) : a ? it.valueA : it.valueB;
        }
        if (any) score += w * float(v > 0 ? v : -std::min(-v, n)) * (v < 0 && -v >= n ? 50.0f : 1.0f);
        break;
      }
      case RoadItem::Moving: {
        int k = 0;
        for (const Footprint& f : crowd) {
          // Sample by sample while the soldier is within the trap's reach along the road.
          int k0 = std::max(0, int(tAt(it.z0 - r - f.oz) / kMoveSample));
          int k1 = std::min(int(it.path.size()) - 1, int(tAt(it.z1 + r - f.oz) / kMoveSample) + 1);
          for (int j = k0; j <= k1; ++j) {
            float t = kMoveSample * float(j);
            float sx = f.ox + X(t), sz = f.oz + speed * t;
            if (std::fabs(sx - it.path[std::size_t(j)].first) < it.halfX + r + harmMargin_ &&
                std::fabs(sz - it.path[std::size_t(j)].second) < it.halfZ + r + 0.1f) {
              ++k;
              break;
            }
          }
        }
        score -= w * float(k) * 1.2f + (k == n ? 100.0f : 0.0f);
        break;
      }
      case RoadItem::Kill: {
        int k = 0;
        for (const Footprint& f : crowd) k += hits(f, it, it.x0, it.x1, harmMargin_) ? 1 : 0;
        score -= w * float(k) * 1.2f + (k == n ? 100.0f : 0.0f);
        break;
      }
      case RoadItem::Cage: {
        for (const Footprint& f : crowd)
          if (hits(f, it, it.x0, it.x1, harmMargin_)) {
            score -= w * (n == 1 ? 100.0f : 1.0f);
            break;
          }
        break;
      }
      case RoadItem::Free:
      case RoadItem::Key: {
        // A free soldier joins on a touch of bodies; a key on any touch.
        const float m = it.kind == RoadItem::Free ? body - reach - 0.05f : -0.05f;
        for (const Footprint& f : crowd)
          if (hits(f, it, it.x0, it.x1, m)) {
            score += w * (it.kind == RoadItem::Free ? 1.0f : 0.6f);
            break;
          }
        break;
      }
      case RoadItem::Barrels: {
        // The pair blows when the first soldier inside its span reaches it;
        // where the crowd stands at that moment decides who is in reach.
        float te = 1e9f;
        for (const Footprint& f : crowd) {
          float t;
          if (hits(f, it, it.x0, it.x1, harmMargin_, &t)) te = std::min(te, t);
        }
        if (te > 1e8f) break;
        int k = 0;
        for (const Footprint& f : crowd) {
          float x = f.ox + X(te), z = f.oz + speed * te;
          auto in = [&](Vec3 b) { return std::hypot(x - b.x, z - b.z) < it.reach + r + harmMargin_; };
          k += in(it.barrelA) || in(it.barrelB) ? 1 : 0;
        }
        score -= w * float(k) * 1.2f + (k == n ? 100.0f : 0.0f);
        break;
      }
    }
  }
  return score;
}

void BotPlayer::SteerOneFrame(Player& p) {
  Transform* frame = p.transform();
  Transform* army = p.containerArmy.get();
  if (!army || p.baseSoldiers.empty() || !p.running()) return;
  const float cur = army->localPosition().x;
  // The pace along the road, as it is (the path's duration rule leaves out
  // the last stretch, so it is not always the nominal speed).
  Vec3 at = frame->position();
  if (havePace_) {
    float moved = Distance(at, lastAt_) / float(kFrame);
    if (moved > 0.1f && moved < 50.0f) pace_ = pace_ * 0.8f + moved * 0.2f;
  } else {
    pace_ = p.moveSpd;
  }
  lastAt_ = at;
  havePace_ = true;
  const Mat4 toLocal = frame->worldToLocalMatrix();
  std::vector<Footprint> crowd;
  float r = 0.3f, body = 0.3f, minOx = 1e9f, maxOx = -1e9f, front = -1e9f, back = 1e9f;
  for (const Ref<SoldierBase>& s : p.baseSoldiers) {
    if (!s) continue;
    Vec3 l = toLocal.MultiplyPoint(s->transform()->position());
    crowd.push_back({l.x - cur, l.z});
    minOx = std::min(minOx, l.x - cur);
    maxOx = std::max(maxOx, l.x - cur);
    front = std::max(front, l.z);
    back = std::min(back, l.z);
    // The soldier's body, and its widest live collider (any collider of a
    // running soldier meets the road's triggers). Crowd soldiers are alike:
    // the first one tells.
    if (crowd.size() == 1) {
      if (Collider* c = s->GetComponent<Collider>()) body = r = c->ComputeWorldShape().bounds.size().x * 0.5f;
      std::vector<Collider*> all;
      s->gameObject()->GetComponentsInChildren<Collider>(all);
      for (Collider* c : all)
        if (c->enabled()) r = std::max(r, c->ComputeWorldShape().bounds.size().x * 0.5f);
    }
  }
  if (crowd.empty()) return;
  std::sort(crowd.begin(), crowd.end(), [](const Footprint& a, const Footprint& b) { return a.oz > b.oz; });
  std::vector<RoadItem> items;
  for (RoadItem& it : ReadRoad(frame))
    if (it.z1 > back - r && it.z0 < front + horizon_) items.push_back(it);
  const float bound = Player::kSteerBound - 0.01f;
  float lo = -bound - minOx, hi = bound - maxOx;
  if (lo > hi) lo = hi = cur;
  float best = cur, bestScore = -1e30f;
  // Candidates in order of distance from where the crowd is, so a tie keeps it there.
  std::vector<float> cands;
  for (float c = lo; c <= hi + 1e-4f; c += kCandidateStep) cands.push_back(c);
  cands.push_back(std::clamp(cur, lo, hi));
  std::sort(cands.begin(), cands.end(), [cur](float a, float b) { return std::fabs(a - cur) < std::fabs(b - cur); });
  for (float c : cands) {
    float s = Score(items, crowd, c, r, body, front, cur, pace_) - 0.02f * std::fabs(c - cur);
    if (s > bestScore + 1e-4f) {
      bestScore = s;
      best = c;
    }
  }
  if (std::getenv("CF_BOT_TRACE") && Time::frameCount() % 20 == 0) {
    std::ostringstream os;
    os << "r=" << r << " crowd:";
    for (auto& f : crowd) os << " (" << f.ox << "," << f.oz << ")";
    os << " steer cur=" << cur << " best=" << best << " score=" << bestScore << " front=" << front << " items:";
    for (const RoadItem& it : items)
      os << " [" << int(it.kind) << " x " << it.x0 << ".." << it.x1 << " z " << it.z0 << " v " << it.valueA << "/"
         << it.valueB << " b " << it.bx0 << ".." << it.bx1 << "]";
    err_ << os.str() << "\n";
  }
  float step = std::clamp(best - cur, -kLateralSpeed * float(kFrame), kLateralSpeed * float(kFrame));
  if (std::fabs(step) < 1e-3f) return;
  // Never ask for a step the game's bound would drop whole.
  float lx = minOx + cur, rx = maxOx + cur;
  if (step > 0) step = std::min(step, Player::kSteerBound - rx - 1e-3f);
  if (step < 0) step = std::max(step, -Player::kSteerBound - lx + 1e-3f);
  if (std::fabs(step) < 1e-3f) return;
  const float dt = float(kFrame);
  p.Steer(step / (p.steerIntense * dt), dt);
}

bool BotPlayer::BuyOne(Arena& arena) {
  GameSave* s = Save();
  ArmyShop* shop = ArmyShop::ins();
  if (!s || !shop || arena.CheckFullMatrix()) return false;
  shop->UpdatePriceBuyArmyObject();
  const char* button = nullptr;
  const bool meleeOk = !refused_.count("Btn_BuyMelee"), rangerOk = !refused_.count("Btn_BuyRanger");
  if (s->countFreeMelee > 0 && meleeOk)
    button = "Btn_BuyMelee";
  else if (s->countFreeRanger > 0 && rangerOk)
    button = "Btn_BuyRanger";
  else {
    int pm = shop->goldMeleePrice(), pr = shop->goldRangerPrice();
    bool m = meleeOk && s->gold >= pm, rr = rangerOk && s->gold >= pr;
    if (m && (!rr || pm <= pr))
      button = "Btn_BuyMelee";
    else if (rr)
      button = "Btn_BuyRanger";
  }
  if (std::getenv("CF_BOT_TRACE"))
    err_ << "buy " << (button ? button : "-") << " gold " << s->gold << " free " << s->countFreeMelee << "\n";
  if (!button) return false;
  int before = int(arena.soldiersInArena.size());
  if (!TapWithin(button, 1.0)) {
    // Not on screen (the first level's tutorial hides one): leave it for this arena.
    refused_.insert(button);
    return true;
  }
  Wait(0.1);
  return int(arena.soldiersInArena.size()) > before;
}

bool BotPlayer::MergeOne(Arena& arena, bool force) {
  if (!opt_.merge && !force) return false;
  struct Cell {
    int x, y;
  };
  std::map<std::pair<int, int>, std::vector<Cell>> groups;  // (type, level) -> cells
  for (int x = 0; x < kArenaWidth; ++x)
    for (int y = 0; y < kArenaHeight; ++y) {
      const DataMatrix& c = arena.matrixArena[x][y];
      if (c.level > 0 && c.level < Soldiers().Of(c.type).maxLevel()) groups[{int(c.type), c.level}].push_back({x, y});
    }
  // The lowest level first, so merges cascade upward.
  const std::vector<Cell>* pick = nullptr;
  int pickLevel = 1 << 30, pickType = 0;
  for (auto& [key, cells] : groups)
    if (cells.size() >= 2 && key.second < pickLevel) {
      pick = &cells;
      pickLevel = key.second;
      pickType = key.first;
    }
  if (!pick) return false;
  // Melee stands in front (high y), ranged behind: the merged soldier lands on the target.
  std::vector<Cell> cells = *pick;
  std::sort(cells.begin(), cells.end(),
            [&](const Cell& a, const Cell& b) { return pickType == int(SoldierType::Melee) ? a.y > b.y : a.y < b.y; });
  Cell to = cells[0], from = cells[1];
  std::string error;
  driver_.Execute("drag-cell " + std::to_string(from.x) + " " + std::to_string(from.y) + " " + std::to_string(to.x) +
                      " " + std::to_string(to.y),
                  error);
  Wait(0.1);
  if (std::getenv("CF_BOT_TRACE"))
    err_ << "merge " << from.x << "," << from.y << " -> " << to.x << "," << to.y << " lv" << pickLevel << ": " << error
         << " now " << arena.matrixArena[to.x][to.y].level << "\n";
  return arena.matrixArena[to.x][to.y].level == pickLevel + 1;
}

bool BotPlayer::Arena_(BotAttempt& a, std::string& why) {
  Wait(1.0);  // the crowd walks onto its cells and the camera swings over
  Arena* arena = Arena::instanceOrNull();
  refused_.clear();
  if (!arena) {
    why = "no arena after the run";
    return false;
  }
  for (int guard = 0; guard < 400; ++guard) {
    if (BuyOne(*arena)) continue;
    if (MergeOne(*arena, false)) continue;
    break;
  }
  for (auto& u : arena->soldiersInArena)
    if (u && u->isAlive) a.power += (long long)u->health * u->damage;
  a.enemy = arena->totalEnemyHPBase;
  if (!TapWithin("Btn_Fight", 2.0)) {
    // The first level's tutorial keeps Fight hidden until a first merge.
    MergeOne(*arena, true);
    if (!TapWithin("Btn_Fight", 5.0)) {
      std::string error;
      driver_.Execute("tap Btn_Fight", error);
      Player* pl = Player::instanceOrNull();
      why = "Btn_Fight could not be pressed (" + error + "; popup " + TopPopup() + ", crowd " +
            std::to_string(pl ? int(pl->baseSoldiers.size()) : -1) + (pl && pl->wipedOut() ? ", wiped out" : "") + ")";
      return false;
    }
  }
  if (!Until([&] { return level_ && level_->decided(); }, 240.0)) {
    why = "the battle was not decided in 240 s";
    return false;
  }
  for (auto& u : arena->soldiersInArena)
    if (u && u->isAlive) a.won = true;
  return true;
}

void BotPlayer::OpenLuckyBox() {
  SceneController* sc = SceneController::instanceOrNull();
  auto* box = sc ? sc->popups.Find<PopupLuckyBox>() : nullptr;
  if (!box) return;
  Wait(1.0);  // the popup scales in
  for (int i = 0; i < 9 && box->countKey > 0; ++i) {
    Ref<Box> b = box->boxes[std::size_t(i)];
    if (b && b->boxObj && b->boxObj->activeSelf()) TapWithin("Box_" + std::to_string(i), 1.0);
  }
  TapWithin("Btn_Continue", 5.0);
}

bool BotPlayer::Finish(BotAttempt& a, std::string& why) {
  bool onRoad = !a.won && a.crowd == 0;
  const char* popup = onRoad ? "PopupLose" : "PopupEndLevel";
  const std::string button = onRoad ? "Btn_TryAgain" : "NoThanksButton";
  if (!Until([&] { return TopPopup() == popup; }, 20.0)) {
    why = std::string(popup) + " did not open";
    return false;
  }
  Wait(1.0);  // the popup scales in; a press on a moving button is no click
  // Press until the game moves on: the lucky box, or the main scene again.
  auto nextLevel = [&] {
    LevelManager* lm = LevelManager::instanceOrNull();
    return !level_ && lm && lm->currentLevel;
  };
  bool boxDone = false;
  for (long frame = 0; !nextLevel(); ++frame) {
    if (frame > 60L * 40 || !app_.running()) {
      why = "the next level did not load (popup " + TopPopup() + ")";
      return false;
    }
    if (!boxDone && TopPopup() == "PopupLuckyBox") {
      OpenLuckyBox();
      boxDone = true;
      continue;
    }
    if (TopPopup() == popup && frame % 30 == 0) Tap(button);
    Frame();
  }
  if (GameSave* s = Save()) a.gold = s->gold;
  return true;
}

BotAttempt BotPlayer::PlayAttempt(bool& broken, std::string& why) {
  BotAttempt a;
  broken = true;
  if (!ReachLevel(why)) return a;
  StartCountingGold();
  double t0 = Time::time();
  Level* lvl = level_->currentLevel.get();
  a.level = lvl ? lvl->level : 0;
  bool roadLost = false;
  if (!Run(a, roadLost, why)) return a;
  if (!roadLost && !Arena_(a, why)) return a;
  a.seconds = Time::time() - t0;
  if (!Finish(a, why)) return a;
  a.earned = earned_;
  a.spent = spent_;
  broken = false;
  return a;
}

int BotPlayer::Play() {
  const int tableLast = Levels().Levels.empty() ? 0 : Levels().Levels.rbegin()->first;
  const int last = opt_.lastLevel > 0 ? opt_.lastLevel : tableLast;
  if (tableLast == 0) {
    err_ << "crowdforge --bot: the level table is empty\n";
    return 1;
  }
  if (opt_.firstLevel > tableLast || last > tableLast) {
    err_ << "crowdforge --bot: --levels " << opt_.firstLevel << "-" << last << " lies beyond the table's levels 1-"
         << tableLast << "\n";
    return 1;
  }
  int tries = 0, tryLevel = 0;
  for (;;) {
    bool broken = false;
    std::string why;
    harmMargin_ = 0.15f + 0.1f * float(tries % opt_.maxTries);
    horizon_ = kHorizon - 1.5f * float(tries % opt_.maxTries);
    BotAttempt a = PlayAttempt(broken, why);
    if (broken) {
      err_ << "crowdforge --bot: level " << a.level << ": " << why << "\n";
      return 1;
    }
    if (a.level != tryLevel) {
      tryLevel = a.level;
      tries = 0;
    }
    ++tries;
    bool inRange = a.level >= opt_.firstLevel && a.level <= last;
    if (inRange) out_ << FormatBotLine(a) << std::endl;
    if (inRange && attempts_) attempts_->push_back(a);
    if (opt_.frameStats && (a.won || tries >= opt_.maxTries)) {
      // A level's frames: its attempts and the way to the next one.
      if (inRange) {
        out_ << "frame-stats level " << a.level << ": " << levelFrames_.Format() << std::endl;
        runFrames_.Merge(levelFrames_);
      }
      levelFrames_.Clear();
    }
    const bool done =
        (a.won && a.level >= last) || (!a.won && tries >= opt_.maxTries) || (a.won && a.level == tableLast);
    if (done && opt_.frameStats) out_ << "frame-stats all: " << runFrames_.Format() << std::endl;
    if (a.won && a.level >= last) return 0;
    if (!a.won && tries >= opt_.maxTries) {
      err_ << "crowdforge --bot: gave up on level " << a.level << " after " << tries << " tries\n";
      return 1;
    }
    if (a.won && a.level == tableLast) return 0;  // the table replays after its last level
  }
}

}  // namespace

// The frame's own work: this thread's CPU time, which a busy machine's
// scheduler does not inflate the way wall time is when it preempts us.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void FrameStats::Merge(const FrameStats& o) {
  play_.insert(play_.end(), o.play_.begin(), o.play_.end());
  loads_.insert(loads_.end(), o.loads_.begin(), o.loads_.end());
}

std::string FrameStats::Format() const {
  std::vector<double> p = play_;
  std::sort(p.begin(), p.end());
  double sum = 0;
  for (double v : p) sum += v;
  char buf[200];
  std::snprintf(buf, sizeof buf, "frames %zu mean %.4f ms p99 %.4f ms worst %.4f ms | loads %zu max %.3f ms", p.size(),
                p.empty() ? 0.0 : sum / double(p.size()),
                p.empty() ? 0.0 : p[std::min(p.size() - 1, std::size_t(double(p.size()) * 0.99))],
                p.empty() ? 0.0 : p.back(), loads_.size(),
                loads_.empty() ? 0.0 : *std::max_element(loads_.begin(), loads_.end()));
  return buf;
}

int RunBot(const BotOptions& options, std::ostream& out, std::ostream& err, std::vector<BotAttempt>* attempts) {
  // Answers by frame count: a real client's failure lands on whichever frame
  // its worker thread finishes in, and under load that moved a whole campaign.
  FrameGatedHttpScope gated;
  AppOptions o;
  o.headless = true;
  o.bot = true;
  o.seed = options.seed;
  o.settingsFile = options.settingsFile;
  o.clockIso = "2026-12-23T10:00:00";  // a fixed day: the same run every time
  App app(o, std::make_unique<HeadlessBackend>());
  std::string error;
  if (!app.Boot(error)) {
    err << "crowdforge --bot: " << error << "\n";
    return 1;
  }
  BotPlayer bot(app, options, out, err, attempts);
  return bot.Play();
}

}  // namespace cf
