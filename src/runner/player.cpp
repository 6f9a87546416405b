#include "runner/player.h"

#include <algorithm>
#include <cmath>

#include "arena/arena.h"
#include "arena/army_shop.h"
#include "combat/soldier_base.h"
#include "combat/soldier_data.h"
#include "combat/soldier_states.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/scene_controller.h"
#include "core/timer.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_scene.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/world.h"
#include "presentation/object_pooler.h"
#include "presentation/soldier_model.h"
#include "presentation/sound_manager.h"
#include "runner/camera_follow.h"
#include "runner/road.h"

namespace cf {

namespace {

// The fixed arena view the camera swings to, relative to the board centre:
// our arenas face -z (the road's direction), so the view sits behind the
// board on +z and looks down the board at the enemy line. Tilted so the
// board's front row stands above the lowest third of the screen, where the
// buy, Fight and coin buttons live, and the battle fills the space between
// the board and the counters.
constexpr Vec3 kArenaViewOffset{0, 11.0f, 11.6f};
constexpr Vec3 kArenaViewEuler{38.0f, 180.0f, 0};
constexpr float kArenaSwingSeconds = 0.5f;

void Prune(std::vector<Ref<SoldierBase>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<SoldierBase>& r) { return !r; }), list.end());
}

bool ByLocalX(const Ref<SoldierBase>& a, const Ref<SoldierBase>& b) {
  return a->transform()->localPosition().x < b->transform()->localPosition().x;
}

}  // namespace

float Player::PathLength(Vec3 start, const std::vector<Vec3>& points) {
  if (points.empty()) return 0;
  float L = Distance(start, points[0]);
  for (std::size_t j = 1; j + 1 < points.size(); ++j) L += Distance(points[j], points[j - 1]);
  return L;
}

void Player::StartRun() {
  if (running_) return;
  Level* lvl = Game().currentLevel.get();
  if (!lvl) {
    Log::Error("Player.StartRun: no level is loaded; the run does not start");
    return;
  }
  if (canvas) canvas->SetActive(true);
  if (SceneController* sc = SceneController::instanceOrNull()) sc->isStartGame = true;
  for (const RoadDefinition& road : lvl->roads)
    for (Vec3 p : road.pathPoints) pathPoints.push_back(lvl->transform()->TransformPoint(p));
  if (pathPoints.empty()) {
    Log::Error("Player.StartRun: level " + std::to_string(lvl->level) + " has no road points; straight to the arena");
  }
  float L = PathLength(transform()->position(), pathPoints);
  for (const Ref<Soldier>& s : soldiers)
    if (SoldierBase* u = s.get()) u->SwitchState(u->runState.get());
  running_ = true;
  float duration = moveSpd > 0 ? L / moveSpd : 0;
  if (pathPoints.empty()) {
    EndRun();
    return;
  }
  PathOptions opt;
  opt.samplesPerSegment = 10;
  opt.faceAlongPath = true;
  tweener = DOPath(transform(), pathPoints, duration, opt).SetEase(Ease::Linear).OnComplete([this] { EndRun(); });
}

void Player::Update() {
  // A trap can take most of the crowd in one frame, each with its poof.
  if (ObjectPooler* pool = running_ ? ObjectPooler::instanceOrNull() : nullptr)
    pool->Expect("DieOnRoad", int(soldiers.size()));
  if (spawnedThisFrame_) {
    spawnedThisFrame_ = false;
    return;
  }
  if (runEnded_ || spareTarget <= 0 || int(spares_.count()) >= spareTarget) return;
  auto it = Soldiers().melee.lvTemplates.find(1);
  if (it == Soldiers().melee.lvTemplates.end()) return;  // the spawn path logs this when a gate needs one
  spares_.Prepare(it->second, transform(), std::min(spareTarget, kMaxSpares), kSparesPerFrame);
}

