/*
 * Takes two effects from a queue that starts with one and checks their placing, playing,
 * switch-off after their time and the order in which they queue again.
 */
#include "presentation/pool_collection.h"

#include "test_support.h"

namespace cf {
namespace {

using PoolCollectionTest = test::WorldTest;

TEST_F(PoolCollectionTest, ParticlePlayersReturnByThemselvesAndTheQueueGrowsWhenDry) {
  Templates::Register("TestFxPlay", [](Transform* parent) {
    GameObject* go = GameObject::Create("TestFxPlay", parent);
    auto* fx = go->AddComponent<FxPlay>();
    GameObject* burst = GameObject::Create("Burst", go->transform());
    auto* e = burst->AddComponent<ParticleEmitter>();
    // Left off so that isPlaying below proves GetPool started it.
    e->playOnAwake = false;
    fx->ps.push_back(e);
    fx->isReturnPool = true;
    fx->timeReturn = 0.5f;
    return go;
  });
  PoolCollection* pc;
  {
    // The fields are filled before the scope ends and the pool wakes.
    BuildScope scope(*world);
    pc = GameObject::Create("PoolCollection")->AddComponent<PoolCollection>();
    pc->amountStart = 1;
    pc->template_ = {"TestFxPlay"};
  }
  Step();
  EXPECT_EQ(pc->qFx.size(), 1u);
  FxPlay* a = pc->GetPool({1, 0, 0});
  FxPlay* b = pc->GetPool({2, 0, 0});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->ps[0]->isPlaying());
  EXPECT_TRUE(ApproxEqual(b->transform()->position(), {2, 0, 0}));
  StepSeconds(0.6);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(pc->qFx.size(), 2u);
  // The copy lent first went back first, so it heads the queue.
  EXPECT_EQ(pc->GetPool({0, 0, 0}), a);
}

}  // namespace
}  // namespace cf
