#include "core/cachee.h"
#include "core/constant.h"
#include "core/day_time.h"
#include "core/singleton.h"
#include "core/timer.h"
#include "platform/random.h"
#include "test_support.h"

namespace cf {

class TestManager : public Singleton<TestManager> {};
class AbsentManager : public Singleton<AbsentManager> {};

namespace {

class Owner : public Component {};

using TimerTest = test::WorldTest;

TEST_F(TimerTest, ZeroDelayRunsAtOnce) {
  auto* o = GameObject::Create("o")->AddComponent<Owner>();
  int runs = 0;
  Timer::Schedule(o, 0.0f, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

TEST_F(TimerTest, RunsOnceAfterTheDelayInGameOrRealTime) {
  auto* o = GameObject::Create("o")->AddComponent<Owner>();
  int game = 0, real = 0;
  Time::SetTimeScale(0.0f);
  Timer::Schedule(o, 0.5f, [&] { ++game; });
  Timer::ScheduleRealtime(o, 0.5f, [&] { ++real; });
  StepSeconds(1.0);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  Time::SetTimeScale(1.0f);
  StepSeconds(1.0);
  EXPECT_EQ(game, 1);
  EXPECT_EQ(real, 1);
}

TEST_F(TimerTest, DroppedWhenTheOwnerIsGone) {
  auto* o = GameObject::Create("o")->AddComponent<Owner>();
  int runs = 0;
  Timer::Schedule(o, 0.2f, [&] { ++runs; });
  Destroy(o->gameObject());
  StepSeconds(0.5);
  EXPECT_EQ(runs, 0);
  Timer::Schedule(nullptr, 0.2f, [&] { ++runs; });
  StepSeconds(0.5);
  EXPECT_EQ(runs, 0);
}

using SingletonTest = test::WorldTest;

TEST_F(SingletonTest, SecondCopyDestroysItselfAndTheFirstStays) {
  auto* first = GameObject::Create("first")->AddComponent<TestManager>();
  GameObject* second = GameObject::Create("second");
  second->AddComponent<TestManager>();
  EXPECT_EQ(TestManager::ins(), first);
  Ref<GameObject> secondRef(second);
  Step();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(TestManager::ins(), first);
  // Once the first is destroyed (with its scene), a new one may register.
  Destroy(first->gameObject());
  Step();
  auto* third = GameObject::Create("third")->AddComponent<TestManager>();
  EXPECT_EQ(TestManager::ins(), third);
}

TEST_F(SingletonTest, MissingInstanceLogsTheExactText) {
  EXPECT_EQ(AbsentManager::ins(), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Lỗi null  'AbsentManager' "));
}

TEST_F(SingletonTest, CacheeAnswersForLiveObjectsOnly) {
  GameObject* go = GameObject::Create("o");
  auto* c = go->AddComponent<Owner>();
  EXPECT_EQ(Cachee::Get<Owner>(go), c);
  EXPECT_EQ(Cachee::Get<Owner>(go), c);
  Destroy(go);
  Step();
  GameObject* other = GameObject::Create("other");  // may reuse the slot
  EXPECT_EQ(Cachee::Get<Owner>(other), nullptr);
  EXPECT_EQ(&Cachee::GetWFS(0.5f), &Cachee::GetWFS(0.5f));
  EXPECT_NE(&Cachee::GetWFS(0.5f), &Cachee::GetWFS(0.25f));
}

TEST_F(SingletonTest, DayAndHourNumbersChangeAtLocalMidnight) {
  Clock::Inject(*LocalDateTime::ParseIso("2026-12-23T23:59:58"));
  int day = DayNumber();
  EXPECT_EQ(day, 20810);  // days from 1970-01-01 to 2026-12-23
  EXPECT_EQ(HourNumber(), day * 24 + 23);
  StepSeconds(1.0);
  EXPECT_EQ(DayNumber(), day);
  StepSeconds(1.5);  // the injected clock advances with real frame time
  EXPECT_EQ(DayNumber(), day + 1);
  EXPECT_EQ(Clock::Now().ToIso().substr(0, 10), "2026-12-24");
  EXPECT_EQ(DayNumberOf(-1), -1);  // before 1970 floors, not truncates toward zero
}

TEST(LocalDateTimeTest, ParsesOnlyRealDates) {
  EXPECT_TRUE(LocalDateTime::ParseIso("2026-12-23T10:00:00"));
  EXPECT_TRUE(LocalDateTime::ParseIso("2024-02-29T00:00"));
  for (const char* bad : {"2026-13-01T00:00:00", "2025-02-29T00:00:00", "2026-12-23", "yesterday",
                          "2026-12-23T10:00:00Z", "2026-12-23T24:00:00"})
    EXPECT_FALSE(LocalDateTime::ParseIso(bad)) << bad;
  auto t = *LocalDateTime::ParseIso("2026-12-23T10:20:30");
  EXPECT_EQ(LocalDateTime::FromLocalEpochSeconds(t.ToLocalEpochSeconds()), t);
}

TEST(CurrencyNameTest, TheMemberNameOrTheNumber) {
  struct Case {
    Currency c;
    const char* name;
  } cases[] = {{Currency::None, "None"}, {Currency::Gold, "Gold"}, {Currency::Brick, "Brick"}, {Currency(7), "7"}};
  for (const Case& c : cases) EXPECT_EQ(CurrencyName(c.c), c.name);
}

TEST(RandomTest, IntegerRangeIsHalfOpenAndDegenerateGivesA) {
  Random::InitState(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 6);
    sawLow |= v == 3;
    sawHigh |= v == 5;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(9, 2), 9);
}

TEST(RandomTest, FloatRangeIsClosedAndSeedsRepeat) {
  Random::InitState(42);
  std::vector<float> a;
  for (int i = 0; i < 1000; ++i) {
    float v = Random::Range(-1.0f, 2.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 2.0f);
    a.push_back(v);
  }
  Random::InitState(42);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random::Range(-1.0f, 2.0f), a[std::size_t(i)]);
  EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
}

TEST(RandomTest, RoundingHalvesGoToTheEvenNeighbour) {
  struct Case {
    double in;
    int out;
  };
  for (Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0}, Case{-1.5, -2}, Case{-2.5, -2},
                 Case{2.4999, 2}, Case{2.5001, 3}, Case{-2.6, -3}, Case{7.0, 7}})
    EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace cf