void Player::EndRun() {
  running_ = false;
  runEnded_ = true;
  SoundManager::PlayEffect(SoundEffect::Ready);
  GameContext& game = Game();
  if (game.levelState == LevelState::HomeScreen) return;  // no level under way
  game.levelState = LevelState::ArenaMode;
  {
    Prune(baseSoldiers);
    std::vector<SoldierBase*> crowd;
    for (const Ref<SoldierBase>& r : baseSoldiers) {
      r->SwitchState(r->lockState.get());
      SetSoldierBadgeShown(r->gameObject(), true);  // on the board every unit shows its level
      crowd.push_back(r.get());
    }
    Level* lvl = game.currentLevel.get();
    Arena* arena = lvl ? lvl->arena.get() : nullptr;
    if (arena) arena->SetupBattle(crowd);
    Camera* cam = Camera::main();
    if (cam && arena) {
      Transform* ct = cam->transform();
      ct->SetParent(arena->transform(), true);
      Vec3 centre{};
      for (int x = 0; x < kArenaWidth; ++x)
        for (int y = 0; y < kArenaHeight; ++y) centre = centre + arena->CellPosition(x, y);
      centre = centre * (1.0f / float(kArenaWidth * kArenaHeight));
      DOLocalMove(ct, arena->transform()->InverseTransformPoint(centre + kArenaViewOffset), kArenaSwingSeconds);
      Ref<Level> level = lvl;
      DOLocalRotate(ct, kArenaViewEuler, kArenaSwingSeconds).OnComplete([level] {
        Level* l = level.get();
        if (!l) return;
        if (l->trapParent) l->trapParent->SetActive(false);
        if (l->soldiersParent) l->soldiersParent->SetActive(false);
        for (std::size_t i = 0; i + 1 < l->roadObjects.size(); ++i)
          if (l->roadObjects[i]) l->roadObjects[i]->SetActive(false);
      });
    }
    if (canvas) canvas->SetActive(false);
  }
  Publish(ArenaReached{});
  // The buy buttons show the face and price that fit the arrival.
  if (ArmyShop* shop = ArmyShop::ins()) shop->UpdatePriceBuyArmyObject();
}

void Player::SpawnSoldier(int amount) {
  lastSpawnAttempts = 0;
  if (amount == 0) return;
  // While the spiral places newcomers no frame passes, so the crowd already
  // sorted by the first newcomer stays sorted: later ones are inserted in
  // place (where a stable sort would put them) instead of sorting again.
  struct SpawnRun {
    Player& p;
    explicit SpawnRun(Player& pl) : p(pl) { p.spawnRun_ = true; }
    ~SpawnRun() { p.spawnRun_ = p.sortedInRun_ = false; }
  } run(*this);
  int remaining = amount;
  int n = amount + int(baseSoldiers.size()) + (amount <= 9 ? 10 : 0) - 1;
  if (n < 1) return;
  int i = 0, k = 0, d = 0;
  auto placed = [&remaining] { --remaining; };
  for (int len = 1; len <= n; ++len) {
    int legs = len >= n ? 3 : 2;
    for (int leg = 0; leg < legs; ++leg) {
      for (int step = 0; step < len; ++step) {
        ++lastSpawnAttempts;
        SpawnMeleeLv1_RunMode({radius * float(i), 0.42f, radius * float(k)}, placed);
        if (remaining <= 0) {
          // The count is written once: no frame passes, and so nothing reads
          // it, between one attempt and the next.
          UpdateAmountSoldier();
          // Recentre the frontmost soldier on the crowd centre so a gate's
          // newcomers never leave the crowd lopsided toward one side. The
          // front is the one farthest along the road, the last of them in
          // crowd order where several tie (where a stable sort by that
          // distance would leave it).
          Prune(baseSoldiers);
          Vec3 fwd = transform()->forward();
          SoldierBase* front = nullptr;
          float farthest = 0;
          for (const Ref<SoldierBase>& r : baseSoldiers) {
            const float d = Dot(r->transform()->position(), fwd);
            if (!front || d >= farthest) {
              front = r.get();
              farthest = d;
            }
          }
          if (front) {
            Vec3 p = front->transform()->position();
            CameraFollow* cf = CameraFollow::instanceOrNull();
            p.x = cf ? cf->centerpoint.x : p.x;
            front->transform()->SetPosition(p);
            tempSol = front;
          }
          return;
        }
        switch (d) {
          case 0:
            ++k;
            break;
          case 1:
            ++i;
            break;
          case 2:
            --k;
            break;
          default:
            --i;
            break;
        }
      }
      d = (d + 1) % 4;
    }
  }
  UpdateAmountSoldier();
}

