#include <gtest/gtest.h>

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

TEST_F(PoolTest, UnknownTagLogsAndYieldsNothing) {
  ObjectPooler* pooler = MakePooler({{"Merge", {"TestFx"}, 1}});
  EXPECT_EQ(pooler->SpawnFromPool("Unknown", {}, {}, 0), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Unknownnot excist !"));
  // A copy destroyed while idle is not handed out as if alive.
  Destroy(pooler->dictionaryPool["Merge"].front().get());
  Step();
  EXPECT_EQ(pooler->SpawnFromPool("Merge", {}, {}, 0), nullptr);
}

TEST_F(PoolTest, PoolTableNamesBadEntries) {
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
  EXPECT_TRUE(vfx->poolDictionary[4].empty());
  StepSeconds(2.05);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(vfx->SpawnFromPool(4), go);
}

}  // namespace
}  // namespace cf
