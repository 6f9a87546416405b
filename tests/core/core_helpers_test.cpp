/*
 * Tests small core helpers: timers, singletons, the component cache, clock and calendar numbers,
 * currency names, random numbers and rounding. The largest part plays a seeded script twice, once
 * through Timer and once through a plain waiting coroutine, and compares the two logs line by
 * line. Tests that need objects and frames run in a world fixture and move time on with Step or
 * StepSeconds; the others call the helpers directly.
 */
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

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
  // With the scale at 0 game time stands still, so in the first second only the real-time call
  // runs; the next second at scale 1 lets the other one through and shows that the first does not
  // repeat.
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

// The delayed call as it was built before timers had records of their own:
// one coroutine that waits once, then calls. Timer must stay
// indistinguishable from it.
Coroutine OneWaitThen(float delay, bool realtime, std::function<void()> task) {
  // The task is a parameter taken by value, so the coroutine frame holds its own copy while it
  // waits; a reference could be dead by the time it resumes.
  if (realtime)
    co_await WaitRealtime(delay);
  else
    co_await Wait(delay);
  if (task) task();
}

CoroutineHandle ScheduleAsCoroutine(Component* owner, float delay, bool realtime, std::function<void()> task) {
  // The zero delay is handled before the owner is looked at, so a call without an owner still runs
  // when its delay is 0, and the handle returned is empty.
  if (delay == 0.0f) {
    if (task) task();
    return {};
  }
  if (!owner) {
    Log::Warning("Timer: a task without an owner was dropped");
    return {};
  }
  return owner->StartCoroutine(OneWaitThen(delay, realtime, std::move(task)));
}

// A seeded mix of everything a timer meets — game and real time, a changing
// time scale, 0 delays, nested schedules from inside a call, stops by handle
// (also of itself while it runs), owners switched off, back on and
// destroyed, calls that throw, plain coroutines interleaved — played once
// through Timer and once through the coroutine it replaced. Everything
// observable is logged: which call ran in which frame, the handles, what
// the scheduler reports as running, and the log lines.
std::vector<std::string> PlayTimerScript(bool viaTimer, unsigned seed) {
  World w;
  Log::ClearCapture();
  Time::SetTimeScale(1.0f);
  std::mt19937 rng(seed);
  // Choices are drawn from one seeded stream, so the two plays stay comparable only while they
  // draw equally often and in the same order. Draws inside a task count too: a task run out of
  // turn changes what follows.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  std::vector<std::string> out;
  std::vector<Ref<Owner>> owners;
  for (int i = 0; i < 5; ++i) owners.emplace_back(GameObject::Create("o" + std::to_string(i))->AddComponent<Owner>());
  std::vector<CoroutineHandle> handles;
  int serial = 0;
  const float delays[] = {0.0f, 1.0f / 60, 0.05f, 0.1f, 0.25f, 0.45f, 0.5f, 1.0f};
  std::function<CoroutineHandle(Owner*, int)> schedule = [&](Owner* o, int depth) {
    const int label = serial++;
    const float delay = delays[pick(8)];
    const bool realtime = pick(4) == 0;
    const int what = pick(6);
    // Drawn even when the plain coroutine is used, where it has no effect, to keep the random
    // streams of the two plays in step.
    const bool wrapped = pick(2) == 0;  // a lambda of its own rather than the std::function
    std::function<void()> task = [&, label, depth, what] {
      out.push_back("ran " + std::to_string(label) + " @" + std::to_string(Time::frameCount()));
      if (what == 0) throw std::runtime_error("bang " + std::to_string(label));
      // The depth limit stops a chain of 0 delays from nesting without end; tasks at depth 3
      // schedule nothing. The owner may be gone by now, and then get() passes null.
      if (what == 1 && depth < 3) handles.push_back(schedule(owners[std::size_t(pick(5))].get(), depth + 1));
      if (what == 2 && !handles.empty()) w.coroutines().Stop(handles.back());
    };
    CoroutineHandle h;
    try {  // a 0 delay runs the call inside Schedule, throw and all
      if (!viaTimer)
        h = ScheduleAsCoroutine(o, delay, realtime, std::move(task));
      else if (realtime)
        h = wrapped ? Timer::ScheduleRealtime(o, delay, [task] { task(); })
                    : Timer::ScheduleRealtime(o, delay, std::move(task));
      else
        h = wrapped ? Timer::Schedule(o, delay, [task] { task(); }) : Timer::Schedule(o, delay, std::move(task));
    } catch (const std::exception& e) {
      out.push_back(std::string("threw at once: ") + e.what());
    }
    out.push_back("scheduled " + std::to_string(label) + " -> " + std::to_string(h.id));
    return h;
  };
  for (int frame = 0; frame < 240; ++frame) {
    for (int k = pick(4); k > 0; --k) {
      // Of the 20 rolls, 0 to 10 schedule, 11 and 12 stop a handle, 13 and 14 switch an owner on
      // or off, 15 destroys one in a quarter of cases, and 19 does nothing. While handles is
      // empty, 11 and 12 fall through to the switch.
      const int roll = pick(20);
      Owner* o = owners[std::size_t(pick(5))].get();
      if (roll < 11) {
        handles.push_back(schedule(o, 0));
      } else if (roll < 13 && !handles.empty()) {
        w.coroutines().Stop(handles[std::size_t(pick(int(handles.size())))]);
      } else if (roll < 15 && o) {
        o->gameObject()->SetActive(!o->gameObject()->activeSelf());
      } else if (roll == 15 && o && pick(4) == 0) {
        Destroy(o->gameObject());
      } else if (roll == 16) {
        Time::SetTimeScale(float(pick(3)) * 0.5f);
      } else if (roll == 17 && o && o->gameObject()->activeInHierarchy()) {
        // The lambda captures nothing and gets the log and the number as parameters, because
        // parameters are copied into the coroutine frame while captures would die with the lambda
        // object before the first resume.
        o->StartCoroutine([](std::vector<std::string>* log, int id) -> Coroutine {
          co_await NextFrame();
          log->push_back("plain " + std::to_string(id) + " @" + std::to_string(Time::frameCount()));
        }(&out, serial++));
      } else if (roll == 18) {
        handles.push_back(schedule(nullptr, 0));
      }
    }
    std::string alive;
    // Handles are kept after their timers end, so each frame also checks that finished and stopped
    // ones report the same in both plays.
    for (CoroutineHandle h : handles) alive += w.coroutines().IsRunning(h) ? '1' : '0';
    out.push_back("frame " + std::to_string(frame) + " running " + std::to_string(w.coroutines().runningCount()) + " " +
                  alive);
    w.Step(1.0 / 60.0);
  }
  for (const auto& line : Log::Captured()) out.push_back("log " + line.text);
  return out;
}

