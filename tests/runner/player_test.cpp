// The crowd controller on its own: a Player with a hand-placed crowd, the
// follow camera's centre and a level manager in RunMode, no road.
#include "runner/player.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "combat/board_pick.h"
#include "level_fixture.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "runner/camera_follow.h"
#include "runner/crowd_list.h"

namespace cf::test {
namespace {

class PlayerTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    MakePlayer();
  }
  // A fresh world with the same pieces, for comparing two plays of one scene.
  void Rebuild() {
    world.reset();
    world = std::make_unique<World>();
    InstallPlainRecord();
    Random::InitState(7);
    RegisterLevelContent();
    MakePlayer();
  }
  void MakePlayer() {
    auto* lmgo = GameObject::Create("LevelManager");
    manager = lmgo->AddComponent<LevelManager>();
    manager->initOnStart = false;
    follow = GameObject::Create("Camera")->AddComponent<CameraFollow>();
    GameObject* go = GameObject::Create("Player");
    player = go->AddComponent<Player>();
    player->containerArmy = GameObject::Create("ContainerArmy", go->transform())->transform();
  }
  SoldierBase* Add(Vec3 local) {
    SoldierBase* u = BuildSoldierUnit(SoldierType::Melee, *Soldiers().Of(SoldierType::Melee).Stats(1), false,
                                      player->containerArmy.get());
    u->transform()->SetLocalPosition(local);
    player->baseSoldiers.push_back(u);
    player->SortBaseSoldiersX();
    return u;
  }
  std::vector<float> CrowdX() const {
    std::vector<float> xs;
    for (auto& s : player->baseSoldiers) xs.push_back(s->transform()->localPosition().x);
    return xs;
  }
  LevelManager* manager = nullptr;
  CameraFollow* follow = nullptr;
  Player* player = nullptr;
};

TEST(PlayerPath, DurationLeavesOutTheLastSegment) {
  struct Case {
    Vec3 start;
    std::vector<Vec3> points;
    float length;
  } cases[] = {
      {{0, 0, 0}, {{0, 0, -4}}, 4},                                // one point: only Player -> P0
      {{0, 0, 2}, {{0, 0, 0}, {0, 0, -10}, {0, 0, -30}}, 2 + 10},  // last 20 not counted
      {{0, 0, 0}, {{3, 0, 4}, {3, 0, -6}, {0, 0, -6}, {0, 0, -50}}, 5 + 10 + 3},
      {{0, 0, 0}, {}, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Player::PathLength(c.start, c.points), c.length);
}

TEST_F(PlayerTest, SpawnBudgets) {
  // A wall over the whole lattice: every place is occupied, so the walk
  // spends its whole budget: (n + 1)^2 - 1 places.
  struct Case {
    int crowd, amount, attempts;
  } cases[] = {
      {0, 0, 0},    // nothing to do
      {0, 1, 120},  // n = 1 + 0 + 10 - 1 = 10
      {0, 9, (9 + 9 + 1) * (9 + 9 + 1) - 1},
      {0, 10, 99},  // no bonus from 10 up: n = 9
      {3, 1, 195},  // n = 1 + 3 + 10 - 1 = 13
  };
  auto* wall = GameObject::Create("Wall")->AddComponent<SphereCollider>();
  wall->SetRadius(40);
  for (const Case& c : cases) {
    player->baseSoldiers.clear();
    for (int i = 0; i < c.crowd; ++i) Add({float(i), 0, 0});
    std::size_t before = player->baseSoldiers.size();
    player->SpawnSoldier(c.amount);
    EXPECT_EQ(player->lastSpawnAttempts, c.attempts) << "crowd " << c.crowd << " amount " << c.amount;
    EXPECT_EQ(player->baseSoldiers.size(), before);
  }
}

TEST_F(PlayerTest, FirstSpawnStandsOnTheLatticeCentreAndTheFrontIsRecentred) {
  player->SpawnSoldier(1);
  ASSERT_EQ(player->baseSoldiers.size(), 1u);
  Vec3 p = player->baseSoldiers[0]->transform()->localPosition();
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 0.42f);
  EXPECT_FLOAT_EQ(p.z, 0);
  EXPECT_EQ(player->countText(), "");  // no label on this Player: nothing to write, nothing breaks

  // A lopsided crowd: the centre is off the lattice, so the front soldier is moved onto it.
  player->baseSoldiers.clear();
  Add({1.5f, 0, 0});
  Add({2.5f, 0, 1.0f});
  Add({3.0f, 0, -1.0f});
  follow->CalculateCenterOfCrowd();
  float cx = follow->centerpoint.x;
  player->SpawnSoldier(3);
  ASSERT_GE(player->baseSoldiers.size(), 4u);
  SoldierBase* front = nullptr;
  for (auto& s : player->baseSoldiers)
    if (!front || s->transform()->position().z > front->transform()->position().z) front = s.get();
  EXPECT_FLOAT_EQ(front->transform()->position().x, cx);
  EXPECT_EQ(player->tempSol.get(), front);
}

