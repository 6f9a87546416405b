/*
 * Drives the on-screen currency counters and the flying reward icons and checks what a player
 * would see. A balance change goes through dm(); the counter then follows at once if the reload
 * flag is set, or holds its old value until a count is started. Counter tests mostly record the
 * shown number frame by frame, while icon tests look at positions, active flags and callbacks at
 * chosen moments. Time scale is global, so a test that pauses the game sets it back to 1 itself.
 */
#include "presentation/currency_counter.h"

#include "core/game_events.h"
#include "core/save_fixture.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "presentation/fly_reward.h"

namespace cf {
namespace {

using test::SaveTest;

class CounterTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    Start();
  }
  // The label and the transform are assigned before the Step, so the counter's first frame already
  // has them and shows the saved balance.
  template <class C>
  C* MakeCounter() {
    GameObject* canvas = ui::AddCanvas("counter", 0);
    text = ui::AddText(canvas->transform(), "txt", UiLayout::Fill(), "", 40);
    C* c = canvas->AddComponent<C>();
    c->goldAmountTMP = text;
    c->myTransform = canvas->transform();
    Step();
    return c;
  }
  // The shown values, one per frame, until `seconds` of real time passed.
  std::vector<int> Trace(CurrencyCounter* c, double seconds) {
    // The value before the first Step is not recorded, and the cast drops any part frame: 0.15 s
    // gives 9 samples.
    std::vector<int> v;
    for (int i = 0; i < int(seconds * 60); ++i) {
      Step();
      v.push_back(c->GoldAmount());
    }
    return v;
  }
  // Merges only neighbouring repeats: {200, 200, 210} becomes {200, 210}, but a counter that fell
  // back to 200 would show it a second time.
  static std::vector<int> Distinct(const std::vector<int>& v) {
    std::vector<int> d;
    for (int x : v)
      if (d.empty() || d.back() != x) d.push_back(x);
    return d;
  }
  Text* text = nullptr;
};

TEST_F(CounterTest, StartsAtTheSavedBalanceAndFollowsReloads) {
  Gold* g = MakeCounter<Gold>();
  EXPECT_EQ(g->GoldAmount(), 200);
  EXPECT_EQ(text->text, "200");
  dm().ChangeCurrency(Currency::Gold, 150000, "test", false, true);
  EXPECT_EQ(text->text, "150 <color=white>K</color>");
  // Without the reload the counter waits for its count-up.
  dm().ChangeCurrency(Currency::Gold, 10, "test", false, false);
  EXPECT_EQ(g->GoldAmount(), 150200);
  g->StartDecreaseGold();
  EXPECT_EQ(g->GoldAmount(), 150210);
}

// Half a second holds 25 steps of 0.02 s, and 10 split over 25 is 0 in whole numbers, so the last
// step has to bring the full 10.
TEST_F(CounterTest, GoldSmallerThanItsStepsJumpsAtTheLastStep) {
  Gold* g = MakeCounter<Gold>();
  dm().ChangeCurrency(Currency::Gold, 10, "test", false, false);
  bool done = false;
  g->StartIncreaseGold(0, 0.5f, [&] { done = true; });
  std::vector<int> v = Trace(g, 1.0);
  EXPECT_EQ(Distinct(v), (std::vector<int>{200, 210}));
  // 24 steps of 0.02 s (each at least two frames) show no change before the total.
  auto firstTotal = std::find(v.begin(), v.end(), 210) - v.begin();
  EXPECT_GE(firstTotal, 24 * 2 - 1);
  EXPECT_TRUE(done);
}

TEST_F(CounterTest, GoldCountsInEvenStepsInRealTime) {
  Gold* g = MakeCounter<Gold>();
  dm().ChangeCurrency(Currency::Gold, 100, "test", false, false);
  // With the game's clock stopped, only a count that runs on real time can still move.
  Time::SetTimeScale(0);
  test::Heard<SoundCue> sounds;
  g->StartIncreaseGold(0.1f, 0.1f);  // 5 steps of 20
  std::vector<int> d = Distinct(Trace(g, 0.6));
  Time::SetTimeScale(1);
  EXPECT_EQ(d, (std::vector<int>{200, 220, 240, 260, 280, 300}));
  EXPECT_GE(sounds.count([](const SoundCue& c) { return c.effect == SoundEffect::CollectCoin; }), 1u);
}