TEST_F(TimerTest, BehavesExactlyAsTheOneWaitCoroutineItReplaced) {
  world.reset();
  for (unsigned seed : {1u, 2u, 3u, 17u, 99u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<std::string> expected = PlayTimerScript(false, seed);
    const std::vector<std::string> got = PlayTimerScript(true, seed);
    // The 240 frame lines alone would not reach 500, so this rules out two nearly empty logs that
    // agree.
    ASSERT_GT(expected.size(), 500u);
    EXPECT_EQ(got, expected);
  }
}

// The inline store must hold the usual captures without the heap, and a
// large or throwing-move one must still run and be destroyed exactly once.
TEST(TimerTaskTest, InlineAndHeapCallablesRunAndDieOnce) {
  auto counter = std::make_shared<int>(0);
  TimerTask small([c = counter] { ++*c; });
  EXPECT_TRUE(small.storedInline());
  struct Big {
    std::shared_ptr<int> c;
    char pad[96] = {};
    void operator()() const { *c += 10; }
  };
  TimerTask big(Big{counter});
  EXPECT_FALSE(big.storedInline());
  TimerTask moved(std::move(small));
  EXPECT_FALSE(small);
  moved();
  big();
  TimerTask assigned;
  assigned = std::move(big);
  assigned();
  // moved() adds 1, big() and assigned() add 10 each, which makes 21. The count of 3 is counter
  // itself plus the copies held by moved and assigned: the moves left none behind.
  EXPECT_EQ(*counter, 21);
  EXPECT_EQ(counter.use_count(), 3);
  moved.reset();
  assigned = TimerTask{};
  EXPECT_EQ(counter.use_count(), 1);
}

using SingletonTest = test::WorldTest;

TEST_F(SingletonTest, SecondCopyDestroysItselfAndTheFirstStays) {
  auto* first = GameObject::Create("first")->AddComponent<TestManager>();
  GameObject* second = GameObject::Create("second");
  second->AddComponent<TestManager>();
  EXPECT_EQ(TestManager::ins(), first);
  // The Ref is taken before the step because it reads as empty once the object is destroyed, which
  // a raw pointer could not show.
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
  // The two spaces before the quoted name and the one after it belong to the expected text.
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Lỗi null  'AbsentManager' "));
}

TEST_F(SingletonTest, CacheeAnswersForLiveObjectsOnly) {
  GameObject* go = GameObject::Create("o");
  auto* c = go->AddComponent<Owner>();
  EXPECT_EQ(Cachee::Get<Owner>(go), c);
  EXPECT_EQ(Cachee::Get<Owner>(go), c);
  Destroy(go);
  Step();
  // A cache that went by the reused slot alone could still hand out the old Owner; this object has
  // none, so null is the only right answer.
  GameObject* other = GameObject::Create("other");  // may reuse the slot
  EXPECT_EQ(Cachee::Get<Owner>(other), nullptr);
  EXPECT_EQ(&Cachee::GetWFS(0.5f), &Cachee::GetWFS(0.5f));
  EXPECT_NE(&Cachee::GetWFS(0.5f), &Cachee::GetWFS(0.25f));
}

TEST_F(SingletonTest, DayAndHourNumbersChangeAtLocalMidnight) {
  // Starting two seconds before midnight, the first 1.0 s leads to 23:59:59 and the next 1.5 s
  // past 00:00:00, so the day number rises between the two checks.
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
  // Halves are exact in binary: 2.5 goes to 2 where rounding away from zero would give 3, while
  // 2.4999 and 2.5001 show that only an exact half follows the even rule.
  for (Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0}, Case{-1.5, -2}, Case{-2.5, -2},
                 Case{2.4999, 2}, Case{2.5001, 3}, Case{-2.6, -3}, Case{7.0, 7}})
    EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace cf