TEST_F(PlayerTest, GateNewcomersFillBothSidesOfATurnedCrowd) {
  // The road runs toward -z, so the Player is turned round as in every level:
  // its local +x is the world's -x, and the free-space test must look where
  // the newcomer will stand, not at the mirror image of that place.
  player->transform()->SetPosition({3, 0, -20});
  player->transform()->SetEulerAngles({0, 180, 0});
  for (Vec3 p : {Vec3{0, 0.42f, 0}, Vec3{0.42f, 0.42f, 0}, Vec3{-0.42f, 0.42f, 0}}) Add(p);
  for (int gate : {6, 7}) {
    follow->CalculateCenterOfCrowd();
    player->SpawnSoldier(gate);
  }
  const auto& crowd = player->baseSoldiers;
  int left = 0, right = 0;
  for (std::size_t a = 0; a < crowd.size(); ++a) {
    Vec3 pa = crowd[a]->transform()->localPosition();
    left += pa.x < -0.01f;
    right += pa.x > 0.01f;
    for (std::size_t b = a + 1; b < crowd.size(); ++b)
      EXPECT_GT(Distance(pa, crowd[b]->transform()->localPosition()), 0.1f)
          << "soldiers " << a << " and " << b << " share a place at x " << pa.x << " z " << pa.z;
  }
  EXPECT_EQ(crowd.size(), 3u + 6u + 7u);
  EXPECT_LE(std::abs(left - right), 2) << left << " on the left, " << right << " on the right";
}

TEST_F(PlayerTest, RemoveTakesTheFarthestThenTheLeftEdge) {
  std::vector<SoldierBase*> units;
  for (float x : {-0.4f, 0.0f, 0.5f, 0.9f, 1.2f}) units.push_back(Add({x, 0, 0}));
  player->RemoveSoldier(2);
  EXPECT_EQ(CrowdX(), (std::vector<float>{0.0f, 0.5f, 0.9f}));
  EXPECT_FALSE(units[0]->gameObject()->activeSelf());
  EXPECT_FALSE(units[4]->gameObject()->activeSelf());
  EXPECT_EQ(units[0]->stateE, SoldierState::DieRun);
  EXPECT_FALSE(player->wipedOut());

  // More than the crowd: everyone goes, the loop stops, the run is lost.
  player->RemoveSoldier(9);
  EXPECT_TRUE(player->baseSoldiers.empty());
  EXPECT_TRUE(player->wipedOut());
}