TEST_F(CounterTest, BricksCountOneByOneInGameTime) {
  Brick* b = MakeCounter<Brick>();
  EXPECT_EQ(b->GoldAmount(), 0);
  dm().ChangeCurrency(Currency::Brick, 5, "test", false, false);
  bool done = false;
  // Five bricks over 0.5 s at 0.1 s a step is one brick a step. With a first argument of 0 the
  // first step lands before the first sample, so the trace opens at 1, not 0.
  b->StartIncreaseGold(0, 0.5f, [&] { done = true; });
  std::vector<int> v = Trace(b, 0.7);
  EXPECT_EQ(Distinct(v), (std::vector<int>{1, 2, 3, 4, 5}));
  // One step every 0.1 s: six frames apart.
  auto at = [&](int x) { return std::find(v.begin(), v.end(), x) - v.begin(); };
  EXPECT_NEAR(double(at(3) - at(2)), 6.0, 1.0);
  EXPECT_TRUE(done);
  // Game time: nothing moves while the game is paused.
  dm().ChangeCurrency(Currency::Brick, 5, "test", false, false);
  Time::SetTimeScale(0);
  b->StartIncreaseGold(0.1f, 0.5f);
  Trace(b, 1.0);
  EXPECT_EQ(b->GoldAmount(), 5);
  Time::SetTimeScale(1);
  Trace(b, 0.8);
  EXPECT_EQ(b->GoldAmount(), 10);
}

// The second start comes 9 frames in, while the first 0.4 s count still runs. A pulse that took
// the scale of that moment as its resting one would end off 1, and a count that added the 50 twice
// would end at 300.
TEST_F(CounterTest, APulseRunningWhenAnotherStartsLeavesTheRestingScale) {
  Gold* g = MakeCounter<Gold>();
  dm().ChangeCurrency(Currency::Gold, 50, "test", false, false);
  g->StartIncreaseGold(0, 0.4f);
  Trace(g, 0.15);
  g->StartIncreaseGold(0, 0.4f);
  Trace(g, 1.0);
  EXPECT_NEAR(g->transform()->localScale().x, 1.0f, 1e-4f);
  EXPECT_EQ(g->GoldAmount(), 250);
}

class FlyRewardTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Templates::Register("TestIcon", [](Transform* parent) {
      GameObject* go = GameObject::Create("icon", parent);
      go->AddComponent<FlyReward>();
      return go;
    });
    GameObject* go = GameObject::Create("spawner");
    spawner = go->AddComponent<FlyRewardSpawner>();
    spawner->flyRewardTemplate = {"TestIcon"};
    spawner->spawnTime = 0.05f;
    spawner->flyTime = 0.3f;
  }
  FlyRewardSpawner* spawner = nullptr;
};

TEST_F(FlyRewardTest, BurstGoesRoundTheQuadrantsAndFliesToTheTarget) {
  Random::InitState(3);
  int arrived = 0;
  spawner->StartFlyReward(5, {100, 200, 0}, [&] { ++arrived; });
  StepSeconds(0.3);  // all five have appeared, none has left yet
  ASSERT_EQ(spawner->listFRSpawned.size(), 5u);
  // The signs go round from (+, +), and the fifth icon begins the round again.
  const Vec2 signs[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
  for (int i = 0; i < 5; ++i) {
    Vec3 p = spawner->listFRSpawned[std::size_t(i)]->transform()->localPosition();
    EXPECT_GT(p.x * signs[i].x, 0) << i;
    EXPECT_GT(p.y * signs[i].y, 0) << i;
    float r2 = p.x * p.x + p.y * p.y;
    EXPECT_GE(r2, FlyRewardSpawner::kMinRadiusSquared);
    EXPECT_LT(r2, 40.0f * 40.0f);
  }
  StepSeconds(1.0);
  EXPECT_EQ(arrived, 1);  // the last icon's arrival only
  for (auto& fr : spawner->listFRSpawned) EXPECT_FALSE(fr->gameObject()->activeSelf());
  // A second, smaller burst reuses the icons.
  spawner->StartFlyReward(3, {0, 0, 0});
  StepSeconds(1.0);
  // Still 5 rather than 8: the three icons came from the hidden ones.
  EXPECT_EQ(spawner->listFRSpawned.size(), 5u);
}

// Eight icons are asked for and none can be built, yet the callback must still come, or a caller
// waiting for it would hang.
TEST_F(FlyRewardTest, ABrokenTemplateStillRunsTheCallersFlow) {
  spawner->flyRewardTemplate = {"NoSuchIcon"};
  bool done = false;
  spawner->StartFlyReward(8, {0, 0, 0}, [&] { done = true; });
  Step();
  EXPECT_TRUE(done);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "NoSuchIcon"));
}

}  // namespace
}  // namespace cf