void Player::SpawnMeleeLv1_RunMode(Vec3 posSpawn, const std::function<void()>& OnSpawnOk) {
  // The free-space test looks where the soldier will stand: `posSpawn` is a
  // place in the container's own axes, and the Player runs the road turned
  // round, so the world-axis point beside the crowd centre is the mirror image
  // of the placement and would let newcomers pile onto one side.
  Transform* parent = containerArmy ? containerArmy.get() : transform();
  if (Physics::CheckSphere(parent->TransformPoint(posSpawn), radius - 0.05f)) return;
  const SoldierData& melee = Soldiers().melee;
  auto it = melee.lvTemplates.find(1);
  if (it == melee.lvTemplates.end()) {
    Log::Error("Player.SpawnMeleeLv1_RunMode: no level-1 melee template; no soldier spawned");
    return;
  }
  spawnedThisFrame_ = true;
  GameObject* go = spares_.Take(it->second, parent);
  if (!go) go = Templates::Instantiate(it->second, parent);
  if (!go) return;
  go->transform()->SetLocalPosition(posSpawn);
  auto* s = go->GetComponent<Soldier>();
  if (!s) {
    Log::Error("Player.SpawnMeleeLv1_RunMode: the melee template has no Soldier");
    Destroy(go);
    return;
  }
  if (sortedInRun_) {
    Ref<SoldierBase> ref(s);
    baseSoldiers.insert(std::upper_bound(baseSoldiers.begin(), baseSoldiers.end(), ref, ByLocalX), ref);
  } else {
    baseSoldiers.push_back(s);
    SortBaseSoldiersX();
    sortedInRun_ = spawnRun_;
  }
  s->isCapture = true;
  s->isSpawn = true;
  if (OnSpawnOk) OnSpawnOk();
}

void Player::RemoveSoldier(int amount) {
  Prune(baseSoldiers);
  std::stable_sort(baseSoldiers.begin(), baseSoldiers.end(), [](const Ref<SoldierBase>& a, const Ref<SoldierBase>& b) {
    return std::fabs(a->transform()->localPosition().x) > std::fabs(b->transform()->localPosition().x);
  });
  for (int n = 0; n < amount && !baseSoldiers.empty(); ++n) {
    SoldierBase* s = baseSoldiers.front().get();
    s->dieType = SoldierDieType::Disappear;
    std::size_t before = baseSoldiers.size();
    s->SwitchState(s->dieRunState.get());
    // A soldier whose dying state did not take it off the list would be
    // picked again forever; take it off here instead.
    if (baseSoldiers.size() == before && !baseSoldiers.empty() && baseSoldiers.front().get() == s)
      baseSoldiers.erase(baseSoldiers.begin());
  }
  UpdateAmountSoldier();
}