// A death takes its soldier off the list on the strength of the last
// death's pass when nothing since could have changed that pass's answer.
// Here deaths come in bursts (the proven path) between everything that must
// send it back to a full pass: soldiers moved, taken out of the container
// (or out and back), freed, added, swapped on the list, a NaN x, newcomers
// to the container, a dying soldier that stays in it, one not on the list.
// After every death the list must be what a plain prune-and-sort gives.
TEST_F(PlayerTest, DeathsInABurstLeaveTheListAPlainPruneAndSortWould) {
  auto byX = [](const Ref<SoldierBase>& a, const Ref<SoldierBase>& b) {
    return a->transform()->localPosition().x < b->transform()->localPosition().x;
  };
  auto plain = [&](SoldierBase* dying) {
    std::vector<Ref<SoldierBase>> out;
    for (const Ref<SoldierBase>& r : player->baseSoldiers)
      if (r && r.get() != dying) out.push_back(r);
    if (!std::is_sorted(out.begin(), out.end(), byX)) std::stable_sort(out.begin(), out.end(), byX);
    std::vector<std::pair<uint32_t, uint32_t>> ids;
    for (const Ref<SoldierBase>& r : out) ids.emplace_back(r.id().index, r.id().gen);
    return ids;
  };
  auto listed = [&] {
    std::vector<std::pair<uint32_t, uint32_t>> ids;
    for (const Ref<SoldierBase>& r : player->baseSoldiers) ids.emplace_back(r.id().index, r.id().gen);
    return ids;
  };
  uint32_t seed = 99;
  auto roll = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto anyX = [&] { return float(int(roll(41)) - 20) * 0.1f; };  // coarse, so equal x occur
  std::vector<SoldierBase*> made;
  for (int i = 0; i < 30; ++i) made.push_back(Add({anyX(), 0, float(i % 5)}));
  Transform* box = player->containerArmy.get();
  GameObject* elsewhere = GameObject::Create("Elsewhere");
  auto pick = [&]() -> SoldierBase* {
    auto& list = player->baseSoldiers;
    if (list.empty()) return nullptr;
    return list[roll(uint32_t(list.size()))].get();
  };
  int proven = 0;  // deaths that found a standing proof
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    if (player->baseSoldiers.size() < 8)
      for (int i = 0; i < 10; ++i) made.push_back(Add({anyX(), 0, 0}));
    SoldierBase* u = pick();
    const uint32_t what = roll(20);
    if (what < 11 && u) {
      // A death as the dying state has it: off the container, then off the list.
      auto want = plain(u);
      if (what < 9) u->transform()->SetParent(nullptr, true);
      proven += player->crowdListProof.valid;
      RemoveFromCrowd(*player, *u);
      EXPECT_EQ(listed(), want);
      continue;
    }
    if (what == 11) {  // a soldier not on the list
      SoldierBase* gone = made[roll(uint32_t(made.size()))];
      auto want = plain(gone);
      RemoveFromCrowd(*player, *gone);
      EXPECT_EQ(listed(), want);
      continue;
    }
    if (!u) continue;
    switch (what) {
      case 12:
        u->transform()->SetLocalPosition({anyX(), 0, 0});
        break;
      case 13:
        u->transform()->SetLocalPosition({std::nanf(""), 0, 0});
        break;
      case 14:
        u->transform()->SetPosition(box->TransformPoint({anyX(), 0, 1}));
        break;
      case 15:
        u->transform()->SetParent(elsewhere->transform(), true);
        if (roll(2)) u->transform()->SetParent(box, true);
        break;
      case 16: {
        made.erase(std::remove(made.begin(), made.end(), u), made.end());
        world->DestroyImmediate(u->gameObject());
        break;
      }
      case 17: {
        auto& list = player->baseSoldiers;
        std::swap(list[roll(uint32_t(list.size()))], list[roll(uint32_t(list.size()))]);
        break;
      }
      case 18:
        GameObject::Create("Marker", box);
        break;
      default:
        box->SetLocalPosition(box->localPosition() + Vec3{anyX(), 0, 0.1f});
        break;
    }
  }
  EXPECT_GT(proven, 40) << "the bursts should reach the proven path";
}

