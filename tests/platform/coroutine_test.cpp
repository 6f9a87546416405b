#include "platform/coroutine.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "test_support.h"

namespace cf {
namespace {

class Host : public Component {};

Coroutine WaitThenMark(bool realtime, float s, double* doneAt, bool* done) {
  if (realtime)
    co_await WaitRealtime(s);
  else
    co_await Wait(s);
  *done = true;
  *doneAt = Time::unscaledTime();
}

class CoroutineTest : public test::WorldTest {
 protected:
  Host* host() {
    if (!host_) host_ = GameObject::Create("host")->AddComponent<Host>();
    return host_;
  }
  Host* host_ = nullptr;
};

struct WaitCase {
  float timeScale;
  bool realtime;
  bool expectDone;  // after 1.1 s of real time, for a 1 s wait
};

class CoroutineWaitTest : public CoroutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(CoroutineWaitTest, GameAndRealTimeWaits) {
  const WaitCase& c = GetParam();
  Time::SetTimeScale(c.timeScale);
  bool done = false;
  double at = 0;
  host()->StartCoroutine(WaitThenMark(c.realtime, 1.0f, &at, &done));
  StepSeconds(1.1);
  EXPECT_EQ(done, c.expectDone);
  if (done && c.realtime) {
    EXPECT_NEAR(at, 1.0, 1.0 / 60 + 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, CoroutineWaitTest,
                         ::testing::Values(WaitCase{1.0f, false, true}, WaitCase{0.3f, false, false},
                                           WaitCase{0.0f, false, false}, WaitCase{1.0f, true, true},
                                           WaitCase{0.3f, true, true}, WaitCase{0.0f, true, true}));

TEST_F(CoroutineTest, ScaledGameWaitEndsWhenGameTimeArrives) {
  Time::SetTimeScale(0.3f);
  bool done = false;
  double at = 0;
  host()->StartCoroutine(WaitThenMark(false, 0.3f, &at, &done));
  StepSeconds(0.98);
  EXPECT_FALSE(done);
  StepSeconds(0.05);
  EXPECT_TRUE(done);
}

TEST_F(CoroutineTest, ExactWaitResumesOnItsFrame) {
  // 0.5 s at 60 frames per second is frame 30, not 31.
  bool done = false;
  double at = 0;
  host()->StartCoroutine(WaitThenMark(false, 0.5f, &at, &done));
  Step(29);
  EXPECT_FALSE(done);
  Step(1);
  EXPECT_TRUE(done);
}

Coroutine Child(int* log) {
  *log = *log * 10 + 1;
  co_await Wait(0.1f);
  *log = *log * 10 + 2;
}
Coroutine Parent(int* log) {
  co_await Child(log);
  *log = *log * 10 + 3;
  co_await WaitUntil([log] { return *log > 0; });
  *log = *log * 10 + 4;
}

TEST_F(CoroutineTest, AwaitingAChildContinuesWhenItEnds) {
  int log = 0;
  host()->StartCoroutine(Parent(&log));
  EXPECT_EQ(log, 1);
  StepSeconds(0.2);
  EXPECT_EQ(log, 1234);
  EXPECT_EQ(world->coroutines().runningCount(), 0u);
}

TEST_F(CoroutineTest, StopHandleEndsItAndOwnerDestructionDropsIt) {
  int log = 0;
  CoroutineHandle h = host()->StartCoroutine(Parent(&log));
  EXPECT_TRUE(world->coroutines().IsRunning(h));
  host()->StopCoroutine(h);
  StepSeconds(0.3);
  EXPECT_EQ(log, 1);
  int log2 = 0;
  host()->StartCoroutine(Parent(&log2));
  Destroy(host()->gameObject());
  Step();
  StepSeconds(0.3);
  EXPECT_EQ(log2, 1);
  EXPECT_EQ(world->coroutines().runningCount(), 0u);
}

Coroutine Throws() {
  co_await NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(CoroutineTest, ExceptionIsLoggedAndEndsOnlyThatCoroutine) {
  int log = 0;
  host()->StartCoroutine(Throws());
  host()->StartCoroutine(Parent(&log));
  StepSeconds(0.3);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(log, 1234);
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectStartsNothing) {
  host()->gameObject()->SetActive(false);
  int log = 0;
  CoroutineHandle h = host()->StartCoroutine(Parent(&log));
  EXPECT_FALSE(h);
  EXPECT_EQ(log, 0);
  EXPECT_TRUE(Log::Contains(LogLevel::Warning, "inactive"));
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

Coroutine EndsAtOnce(bool* ran) {
  *ran = true;
  co_return;
}

TEST_F(CoroutineTest, OneThatEndsBeforeAnyWaitIsDoneAtOnce) {
  bool ran = false;
  CoroutineHandle h = host()->StartCoroutine(EndsAtOnce(&ran));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(h);
  EXPECT_FALSE(world->coroutines().IsRunning(h));
  host()->StopCoroutine(h);  // a stale handle is harmless
  Step();
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

Coroutine WaitsThenCounts(float s, int* n) {
  co_await Wait(s);
  ++*n;
}

// Deactivation asks the scheduler per node whether that object owns
// anything; the answer must follow coroutines that ended, were stopped, or
// belong to a child, so a tree going inactive still stops exactly its own.
TEST_F(CoroutineTest, DeactivatingATreeStopsWhatItsNodesStillRun) {
  GameObject* root = GameObject::Create("root");
  auto* a = root->AddComponent<Host>();
  auto* b = GameObject::Create("child", root->transform())->AddComponent<Host>();
  auto* other = GameObject::Create("other")->AddComponent<Host>();
  int quick = 0, stopped = 0, onChild = 0, onOther = 0;
  a->StartCoroutine(WaitsThenCounts(0.05f, &quick));
  a->StopCoroutine(a->StartCoroutine(WaitsThenCounts(0.05f, &stopped)));
  StepSeconds(0.2);  // the quick one has ended: `root` owns nothing now
  EXPECT_EQ(quick, 1);
  a->StartCoroutine(WaitsThenCounts(0.5f, &stopped));
  b->StartCoroutine(WaitsThenCounts(0.5f, &onChild));
  other->StartCoroutine(WaitsThenCounts(0.5f, &onOther));
  root->SetActive(false);
  StepSeconds(1.0);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(onChild, 0);
  EXPECT_EQ(onOther, 1);
  EXPECT_EQ(world->coroutines().runningCount(), 0u);
}

// Notes its id in `ended` when its frame is destroyed, however it ends.
struct EndNote {
  int id;
  std::vector<int>* ended;
  ~EndNote() { ended->push_back(id); }
};
Coroutine RunsFor(int id, int frames, std::vector<int>* ended) {
  EndNote note{id, ended};
  for (int i = 0; frames < 0 || i < frames; ++i) co_await NextFrame();
}

// Stops by owner and by object, frees of owners, natural ends and
// restarts, at random: each stop must end exactly what is still running
// for that owner or object, in the order it was started, as a walk of
// every running coroutine would.
TEST_F(CoroutineTest, StopsByOwnerOrObjectEndWhatTheyStartedInStartOrder) {
  struct Live {
    int id;
    Ref<Host> owner;
    GameObject* object;
  };
  std::mt19937 rng(7);
  auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
  std::vector<GameObject*> objects;
  std::vector<Host*> hosts;
  for (int i = 0; i < 5; ++i) {
    objects.push_back(GameObject::Create("o" + std::to_string(i)));
    for (int k = 0; k < 3; ++k) hosts.push_back(objects.back()->AddComponent<Host>());
  }
  std::vector<int> ended;
  std::vector<Live> live;  // still running, in start order
  int next = 0;
  auto expectEnds = [&](auto&& which) {
    std::vector<int> want;
    std::erase_if(live, [&](const Live& l) {
      if (!which(l)) return false;
      want.push_back(l.id);
      return true;
    });
    EXPECT_EQ(ended, want);
    ended.clear();
  };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const int op = pick(10);
    if (op < 5) {
      Host* h = hosts[std::size_t(pick(int(hosts.size())))];
      if (!h) continue;
      const int frames = pick(3) == 0 ? pick(4) : -1;  // some end by themselves, one at once
      const int id = next++;
      h->StartCoroutine(RunsFor(id, frames, &ended));
      if (frames == 0) {
        EXPECT_EQ(ended, std::vector<int>{id});
        ended.clear();
      } else {
        live.push_back({id, h, h->gameObject()});
      }
    } else if (op == 5) {
      Host* h = hosts[std::size_t(pick(int(hosts.size())))];
      if (!h) continue;
      h->StopAllCoroutines();
      expectEnds([&](const Live& l) { return l.owner.get() == h; });
    } else if (op == 6) {
      GameObject* o = objects[std::size_t(pick(int(objects.size())))];
      o->SetActive(false);
      expectEnds([&](const Live& l) { return l.object == o && l.owner; });
      o->SetActive(true);
    } else if (op == 7 && pick(4) == 0) {
      // An owner freed mid-run: what it started runs no more, and a later
      // stop of its object must pass over them.
      const std::size_t k = std::size_t(pick(int(hosts.size())));
      if (!hosts[k]) continue;
      Destroy(hosts[k]);
      hosts[k] = nullptr;
    } else {
      Step();
      // Natural ends and those of freed owners: compare what is running.
      std::vector<int> running;
      std::erase_if(live, [&](const Live& l) { return std::find(ended.begin(), ended.end(), l.id) != ended.end(); });
      ended.clear();
      for (const Live& l : live) running.push_back(l.id);
      EXPECT_EQ(world->coroutines().runningCount(), running.size());
    }
  }
  world->coroutines().StopEverything();  // their notes point at `ended`
}

}  // namespace
}  // namespace cf