void Player::SortBaseSoldiersX() {
  Prune(baseSoldiers);
  // Sorted by a copy of each soldier's x, read once: the same comparisons
  // on the same values, without two handle lookups in each of them (a gate's
  // first newcomer sorts the whole crowd). The same pass finds how much of
  // the list is already in order: deaths and steering call this many times
  // a frame on a crowd that is mostly still in order, and a stable sort of a
  // sorted list changes nothing.
  std::vector<XKeyed>& keyed = sortKeys_;
  keyed.clear();
  bool numbers = true;
  std::size_t inOrder = 0;  // keyed[0, inOrder) is sorted; the first out of place stops it
  for (const Ref<SoldierBase>& r : baseSoldiers) {
    const float x = r->transform()->localPosition().x;
    numbers = numbers && !std::isnan(x);
    if (inOrder == keyed.size() && (inOrder == 0 || !(x < keyed.back().x))) ++inOrder;
    keyed.push_back({x, r});
  }
  if (inOrder == keyed.size()) return;
  auto less = [](const XKeyed& a, const XKeyed& b) { return a.x < b.x; };
  // Only the last one out of place (a newcomer appended), all of them
  // numbers: it goes after every soldier whose x is not greater, where the
  // stable sort puts it, and only the soldiers after that place move.
  if (numbers && inOrder + 1 == keyed.size()) {
    const auto at = std::upper_bound(keyed.begin(), keyed.end() - 1, keyed.back(), less) - keyed.begin();
    std::rotate(baseSoldiers.begin() + at, baseSoldiers.end() - 1, baseSoldiers.end());
    return;
  }
  // Nearly in order (a few soldiers drifted), the list needs few moves of
  // an insertion sort, which is stable and so gives what the stable sort
  // gives, as long as every x is a number (a NaN makes the answer depend on
  // the algorithm; that case keeps the stable sort's). Far out of order,
  // the rest goes to the stable sort: the sorted, stable prefix leaves it
  // the same answer. The prefix found in order needs no moves.
  std::size_t done = numbers ? inOrder : keyed.size() + 1;
  std::size_t first = done;  // the lowest place written
  for (std::size_t moves = 0; done < keyed.size() && moves <= 4 * keyed.size(); ++done) {
    const XKeyed v = keyed[done];
    std::size_t j = done;
    for (; j > 0 && less(v, keyed[j - 1]); --j) keyed[j] = keyed[j - 1];
    keyed[j] = v;
    first = std::min(first, j);
    moves += done - j;
  }
  if (done != keyed.size()) {
    std::stable_sort(keyed.begin(), keyed.end(), less);
    first = 0;
  }
  for (std::size_t n = first; n < keyed.size(); ++n) baseSoldiers[n] = keyed[n].s;
}

void Player::UpdateAmountSoldier() {
  if (WorldLabel* l = txt_Count.get()) l->text = std::to_string(baseSoldiers.size());
}

std::string Player::countText() const { return txt_Count ? txt_Count->text : std::string(); }

float Player::Steer(float diffX, float smoothDeltaTime, float swipeIntense) {
  SceneController* sc = SceneController::instanceOrNull();
  if ((sc && (!sc->isStartGame || sc->isBlockControl)) || Game().levelState != LevelState::RunMode) return 0;
  SortBaseSoldiersX();
  if (baseSoldiers.empty() || !containerArmy) return 0;
  float move = diffX * swipeIntense * smoothDeltaTime;
  float lx = transform()->InverseTransformPoint(baseSoldiers.front()->transform()->position()).x;
  float rx = transform()->InverseTransformPoint(baseSoldiers.back()->transform()->position()).x;
  float s = std::fabs(move);
  // A step that would cross the bound is dropped whole, not shortened.
  if (diffX < 0 && (std::fabs(lx + kSteerBound) < s || lx <= -kSteerBound)) move = 0;
  if (diffX > 0 && (std::fabs(rx - kSteerBound) < s || rx >= kSteerBound)) move = 0;
  Vec3 p = containerArmy->localPosition();
  p.x += move;
  containerArmy->SetLocalPosition(p);
  return move;
}

void Player::OnCrowdEmptied() {
  if (wipedOut_) return;
  wipedOut_ = true;
  tweener.Pause();
  Timer::Schedule(this, 0.5f, [] { Publish(RunLost{}); });
}

}  // namespace cf
