/*
 * Exercises the pools that lend out effect objects: the tagged pooler and its table, the pools
 * looked up by number, the plain object pool and the components that retire an effect after a
 * time. A typical test registers small templates, builds a pool inside a build scope, steps the
 * world and then checks which pointers come back and how many copies lie idle. The longest part
 * concerns spares, copies built ahead of need and kept asleep: the same play runs with and without
 * them from the same random seed, and the two must not differ in what is recorded.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "combat/soldier_templates.h"
#include "core/content_report.h"
#include "platform/random.h"
#include "platform/ui_canvas.h"
#include "presentation/auto_enqueue_vfx.h"
#include "presentation/destroy_obj.h"
#include "presentation/fx_on_spawn.h"
#include "presentation/object_pool.h"
#include "presentation/object_pooler.h"
#include "presentation/typed_pools.h"
#include "test_support.h"

namespace cf {
namespace {

class PoolTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    Templates::Register("TestFx", [](Transform* parent) {
      GameObject* go = GameObject::Create("TestFx", parent);
      go->AddComponent<FxOnSpawn>();
      return go;
    });
    Templates::Register("TestPlain", [](Transform* parent) { return GameObject::Create("TestPlain", parent); });
  }
  ObjectPooler* MakePooler(std::vector<Pool> pools) {
    // The component is added and its pools are filled inside one scope, since it builds its idle
    // copies as the scope ends: callers read idleCount right after this, with no Step.
    BuildScope scope(*world);
    auto* p = GameObject::Create("ObjectPooler")->AddComponent<ObjectPooler>();
    p->pools = std::move(pools);
    return p;
  }
};

TEST_F(PoolTest, EffectsSpawnedWithZeroTimeNeverComeBackSoThePoolGrows) {
  ObjectPooler* pooler = MakePooler({{"DieOnRoad", {"TestFx"}, 2}});
  EXPECT_EQ(pooler->idleCount("DieOnRoad"), 2u);
  std::vector<GameObject*> got;
  // Two copies are idle, so the third spawn has to build one. The last argument, 0, means no
  // return is set, and all three are still out after 2 s.
  for (int i = 0; i < 3; ++i) got.push_back(pooler->SpawnFromPool("DieOnRoad", {1, 2, 3}, {0, 90, 0}, 0));
  ASSERT_TRUE(got[0] && got[1] && got[2]);
  EXPECT_NE(got[0], got[2]);
  EXPECT_NE(got[1], got[2]);
  StepSeconds(2);
  for (GameObject* g : got) EXPECT_TRUE(g->activeSelf());
  EXPECT_EQ(pooler->idleCount("DieOnRoad"), 0u);
  EXPECT_TRUE(ApproxEqual(got[2]->transform()->position(), {1, 2, 3}));
}

TEST_F(PoolTest, ATimedSpawnReturnsAfterItsTimeAndIsReused) {
  ObjectPooler* pooler = MakePooler({{"Range_Lv1", {"TestFx"}, 1}});
  GameObject* shot = pooler->SpawnFromPool("Range_Lv1", {}, {}, 0.4f);
  ASSERT_TRUE(shot);
  StepSeconds(0.3);
  EXPECT_TRUE(shot->activeSelf());
  EXPECT_EQ(pooler->idleCount("Range_Lv1"), 0u);
  StepSeconds(0.15);
  EXPECT_FALSE(shot->activeSelf());
  EXPECT_EQ(pooler->idleCount("Range_Lv1"), 1u);
  EXPECT_EQ(pooler->SpawnFromPool("Range_Lv1", {}, {}, 0.4f), shot);
}

// Writes every lifecycle call, where it happened and a random draw taken
// on waking, so a copy woken at another moment or place reads differently.
struct LifeLog : Component {
  // Shared by all copies, so the order of calls between objects is kept too. It outlives a World
  // and has to be cleared before each play.
  static inline std::string text;
  void Note(const char* what) {
    Vec3 p = transform()->position();
    text += gameObject()->name + ":" + what + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  }
  void Awake() override {
    Note("awake");
    text += std::to_string(Random::Range(0, 1000)) + " ";
  }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void Start() override { Note("start"); }
};

class PoolSparesTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    LifeLog::text.clear();
    Templates::Register("TestShot", [](Transform* parent) {
      GameObject* go = GameObject::Create("TestShot", parent);
      go->AddComponent<FxOnSpawn>();
      go->AddComponent<LifeLog>();
      // A child with its own log shows whether the whole tree wakes, not just its root, and at
      // which place.
      GameObject* bolt = GameObject::Create("Bolt", go->transform());
      bolt->transform()->SetLocalPosition({0, 0.5f, 0});
      bolt->AddComponent<LifeLog>();
      return go;
    });
    // Fits a part onto an object outside the tree it returns.
    Templates::Register("TestReachOut", [](Transform* parent) {
      GameObject* go = GameObject::Create("TestReachOut", parent);
      GameObject::Create("Stray");
      return go;
    });
  }
  void TearDown() override {
    Templates::Unregister("TestShot");
    Templates::Unregister("TestReachOut");
    PoolTest::TearDown();
  }
  static bool UnderSpares(const GameObject& o) {
    for (Transform* t = o.transform(); t; t = t->parent())
      if (t->gameObject()->name == "PoolSpares") return true;
    return false;
  }
};

TEST_F(PoolSparesTest, AShotServedFromASpareIsTheOneBuiltFresh) {
  // The same play twice, once with the need announced: two idle copies,
  // then a volley of five with an object made between staging and volley,
  // then a second volley once the first came back. Everything the game can
  // read must match, and the spared play must really have used spares.
  struct Play {
    std::vector<std::string> objects;
    std::string log;
    int nextDraw = 0;
    std::size_t sparesLeft = 0;
  };
  auto play = [&](bool announce) {
    // The old world is destroyed first; assigning a new one directly would build it while the old
    // one still lives. The log is cleared after that, so notes written during the teardown do not
    // reach this play.
    world.reset();
    world = std::make_unique<World>();
    LifeLog::text.clear();
    Random::InitState(11);
    ObjectPooler* pooler = MakePooler({{"Shot", {"TestShot"}, 2}});
    Step();
    if (announce) pooler->Expect("Shot", 6);
    Step(4);
    // Six expected less the two idle copies leaves four to stage.
    EXPECT_EQ(pooler->spareCount("Shot"), announce ? 4u : 0u);
    // Made after the spares but before the volley, it exposes a spare that kept its earlier place
    // in the object list.
    GameObject::Create("Between");
    for (int i = 0; i < 5; ++i) pooler->SpawnFromPool("Shot", {float(i), 1, 0}, {0, 90, 0}, 0.25f);
    Step();
    // The first five return after 0.25 s, so the second volley reuses idle copies and leaves the
    // spares alone.
    StepSeconds(0.4);
    for (int i = 0; i < 2; ++i) pooler->SpawnFromPool("Shot", {0, float(i), 7}, {}, 0.25f);
    Step(2);
    Play out;
    uint64_t lastSerial = 0;
    for (const auto& o : world->objects()) {
      // Waiting spares are the one allowed difference between the plays, so they and their holder
      // stay out of the comparison.
      if (!o || UnderSpares(*o) || o->name == "PoolSpares") continue;
      // Serials must rise strictly: a spare put to use takes a new place, as if it had been
      // created at the spawn.
      EXPECT_GT(o->serial(), lastSerial) << o->name << ": the list is in creation order";
      lastSerial = o->serial();
      Vec3 p = o->transform()->position();
      std::string line = o->name + " " + std::to_string(o->activeSelf()) + " " + std::to_string(p.x) + "," +
                         std::to_string(p.y) + "," + std::to_string(p.z) +
                         (o->transform()->parent() ? " in " + o->transform()->parent()->gameObject()->name : "");
      // The three flags record how far each component has come in its life; typeid on the
      // dereferenced pointer gives the real class.
      for (const auto& c : o->components())
        line += std::string(" ") + typeid(*c).name() + std::to_string(c->awoken()) + std::to_string(c->live()) +
                std::to_string(c->started());
      out.objects.push_back(line);
    }
    out.log = LifeLog::text;
    // One more draw tells whether both plays have moved the random sequence on by the same amount.
    out.nextDraw = Random::Range(0, 1 << 30);
    out.sparesLeft = pooler->spareCount("Shot");
    return out;
  };
  Play fresh = play(false);
  Play spared = play(true);
  EXPECT_EQ(spared.sparesLeft, 1u);  // three of the volley came from spares
  EXPECT_EQ(spared.objects, fresh.objects);
  EXPECT_EQ(spared.log, fresh.log);
  EXPECT_EQ(spared.nextDraw, fresh.nextDraw);
}

TEST_F(PoolSparesTest, SparesAreStagedAsleepInQuietFramesOnly) {
  ObjectPooler* pooler = MakePooler({{"Shot", {"TestShot"}, 1}});
  Step();
  const std::size_t perFrame = ObjectPooler::kSparesPerFrame;
  // Chosen so that two full frames cannot meet the need: one idle copy plus 2 * perFrame spares is
  // still three short, which leaves some staging to watch after the burst.
  const std::size_t want = 2 * perFrame + 4;
  pooler->Expect("Shot", int(want));
  Step();  // the frame after a raised need is the busy one's
  EXPECT_EQ(pooler->spareCount("Shot"), 0u);
  Step();
  EXPECT_EQ(pooler->spareCount("Shot"), perFrame);
  // Nothing of a spare wakes while it waits.
  for (const auto& o : world->objects()) {
    if (!o || !UnderSpares(*o)) continue;
    for (const auto& c : o->components()) {
      // The Transform may be awake already; the other components have to wait.
      EXPECT_FALSE(c->awoken() && c.get() != o->transform()) << o->name;
    }
  }
  int wakes = 0;
  for (std::size_t at = LifeLog::text.find(":awake"); at != std::string::npos;
       at = LifeLog::text.find(":awake", at + 1))
    ++wakes;
  EXPECT_EQ(wakes, 2) << "only the idle copy and its bolt woke: " << LifeLog::text;

  // A burst that empties the queue: that frame and the next stage none.
  struct Burst : Component {
    ObjectPooler* pool = nullptr;
    int shots = 0;
    // Fires from Update so that the shots fall inside a frame, and runs shots down to 0 so that
    // later frames fire none.
    void Update() override {
      for (; shots > 0; --shots) pool->SpawnFromPool("Shot", {}, {}, 0);
    }
  };
  auto* burst = GameObject::Create("Burst")->AddComponent<Burst>();
  burst->pool = pooler;
  burst->shots = 3;
  Step();
  const std::size_t afterBurst = pooler->spareCount("Shot");
  // The first perFrame spares and another perFrame from this frame, less two; the remaining shot
  // took the idle copy.
  EXPECT_EQ(afterBurst, 2 * perFrame - 2);  // this frame staged before the burst took two
  Step();
  EXPECT_EQ(pooler->spareCount("Shot"), afterBurst);
  Step(3);
  // The idle copy and the two spares the burst took count toward the need, out or not.
  EXPECT_EQ(pooler->spareCount("Shot"), want - 3);

  // A lowered need stages no more; an unknown tag is no need at all.
  pooler->Expect("Shot", 0);
  pooler->Expect("NoSuchTag", 50);
  Step(3);
  EXPECT_EQ(pooler->spareCount("Shot"), want - 3);
  EXPECT_EQ(pooler->spareCount("NoSuchTag"), 0u);
}

TEST_F(PoolSparesTest, ABuilderReachingOutsideItsTreeGetsNoSpares) {
  // Size 0 matters: an idle copy would run the builder at once and leave a Stray of its own,
  // spoiling the count below.
  ObjectPooler* pooler = MakePooler({{"Odd", {"TestReachOut"}, 0}});
  pooler->Expect("Odd", 5);
  Step(4);
  EXPECT_EQ(pooler->spareCount("Odd"), 0u);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "TestReachOut"));
  int strays = 0;
  for (const auto& o : world->objects()) strays += o && o->name == "Stray";
  EXPECT_EQ(strays, 0) << "the half-built spare is taken down whole";
  Step(4);
  EXPECT_EQ(pooler->spareCount("Odd"), 0u) << "and it does not try again";
  // This spawn runs the builder for real, so it has to come after the strays were counted.
  GameObject* got = pooler->SpawnFromPool("Odd", {2, 0, 0}, {}, 0);
  ASSERT_TRUE(got);  // still built fresh when asked
  EXPECT_TRUE(got->activeInHierarchy());
}

TEST_F(PoolSparesTest, ShippedPoolTemplatesStageWholeWithoutARandomDraw) {
  // Staging runs a builder at another moment than a fresh copy: one that
  // drew a random number would move every later draw of the game.
  RegisterBattleEffectTemplates();
  ContentReport report;
  const std::vector<Pool> shipped = LoadPoolTable(ContentPath("pools.json"), report);
  ASSERT_TRUE(report.ok()) << report.errors.front();
  ASSERT_FALSE(shipped.empty());
  auto play = [&](bool announce) {
    world.reset();
    world = std::make_unique<World>();
    Random::InitState(5);
    ObjectPooler* pooler = MakePooler(shipped);
    Step();
    // One more than the size asks for exactly one spare of each, as the first size copies are
    // already idle.
    if (announce)
      for (const Pool& p : shipped) pooler->Expect(p.tag, p.size + 1);
    // Two frames plus one for each entry give the pools time to stage, and both plays step the
    // same number, so frames alone cannot make their draws differ.
    Step(2 + int(shipped.size()));
    if (announce) {
      for (const Pool& p : shipped) {
        EXPECT_EQ(pooler->spareCount(p.tag), 1u) << p.tag << " (" << p.template_.name << ") was not staged whole";
      }
    }
    return Random::Range(0, 1 << 30);
  };
  const int plain = play(false);
  EXPECT_EQ(play(true), plain);
}

TEST_F(PoolTest, UnknownTagLogsAndYieldsNothing) {
  ObjectPooler* pooler = MakePooler({{"Merge", {"TestFx"}, 1}});
  EXPECT_EQ(pooler->SpawnFromPool("Unknown", {}, {}, 0), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Unknownnot excist !"));
  // A copy destroyed while idle is not handed out as if alive.
  Destroy(pooler->dictionaryPool["Merge"].front().get());
  // The Step lets the destruction take effect. The queue is then not empty but its front is gone,
  // and the spawn yields null rather than building a copy.
  Step();
  EXPECT_EQ(pooler->SpawnFromPool("Merge", {}, {}, 0), nullptr);
}

TEST_F(PoolTest, PoolTableNamesBadEntries) {
  // Entry 0 is good; the others each break one rule: a repeated tag, no template, a size below 0
  // and one above 1000. Each gives one error naming its index, in table order, and is dropped
  // without stopping the parse.
  nlohmann::json doc = {{"pools",
                         {{{"tag", "Merge"}, {"template", "Fx_Merge"}, {"size", 2}},
                          {{"tag", "Merge"}, {"template", "Fx_Merge"}, {"size", 1}},
                          {{"tag", "Hit_1"}, {"size", 1}},
                          {{"tag", "Hit_2"}, {"template", "Fx_Hit"}, {"size", -1}},
                          {{"tag", "Hit_3"}, {"template", "Fx_Hit"}, {"size", 100000000}}}}};
  ContentReport r{"content/pools.json", {}};
  auto pools = ParsePoolTable(doc, r);
  ASSERT_EQ(pools.size(), 1u);
  ASSERT_EQ(r.errors.size(), 4u);
  EXPECT_NE(r.errors[0].find("pools[1].tag: repeats the tag of pools[0]"), std::string::npos);
  EXPECT_NE(r.errors[1].find("pools[2].template"), std::string::npos);
  EXPECT_NE(r.errors[2].find("pools[3].size: must be 0 to 1000"), std::string::npos);
  EXPECT_NE(r.errors[3].find("pools[4].size: must be 0 to 1000"), std::string::npos);
  ContentReport shipped;
  auto real = LoadPoolTable(ContentPath("pools.json"), shipped);
  EXPECT_TRUE(shipped.ok());
  for (const char* tag : {"Merge", "Hit_1", "Hit_2", "Hit_3", "Range_Lv1", "Range_Lv10", "DieOnRoad"})
    EXPECT_TRUE(std::any_of(real.begin(), real.end(), [&](const Pool& p) { return p.tag == tag; })) << tag;
}

TEST_F(PoolTest, TypedPoolGrowsFromTheLastMatchingEntryAndTakesAllBack) {
  VFXgold_ObjectPooling* gold;
  {
    BuildScope scope(*world);
    gold = GameObject::Create("gold")->AddComponent<VFXgold_ObjectPooling>();
    // Both entries share key 0. The first supplies the one ready copy, while preb ends up as the
    // last, so the second and third spawns are built from TestPlain.
    gold->pools = {{0, {"TestFx"}, 1}, {0, {"TestPlain"}, 0}};
  }
  Step();  // builds on start
  EXPECT_EQ(VFXgold_ObjectPooling::ins(), gold);
  std::vector<Transform*> out;
  for (int i = 0; i < 3; ++i) out.push_back(gold->SpawnFromPool(0));
  EXPECT_EQ(gold->preb.name, "TestPlain");
  EXPECT_EQ(out[0]->gameObject()->name, "TestFx");
  EXPECT_EQ(gold->notInQueue.size(), 3u);
  gold->EnQueueObj(0, out[1]);
  EXPECT_EQ(gold->notInQueue.size(), 2u);
  gold->EnQueueAll();
  EXPECT_TRUE(gold->notInQueue.empty());
  EXPECT_EQ(gold->poolDictionary[0].size(), 3u);
  for (Transform* t : out) EXPECT_FALSE(t->gameObject()->activeSelf());
  // A key with no entry is the caller's error: logged, nothing handed out.
  EXPECT_EQ(gold->SpawnFromPool(7), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "no pool entry for key 7"));
}

TEST(ObjectPoolT, ReuseCountsAndTheDoubleRelease) {
  // A plain TEST has no fixture to reset the log, and the capture must start empty for the count
  // of exactly one message below.
  Log::SetEcho(false);
  Log::ClearCapture();
  int gets = 0, releases = 0;
  ObjectPool<int> pool([&](int*) { ++gets; }, [&](int*) { ++releases; });
  int* a = pool.Get();
  int* b = pool.Get();
  EXPECT_EQ(pool.countAll(), 2);
  EXPECT_EQ(pool.countActive(), 2);
  pool.Release(a);
  EXPECT_EQ(pool.Get(), a);
  pool.Release(b);
  // The second release is logged but still queued, and it still runs its callback: the two
  // inactive entries are then the same pointer, which the next two Gets both return, with countAll
  // staying 2.
  pool.Release(b);
  EXPECT_EQ(Log::Count("Internal error. Trying to destroy object that is already released to pool."), 1u);
  EXPECT_EQ(pool.countInactive(), 2);
  EXPECT_EQ(pool.Get(), b);
  EXPECT_EQ(pool.Get(), b);
  EXPECT_EQ(pool.countAll(), 2);
  EXPECT_EQ(gets, 5);
  EXPECT_EQ(releases, 3);
}

TEST_F(PoolTest, TimedRetirementFadesDisablesOrDestroys) {
  GameObject* fade = GameObject::Create("fade");
  // Switched off while its fields are set, because the fade begins on activation; the 0.3 shows
  // that it first puts alpha to 1.
  fade->SetActive(false);
  auto* group = fade->AddComponent<CanvasGroup>();
  auto* f = fade->AddComponent<DestroyObj>();
  f->isFadeOut = true;
  f->canvasGroup = group;
  f->twn_Fade = FadeAnimation{0.1f, 0.4f, 0.0f};
  group->alpha = 0.3f;
  fade->SetActive(true);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  StepSeconds(0.6);
  EXPECT_NEAR(group->alpha, 0.0f, 1e-4f);
  EXPECT_TRUE(fade->activeSelf());  // a fade neither hides nor destroys

  struct Case {
    bool isDisable;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    GameObject* go = GameObject::Create("timed");
    go->SetActive(false);
    auto* d = go->AddComponent<DestroyObj>();
    d->lifeTime = 0.5f;
    d->isDisable = c.isDisable;
    // The raw pointer dangles once the object is destroyed, so ref, which turns null then, is
    // asked first.
    Ref<GameObject> ref(go);
    go->SetActive(true);
    StepSeconds(0.4);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(go->activeSelf());
    StepSeconds(0.2);
    if (c.isDisable) {
      ASSERT_TRUE(ref);
      EXPECT_FALSE(go->activeSelf());
    } else {
      EXPECT_FALSE(ref);
    }
  }
}

TEST_F(PoolTest, AutoEnqueueHandsTheEffectBackUnderItsKey) {
  Templates::Register("TestAuto", [](Transform* parent) {
    GameObject* go = GameObject::Create("TestAuto", parent);
    // The id has to equal the pool key below, as it names the queue the effect goes back to.
    go->AddComponent<AutoEnqueue_VFX>()->id = 4;
    return go;
  });
  VFX_ObjectPooling* vfx;
  {
    BuildScope scope(*world);
    vfx = GameObject::Create("vfx")->AddComponent<VFX_ObjectPooling>();
    vfx->pools = {{4, {"TestAuto"}, 1}};
  }
  Step();
  GameObject* go = vfx->SpawnFromPool(4);
  ASSERT_TRUE(go);
  // The one copy is out, so getting the same pointer at the end proves that it came back under key
  // 4 and that no new one was built.
  EXPECT_TRUE(vfx->poolDictionary[4].empty());
  StepSeconds(2.05);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(vfx->SpawnFromPool(4), go);
}

}  // namespace
}  // namespace cf