TEST_F(PlayerTest, TheCrowdSortGivesWhatAStableSortOfTheSameListGives) {
  auto byX = [](const Ref<SoldierBase>& a, const Ref<SoldierBase>& b) {
    return a->transform()->localPosition().x < b->transform()->localPosition().x;
  };
  std::vector<SoldierBase*> made;
  for (int i = 0; i < 200; ++i) made.push_back(Add({0, 0, float(i)}));
  std::mt19937 rng(3);
  struct Case {
    const char* name;
    std::function<float(int)> x;  // the x of the i-th soldier in list order
  };
  const std::vector<Case> cases = {
      {"in order but for a newcomer at the end", [](int i) { return i == 199 ? 3.0f : float(i) * 0.1f; }},
      {"a few drifted", [&](int i) { return float(i) * 0.1f + (rng() % 17 == 0 ? float(rng() % 40) * 0.1f : 0); }},
      {"reversed (too far out of order for a few moves)", [](int i) { return float(200 - i); }},
      {"coarse, many ties", [&](int) { return float(int(rng() % 9) - 4) * 0.5f; }},
      {"all equal", [](int) { return 1.0f; }},
      {"a NaN among them", [](int i) { return i == 50 ? std::nanf("") : float(i % 30); }},
      // A newcomer appended to a sorted crowd, where it lands among ties,
      // before everyone, after everyone; and the cases that must not take
      // that shortcut (a NaN newcomer, a NaN in the sorted part, a second
      // soldier out of place).
      {"a newcomer among ties", [](int i) { return i == 199 ? 2.0f : float(i / 10); }},
      {"a newcomer before everyone", [](int i) { return i == 199 ? -1.0f : float(i) * 0.1f; }},
      {"a newcomer after everyone", [](int i) { return i == 199 ? 99.0f : float(i) * 0.1f; }},
      {"a NaN newcomer", [](int i) { return i == 199 ? std::nanf("") : float(i) * 0.1f; }},
      {"a NaN in order, then a newcomer",
       [](int i) { return i == 199 ? 1.0f : i == 100 ? std::nanf("") : float(i) * 0.1f; }},
      {"one drifted, then a newcomer", [](int i) { return i == 199 ? 1.0f : i == 20 ? 15.0f : float(i) * 0.1f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shuffle(made.begin(), made.end(), rng);
    auto& list = player->baseSoldiers;
    list.assign(made.begin(), made.end());
    for (int i = 0; i < int(list.size()); ++i) list[std::size_t(i)]->transform()->SetLocalPosition({c.x(i), 0, 0});
    std::vector<Ref<SoldierBase>> want = list;
    std::stable_sort(want.begin(), want.end(), byX);
    player->SortBaseSoldiersX();
    EXPECT_TRUE(list == want);
  }
}

TEST_F(PlayerTest, SteeringDropsAStepThatWouldCrossTheBound) {
  struct Case {
    float left, right;  // the crowd's edges in the Player object's frame
    float diff;         // drag this frame; intensity and frame time are 1
    float moved;
  } cases[] = {
      {-2.3f, 0.0f, -0.3f, 0.0f},   // |-2.3 + 2.5| = 0.2 < 0.3: dropped whole
      {-2.0f, 0.0f, -0.3f, -0.3f},  // fits
      {-2.6f, 0.0f, -0.1f, 0.0f},   // already past the bound
      {0.0f, 2.3f, 0.3f, 0.0f},    {0.0f, 2.0f, 0.3f, 0.3f},
      {-2.6f, 0.0f, 0.3f, 0.3f},  // past the left bound still steers back right
  };
  for (const Case& c : cases) {
    player->baseSoldiers.clear();
    player->containerArmy->SetLocalPosition({});
    Add({c.left, 0, 0});
    Add({c.right, 0, 0.5f});
    EXPECT_FLOAT_EQ(player->Steer(c.diff, 1.0f, 1.0f), c.moved) << c.left << " " << c.right << " " << c.diff;
    EXPECT_FLOAT_EQ(player->containerArmy->localPosition().x, c.moved);
  }
  // Off outside the run and with no crowd.
  manager->levelState = LevelState::ArenaMode;
  EXPECT_EQ(player->Steer(0.1f, 1.0f, 1.0f), 0.0f);
  manager->levelState = LevelState::RunMode;
  player->baseSoldiers.clear();
  EXPECT_EQ(player->Steer(0.1f, 1.0f, 1.0f), 0.0f);
}

TEST_F(PlayerTest, AnEmptyCrowdKeepsTheLastCentre) {
  Add({1, 0, 2});
  Add({3, 0, 4});
  follow->posYCenter = 0.4f;
  follow->CalculateCenterOfCrowd();
  EXPECT_FLOAT_EQ(follow->centerpoint.x, 2);
  EXPECT_FLOAT_EQ(follow->centerpoint.y, 0.4f);
  EXPECT_FLOAT_EQ(follow->centerpoint.z, 3);
  player->baseSoldiers.clear();
  follow->CalculateCenterOfCrowd();
  EXPECT_FLOAT_EQ(follow->centerpoint.x, 2);
  EXPECT_EQ(follow->count, 2);
}

TEST_F(PlayerTest, SparesFillInQuietFramesUpToTheRoadsBiggestGate) {
  player->spareTarget = Player::kSparesPerFrame * 2 + 1;
  const std::size_t target = std::size_t(player->spareTarget);
  Step();
  EXPECT_EQ(player->spareCount(), std::size_t(Player::kSparesPerFrame));
  Step(3);
  EXPECT_EQ(player->spareCount(), target);
  // Nothing of a spare wakes while it waits: it is inactive and has no place in the frame.
  for (const auto& o : world->objects()) {
    if (!o || !o->GetComponent<Soldier>() || o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      if (c.get() != o->transform()) {
        EXPECT_FALSE(c->awoken()) << o->name;
      }
    }
  }

  Add({0, 0.42f, 0});
  follow->CalculateCenterOfCrowd();
  player->SpawnSoldier(3);
  EXPECT_EQ(player->baseSoldiers.size(), 4u);
  EXPECT_EQ(player->spareCount(), target - 3);
  Step();  // the gate's frame builds none
  EXPECT_EQ(player->spareCount(), target - 3);
  Step();
  EXPECT_EQ(player->spareCount(), std::min(target, target - 3 + Player::kSparesPerFrame));
  Step((3 + Player::kSparesPerFrame - 1) / Player::kSparesPerFrame);
  EXPECT_EQ(player->spareCount(), target);
}

// What a player or the simulation can see of a crowd soldier.
std::string Signature(SoldierBase& s, Transform* container) {
  std::string out;
  auto add = [&](const std::string& k, const std::string& v) { out += k + "=" + v + " "; };
  Vec3 p = s.transform()->localPosition();
  add("pos", std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z));
  add("state", std::to_string(int(s.stateE)));
  add("tag", s.gameObject()->tag);
  add("active", std::to_string(s.gameObject()->activeInHierarchy()));
  add("inCrowd", std::to_string(s.transform()->parent() == container));
  add("capture", std::to_string(static_cast<Soldier&>(s).isCapture) + std::to_string(s.isSpawn));
  add("health", std::to_string(s.health));
  if (auto* c = s.GetComponent<Collider>()) add("body", std::to_string(c->enabled()) + std::to_string(c->isTrigger));
  if (Transform* t = s.transform()->Find("PickCollider"))
    add("pick", std::to_string(t->gameObject()->GetComponent<Collider>()->enabled()));
  if (auto* a = s.GetComponentInChildren<Animator>()) add("anim", std::string(a->stateName()));
  if (s.obj_weapon) add("weapon", std::to_string(s.obj_weapon->activeSelf()));
  int started = 0, comps = 0;
  std::vector<Component*> all;
  s.gameObject()->GetComponentsInChildren<Component>(all, true);
  for (Component* c : all) {
    ++comps;
    started += c->started();
  }
  add("components", std::to_string(comps) + "/" + std::to_string(started));
  return out;
}

TEST_F(PlayerTest, AGateFedBySparesLeavesTheSameCrowdAsOneBuiltFresh) {
  // The same gates met twice: once building every newcomer, once from a
  // stock too small for the first gate (the rest are built fresh). The
  // crowds, their order, the object list and the random draws must match.
  struct Play {
    std::vector<std::string> crowd, objects;
    int nextDraw = 0;
  };
  auto play = [&](int spares) {
    Rebuild();
    player->spareTarget = spares;
    Step(4);
    for (Vec3 p : {Vec3{0, 0.42f, 0}, Vec3{0.42f, 0.42f, 0}}) Add(p);
    follow->CalculateCenterOfCrowd();
    player->SpawnSoldier(7);
    Step(2);
    player->spareTarget = 0;  // the rest of the play builds no more, so the object lists can be compared
    follow->CalculateCenterOfCrowd();
    player->SpawnSoldier(5);
    Step(3);
    Play out;
    for (const auto& s : player->baseSoldiers) out.crowd.push_back(Signature(*s, player->containerArmy.get()));
    GameObject* stock = GameObject::Find("Player");
    Transform* holder = stock ? stock->transform()->Find("SoldierSpares") : nullptr;
    EXPECT_EQ(holder != nullptr, spares > 0);
    for (const auto& o : world->objects())
      if (o && !(holder && o->transform()->IsChildOf(holder))) {
        // Soldiers share their names: where each stands tells them apart.
        Vec3 p = o->transform()->position();
        out.objects.push_back(o->name + (o->GetComponent<SoldierBase>()
                                             ? " " + std::to_string(p.x) + "," + std::to_string(p.z)
                                             : std::string()));
      }
    out.nextDraw = Random::Range(0, 1 << 30);
    return out;
  };
  Play fresh = play(0);
  Play spared = play(5);
  EXPECT_EQ(fresh.crowd.size(), 2u + 7u + 5u);
  EXPECT_EQ(spared.crowd, fresh.crowd);
  EXPECT_EQ(spared.objects, fresh.objects);
  EXPECT_EQ(spared.nextDraw, fresh.nextDraw);
}

}  // namespace
}  // namespace cf::test
