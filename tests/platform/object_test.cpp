#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/coroutine.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "test_support.h"

namespace cf {
namespace {

std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

class Probe : public Component {
 public:
  std::string tagName = "p";
  bool spawnInUpdate = false;
  void Awake() override { Trace(tagName + ".Awake"); }
  void OnEnable() override { Trace(tagName + ".OnEnable"); }
  void Start() override { Trace(tagName + ".Start"); }
  void FixedUpdate() override { Trace(tagName + ".FixedUpdate"); }
  void Update() override {
    Trace(tagName + ".Update");
    if (spawnInUpdate) {
      spawnInUpdate = false;
      BuildScope scope(world());
      auto* c = GameObject::Create("child")->AddComponent<Probe>();
      c->tagName = "q";
    }
  }
  void LateUpdate() override { Trace(tagName + ".LateUpdate"); }
  void OnDisable() override { Trace(tagName + ".OnDisable"); }
  void OnDestroy() override { Trace(tagName + ".OnDestroy"); }
};

class LifecycleTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    g_trace = &trace;
  }
  void TearDown() override {
    WorldTest::TearDown();
    g_trace = nullptr;
  }
  std::vector<std::string> trace;
};

TEST_F(LifecycleTest, FrameOrderAndObjectsCreatedDuringUpdateStartNextFrame) {
  auto* p = GameObject::Create("a")->AddComponent<Probe>();
  p->spawnInUpdate = true;
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  trace.clear();
  // 0.02 s frame: exactly one fixed step.
  world->Step(0.02);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "q.Awake", "q.OnEnable",
                                             "p.LateUpdate"}));
  trace.clear();
  world->Step(0.02);
  EXPECT_EQ(trace, (std::vector<std::string>{"q.Start", "p.FixedUpdate", "q.FixedUpdate", "p.Update", "q.Update",
                                             "p.LateUpdate", "q.LateUpdate"}));
}

// Pause listeners: a type's own override, one inherited from a base, and
// types that keep the base hook (which the pause walk leaves out).
class PauseDirect : public Component {
 public:
  std::string name;
  void OnApplicationPause(bool paused) override { Trace(name + (paused ? ".pause" : ".resume")); }
};
class PauseInherited : public PauseDirect {
 public:
  void Update() override {}
};
class PauseDeaf : public Component {
 public:
  void Update() override {}
};

TEST_F(LifecycleTest, PauseReachesTypesThatOverrideItInCreationOrder) {
  Application::Reset();
  auto* a = GameObject::Create("a")->AddComponent<PauseInherited>();
  a->name = "a";
  auto* deaf = GameObject::Create("deaf")->AddComponent<PauseDeaf>();
  auto* b = GameObject::Create("b")->AddComponent<PauseDirect>();
  b->name = "b";
  auto* off = GameObject::Create("off")->AddComponent<PauseDirect>();
  off->name = "off";
  off->gameObject()->SetActive(false);  // only live components hear it, as before
  auto* c = a->gameObject()->AddComponent<PauseDirect>();
  c->name = "c";
  EXPECT_TRUE(a->hearsApplicationPause());
  EXPECT_FALSE(deaf->hearsApplicationPause());
  EXPECT_FALSE(deaf->transform()->hearsApplicationPause());
  trace.clear();
  Application::SetPaused(*world, true);
  Application::SetPaused(*world, true);  // no change, no call
  Application::SetPaused(*world, false);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.pause", "c.pause", "b.pause", "a.resume", "c.resume", "b.resume"}));
  Application::Reset();
}

TEST_F(LifecycleTest, BuildScopeDefersAwakeUntilFieldsAreSet) {
  {
    BuildScope scope(*world);
    auto* p = GameObject::Create("a")->AddComponent<Probe>();
    EXPECT_TRUE(trace.empty());
    p->tagName = "authored";
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"authored.Awake", "authored.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
  GameObject* go;
  {
    BuildScope scope(*world);
    go = GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Probe>();
  }
  Step(2);
  EXPECT_TRUE(trace.empty());
  go->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  trace.clear();
  Step();
  EXPECT_EQ(trace.front(), "p.Start");
}

TEST_F(LifecycleTest, DestroyIsDeferredAndRefsReadEmptyAfterwards) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  auto* p = child->AddComponent<Probe>();
  Ref<Probe> ref(p);
  Ref<GameObject> childRef(child);
  Step();
  trace.clear();
  Destroy(parent);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  Step();
  std::erase(trace, "p.FixedUpdate");
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(ref.get(), nullptr);
  // It still updated during the frame it was destroyed in, then went away.
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
}

// An OnDestroy that looks round the world while its frame frees many trees.
class LookRound : public Component {
 public:
  std::vector<std::string>* seen = nullptr;
  void OnDestroy() override {
    seen->push_back(GameObject::Find("keep1") ? "keep1 found" : "keep1 missing");
    seen->push_back(GameObject::Find("gone0") ? "gone0 found" : "gone0 missing");
    GameObject::Create("born");
  }
};

TEST_F(LifecycleTest, ManyTreesDestroyedInOneFrameLeaveTheObjectListWhole) {
  std::vector<std::string> seen;
  std::vector<GameObject*> gone;
  for (int i = 0; i < 4; ++i) {
    GameObject* g = GameObject::Create("gone" + std::to_string(i));
    GameObject::Create("limb", g->transform());
    gone.push_back(g);
    GameObject::Create("keep" + std::to_string(i));
  }
  gone[2]->AddComponent<LookRound>()->seen = &seen;
  for (GameObject* g : gone) Destroy(g);
  Step();
  // gone0 was freed before gone2's OnDestroy ran; the survivors stay findable.
  EXPECT_EQ(seen, (std::vector<std::string>{"keep1 found", "gone0 missing"}));
  std::vector<std::string> names;
  for (const auto& o : world->objects()) {
    ASSERT_NE(o, nullptr);
    names.push_back(o->name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"keep0", "keep1", "keep2", "keep3", "born"}));
  // Objects moved up the list are still destroyed by their own entry.
  Ref<GameObject> keep2(GameObject::Find("keep2"));
  Destroy(GameObject::Find("keep1"));
  Destroy(GameObject::Find("born"));
  Step();
  names.clear();
  for (const auto& o : world->objects()) names.push_back(o->name);
  EXPECT_EQ(names, (std::vector<std::string>{"keep0", "keep2", "keep3"}));
  EXPECT_TRUE(keep2);
}

TEST_F(LifecycleTest, RefToReusedSlotStaysEmpty) {
  Ref<GameObject> old(GameObject::Create("old"));
  Destroy(old.get());
  Step();
  // New objects reuse freed slots with a new generation.
  for (int i = 0; i < 4; ++i) GameObject::Create("new");
  EXPECT_FALSE(old);
}

TEST_F(LifecycleTest, DeactivatingStopsOwnedCoroutinesAndDisables) {
  auto* p = GameObject::Create("a")->AddComponent<Probe>();
  int ticks = 0;
  auto loop = [](int* t) -> Coroutine {
    for (;;) {
      ++*t;
      co_await NextFrame();
    }
  };
  p->StartCoroutine(loop(&ticks));
  Step(3);
  EXPECT_EQ(ticks, 4);
  p->gameObject()->SetActive(false);
  EXPECT_EQ(world->coroutines().runningCount(), 0u);
  Step(3);
  EXPECT_EQ(ticks, 4);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "p.OnDisable"), trace.end());
}

// Two listeners as a game system would write them: one told of every node
// that goes dark, one heeding only the nodes a tween was bound to.
class HearsEveryNode : public System {
 public:
  std::vector<std::string> heard;
  void OnObjectDeactivated(GameObject* go) override { heard.push_back(go->name); }
};
class HeedsTweenTargets : public System {
 public:
  HeedsTweenTargets() { HeedDeactivatedOnly(kMarkTweenTarget); }
  std::vector<std::string> heard;
  void OnObjectDeactivated(GameObject* go) override { heard.push_back(go->name); }
};

// A node that never owned a coroutine nor had a tween is passed over by the
// scheduler and the tween engine; one that did must still lose them, however
// deep in the tree and whether or not they have ended since.
TEST_F(LifecycleTest, ATreeGoingDarkReachesWhatEachOfItsNodesHolds) {
  auto& all = world->GetSystem<HearsEveryNode>();
  auto& tweened = world->GetSystem<HeedsTweenTargets>();
  GameObject* root = GameObject::Create("root");
  GameObject* limb = GameObject::Create("limb", root->transform());
  GameObject* tip = GameObject::Create("tip", limb->transform());
  GameObject* done = GameObject::Create("done", root->transform());
  GameObject* outside = GameObject::Create("outside");
  auto* owner = tip->AddComponent<Probe>();
  int ticks = 0;
  auto loop = [](int* t) -> Coroutine {
    for (;;) {
      ++*t;
      co_await NextFrame();
    }
  };
  owner->StartCoroutine(loop(&ticks));
  TweenHandle onTip = DOMove(tip->transform(), {5, 0, 0}, 1.0f);
  TweenHandle onOutside = DOMove(outside->transform(), {5, 0, 0}, 1.0f);
  DOMove(done->transform(), {1, 0, 0}, 0.01f);  // over before the tree goes dark
  Step(3);
  all.heard.clear();

  root->SetActive(false);
  EXPECT_EQ(all.heard, (std::vector<std::string>{"root", "limb", "tip", "done"}));
  EXPECT_EQ(tweened.heard, (std::vector<std::string>{"tip", "done"}));
  EXPECT_FALSE(onTip.active());
  EXPECT_TRUE(onOutside.active());
  EXPECT_EQ(world->coroutines().runningCount(), 0u);
  const int before = ticks;
  Step(3);
  EXPECT_EQ(ticks, before);

  // Back on and off again: the marks stay, nothing is left to lose.
  root->SetActive(true);
  all.heard.clear();
  tweened.heard.clear();
  root->SetActive(false);
  EXPECT_EQ(all.heard, (std::vector<std::string>{"root", "limb", "tip", "done"}));
  EXPECT_EQ(tweened.heard, (std::vector<std::string>{"tip", "done"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdates) {
  auto* p = GameObject::Create("a")->AddComponent<Probe>();
  Step();
  trace.clear();
  p->SetEnabled(false);
  Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"p.OnDisable"}));
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneLoad) {
  SceneManager::Register("TestSceneA", [] { GameObject::Create("inA"); });
  SceneManager::Register("TestSceneB", [] { GameObject::Create("inB"); });
  GameObject* keeper = GameObject::Create("keeper");
  DontDestroyOnLoad(keeper);
  Ref<GameObject> keep(keeper);
  world->RequestSceneLoad("TestSceneA");
  Step();
  ASSERT_NE(GameObject::Find("inA"), nullptr);
  SceneManager::LoadScene("TestSceneB");
  EXPECT_NE(GameObject::Find("inA"), nullptr);  // applied at the end of the frame
  Step();
  EXPECT_EQ(GameObject::Find("inA"), nullptr);
  EXPECT_NE(GameObject::Find("inB"), nullptr);
  EXPECT_TRUE(keep);
  EXPECT_EQ(world->activeSceneName(), "TestSceneB");
}

TEST_F(LifecycleTest, UnknownSceneLogsAndKeepsCurrentObjects) {
  GameObject::Create("stay");
  world->RequestSceneLoad("NoSuchScene");
  Step();
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "NoSuchScene"));
  EXPECT_NE(GameObject::Find("stay"), nullptr);
}

TEST_F(LifecycleTest, TemplatesBuildFreshTrees) {
  Templates::Register("TestUnit", [](Transform* parent) {
    GameObject* go = GameObject::Create("unit", parent);
    go->AddComponent<Probe>()->tagName = "unit";
    GameObject::Create("hat", go->transform());
    return go;
  });
  GameObject* root = GameObject::Create("root");
  Probe* a = Instantiate<Probe>(TemplateRef{"TestUnit"}, root->transform());
  Probe* b = Instantiate<Probe>(TemplateRef{"TestUnit"}, root->transform());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(root->transform()->childCount(), 2u);
  EXPECT_NE(a->transform()->Find("hat"), nullptr);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "unit.Awake"), 2);
  EXPECT_EQ(Templates::Instantiate("Missing"), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Missing"));
}

// A spare built ahead (staged under an inactive holder) and adopted later
// must look to the frame exactly like the same template built at that moment.
TEST_F(LifecycleTest, AStagedTreeJoinsAsThoughBuiltWhenAdopted) {
  // Creation order differs from tree order: the root's second probe comes after its child's.
  Templates::Register("StagedUnit", [](Transform* parent) {
    GameObject* go = GameObject::Create("unit", parent);
    go->AddComponent<Probe>()->tagName = "u";
    GameObject::Create("hat", go->transform())->AddComponent<Probe>()->tagName = "h";
    go->AddComponent<Probe>()->tagName = "u2";
    return go;
  });
  struct Seen {
    std::vector<std::string> trace, objects;
    bool serialsInOrder = false;
  };
  auto play = [&](bool staged) {
    World w;
    trace.clear();
    GameObject::Create("early")->AddComponent<Probe>()->tagName = "e";
    World::StagedTree tree;
    if (staged) {
      // Built before the objects below, taken after them.
      GameObject* holder = GameObject::Create("holder");
      holder->SetActive(false);
      w.BeginStaging(tree);
      Templates::Instantiate("StagedUnit", holder->transform());
      w.EndStaging();
    }
    GameObject* crowd = GameObject::Create("crowd");
    GameObject* mid = GameObject::Create("mid");
    mid->AddComponent<Probe>()->tagName = "m";
    w.Step(0.02);
    // Waiting in stock, nothing of it runs.
    for (const std::string& t : trace) EXPECT_TRUE(t[0] != 'u' && t[0] != 'h') << t;
    trace.clear();
    if (staged)
      w.AdoptStaged(tree, crowd->transform());
    else
      Templates::Instantiate("StagedUnit", crowd->transform());
    GameObject* late = GameObject::Create("late");
    late->AddComponent<Probe>()->tagName = "l";
    w.Step(0.02);
    w.Step(0.02);
    Seen out;
    out.trace = trace;
    GameObject* unit = crowd->transform()->GetChild(0)->gameObject();
    out.serialsInOrder = mid->serial() < unit->serial() && unit->serial() < late->serial();
    for (const auto& o : w.objects())
      if (o && o->name != "holder") out.objects.push_back(o->name);
    return out;
  };
  Seen fresh = play(false);
  Seen staged = play(true);
  EXPECT_EQ(staged.trace, fresh.trace);
  EXPECT_EQ(staged.objects, fresh.objects);
  EXPECT_TRUE(fresh.serialsInOrder);
  EXPECT_TRUE(staged.serialsInOrder);
  // Awake in creation order, as a build flush does.
  ASSERT_GE(fresh.trace.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(fresh.trace.begin(), fresh.trace.begin() + 6),
            (std::vector<std::string>{"u.Awake", "u.OnEnable", "h.Awake", "h.OnEnable", "u2.Awake", "u2.OnEnable"}));
  Templates::Unregister("StagedUnit");
}

TEST_F(LifecycleTest, StagedTreesSurviveDestructionAroundThem) {
  Templates::Register("StagedUnit", [](Transform* parent) {
    GameObject* go = GameObject::Create("unit", parent);
    go->AddComponent<Probe>()->tagName = "u";
    GameObject::Create("hat", go->transform())->AddComponent<Probe>()->tagName = "h";
    return go;
  });
  GameObject* holder = GameObject::Create("holder");
  holder->SetActive(false);
  World::StagedTree a, b, c;
  for (World::StagedTree* t : {&a, &b}) {
    world->BeginStaging(*t);
    Templates::Instantiate("StagedUnit", holder->transform());
    world->EndStaging();
  }
  const std::size_t before = world->componentCount();
  // A part of a spare destroyed while it waits is simply not there when it is taken.
  Destroy(a.objects[1].get());
  Step();
  world->AdoptStaged(a, nullptr);
  EXPECT_EQ(world->componentCount(), before + 1);
  EXPECT_EQ(a.objects[0]->transform()->childCount(), 0u);
  Step();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "u.Start"), trace.end());
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "h.Awake"), trace.end());
  // The stock going with its holder: nothing that never woke is told it is destroyed.
  trace.clear();
  Destroy(holder);
  Step();
  EXPECT_FALSE(b.objects[0]);
  for (const std::string& t : trace) EXPECT_EQ(t.find(".OnD"), std::string::npos) << t;
  // Adopted outside a frame, the world is torn down before the list is closed up.
  GameObject* free = GameObject::Create("free");
  free->SetActive(false);
  world->BeginStaging(c);
  Templates::Instantiate("StagedUnit", free->transform());
  world->EndStaging();
  world->AdoptStaged(c, nullptr);
  EXPECT_TRUE(c.objects[0]->activeInHierarchy());
  Templates::Unregister("StagedUnit");
}

// Only LateUpdate: the frame must keep calling it though the other hooks are skipped.
class LateOnly : public Component {
 public:
  int lates = 0;
  void LateUpdate() override { ++lates; }
};

// A hook overridden by a base the game wrote, not by the type added: the
// type-level check must see the override through the class in between.
class MidUpdater : public Component {
 public:
  int updates = 0, lates = 0;
  void Update() override { ++updates; }
  void LateUpdate() override {
    ++lates;
    Component::LateUpdate();  // reaching the base hook: dropped from that list after this call
  }
};
class LeafOfMid : public MidUpdater {};

TEST_F(LifecycleTest, HooksComeFromTheTypeOrItsBasesAndWaitForWakingUp) {
  auto* leaf = GameObject::Create("leaf")->AddComponent<LeafOfMid>();
  // Added while asleep: it must still be called once woken, however long it slept.
  GameObject* sleeper = GameObject::Create("sleeper");
  sleeper->SetActive(false);
  auto* late = sleeper->AddComponent<LateOnly>();
  auto* off = GameObject::Create("off")->AddComponent<LateOnly>();
  off->SetEnabled(false);
  Step(3);
  EXPECT_EQ(leaf->updates, 3);
  EXPECT_EQ(leaf->lates, 1);
  EXPECT_EQ(late->lates, 0);
  EXPECT_EQ(off->lates, 0);
  sleeper->SetActive(true);
  off->SetEnabled(true);
  Step(2);
  EXPECT_EQ(leaf->updates, 5);
  EXPECT_EQ(leaf->lates, 1);
  EXPECT_EQ(late->lates, 2);
  EXPECT_EQ(off->lates, 2);
}

// Wakes another object from its Start (a manager showing a panel built before it).
class Waker : public Component {
 public:
  Ref<GameObject> target;
  void Start() override {
    Trace("waker.Start");
    if (GameObject* t = target.get()) t->SetActive(true);
  }
};

TEST_F(LifecycleTest, OverriddenHooksRunEveryFrameAndLateWakersStillStart) {
  auto* late = GameObject::Create("late")->AddComponent<LateOnly>();
  Step(3);
  EXPECT_EQ(late->lates, 3);

  // Idle frames with nothing to start, then the ways of becoming startable.
  GameObject* sleeper = GameObject::Create("sleeper");
  sleeper->SetActive(false);
  sleeper->AddComponent<Probe>()->tagName = "sleeper";
  auto* disabled = GameObject::Create("disabled")->AddComponent<Probe>();
  disabled->tagName = "disabled";
  disabled->SetEnabled(false);
  Step(5);
  trace.clear();
  disabled->SetEnabled(true);
  Step();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "disabled.Start"), trace.end());
  Step(5);
  trace.clear();
  sleeper->SetActive(true);
  Step();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "sleeper.Start"), trace.end());

  // Woken by a Start after its own turn in the pass: it starts on the next frame.
  GameObject* panel = GameObject::Create("panel");
  panel->SetActive(false);
  panel->AddComponent<Probe>()->tagName = "panel";
  GameObject::Create("manager")->AddComponent<Waker>()->target = panel;
  Step();
  trace.clear();
  Step();
  EXPECT_EQ(trace.front(), "panel.Start");
}

// Traces its Start with its number.
class Starter : public Component {
 public:
  int id = 0;
  void Start() override { Trace("S" + std::to_string(id)); }
};

// Births asleep, switched off or awake, wakes by activation and by
// enabling, switch-offs and deaths, over many frames: each frame's Start
// pass starts exactly the live components not started yet, in the order
// they were made, however long they slept, and after more sleepers died
// than the world keeps before it clears the dead out of its sleepers' list.
TEST_F(LifecycleTest, StartsComeInCreationOrderHoweverLongTheySlept) {
  std::vector<Ref<Starter>> made;
  std::mt19937 rng(11);
  int next = 0;
  auto make = [&] {
    GameObject* go = GameObject::Create("s");
    const unsigned kind = rng() % 4;  // mostly sleepers, as a soldier's hidden bars are
    if (kind == 0 || kind == 1) go->SetActive(false);
    auto* s = go->AddComponent<Starter>();
    s->id = next++;
    if (kind == 2) s->SetEnabled(false);
    made.emplace_back(s);
  };
  auto any = [&]() -> Starter* { return made[rng() % made.size()].get(); };
  for (int i = 0; i < 2000; ++i) make();
  int started = 0;
  for (int frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE(frame);
    for (int k = int(rng() % 30); k > 0; --k) make();
    // Every third frame wakes nobody: the sleepers' list is then only swept.
    for (int k = frame % 3 ? int(rng() % 12) : 0; k > 0; --k)
      if (Starter* s = any()) switch (rng() % 4) {
          case 0:
            s->gameObject()->SetActive(true);
            break;
          case 1:
            s->SetEnabled(true);
            break;
          case 2:
            s->gameObject()->SetActive(false);
            break;
          default:
            s->SetEnabled(false);
            break;
        }
    for (int k = int(rng() % 40); k > 0; --k)
      if (Starter* s = any()) {
        if (rng() % 2)
          world->DestroyImmediate(s->gameObject());
        else
          Destroy(s->gameObject());
      }
    std::vector<std::string> want;
    for (const Ref<Starter>& r : made)
      if (Starter* s = r.get(); s && s->live() && !s->started() && !s->destroyRequested())
        want.push_back("S" + std::to_string(s->id));
    started += int(want.size());
    trace.clear();
    Step();
    EXPECT_EQ(trace, want);
    std::erase_if(made, [](const Ref<Starter>& r) { return !r; });
  }
  EXPECT_GT(started, 300) << "the play should wake many sleepers";
}

// Switches parts of its own tree off while it wakes: one child goes dark,
// another moves under an inactive shelf.
class Pruner : public Component {
 public:
  Ref<GameObject> switchOff, moveAway, shelf;
  void Awake() override {
    Trace("pruner.Awake");
    if (GameObject* g = switchOff.get()) g->SetActive(false);
    if (GameObject* g = moveAway.get()) g->transform()->SetParent(shelf->transform());
  }
};

TEST_F(LifecycleTest, AnAwakeThatSwitchesPartsOfItsTreeOffKeepsThemAsleep) {
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "fresh");
    World w;
    trace.clear();
    GameObject* holder = GameObject::Create("holder");
    holder->SetActive(false);
    GameObject* shelf = GameObject::Create("shelf");
    shelf->SetActive(false);
    GameObject* crowd = GameObject::Create("crowd");
    auto build = [&](Transform* parent) {
      GameObject* root = GameObject::Create("unit", parent);
      auto* p = root->AddComponent<Pruner>();
      for (const char* n : {"a", "b", "c"})
        GameObject::Create(n, root->transform())->AddComponent<Probe>()->tagName = n;
      p->switchOff = root->transform()->Find("a")->gameObject();
      p->moveAway = root->transform()->Find("b")->gameObject();
      p->shelf = shelf;
    };
    if (staged) {
      World::StagedTree tree;
      {
        StagingScope scope(w, tree);
        build(holder->transform());
      }
      w.Step(0.02);
      EXPECT_TRUE(trace.empty());
      w.AdoptStaged(tree, crowd->transform());
    } else {
      BuildScope scope(w);
      build(crowd->transform());
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"pruner.Awake", "c.Awake", "c.OnEnable"}));
    trace.clear();
    shelf->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
  }
}

// Hands its Update back to the base after a few frames (it is then never
// called again) and keeps its LateUpdate.
class Quitter : public Component {
 public:
  int id = 0;
  int updatesLeft = 0;
  void Update() override {
    Trace("U" + std::to_string(id));
    if (--updatesLeft == 0) Component::Update();
  }
  void LateUpdate() override { Trace("L" + std::to_string(id)); }
};

// Frames of random deaths (objects freed at once, or at the frame's end),
// births and hooks handed back: each frame every hook calls exactly the
// live components still using it, in the order they were made, however
// often the behaviour list was closed up in between.
TEST_F(LifecycleTest, HooksCallTheLiveUsersInCreationOrderThroughManyCloseUps) {
  struct Made {
    Ref<GameObject> go;
    int id;
    int updatesLeft;
    bool freedAtFrameEnd = false;
  };
  std::vector<Made> made;
  std::mt19937 rng(5);
  int next = 0;
  auto make = [&] {
    // A limb without hooks beside each user, as a soldier's tree has them.
    GameObject* go = GameObject::Create("q");
    GameObject::Create("limb", go->transform())->AddComponent<Component>();
    auto* q = go->AddComponent<Quitter>();
    q->id = next++;
    q->updatesLeft = 1 + int(rng() % 6);
    made.push_back({go, q->id, q->updatesLeft});
  };
  for (int i = 0; i < 40; ++i) make();
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    for (int k = int(rng() % 6); k > 0 && !made.empty(); --k) {
      Made& m = made[rng() % made.size()];
      if (!m.go || m.freedAtFrameEnd) continue;
      if (rng() % 2) {
        world->DestroyImmediate(m.go.get());
      } else {
        Destroy(m.go.get());
        m.freedAtFrameEnd = true;
      }
    }
    for (int k = int(rng() % 4); k > 0; --k) make();
    std::vector<std::string> want;
    for (const Made& m : made)
      if (m.go && m.updatesLeft > 0) want.push_back("U" + std::to_string(m.id));
    for (const Made& m : made)
      if (m.go) want.push_back("L" + std::to_string(m.id));
    trace.clear();
    Step();
    EXPECT_EQ(trace, want);
    for (Made& m : made) m.updatesLeft -= m.updatesLeft > 0;
    std::erase_if(made, [](const Made& m) { return !m.go || m.freedAtFrameEnd; });
  }
}

using TransformTest = test::WorldTest;

TEST_F(TransformTest, WorldAndLocalPosesThroughParents) {
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c", p->transform());
  p->transform()->SetPosition({10, 0, 0});
  p->transform()->SetEulerAngles({0, 90, 0});
  p->transform()->SetLocalScale({2, 2, 2});
  c->transform()->SetLocalPosition({0, 0, 1});
  // Yaw 90 turns local +Z into world +X; scale 2 doubles it.
  EXPECT_TRUE(ApproxEqual(c->transform()->position(), {12, 0, 0}));
  c->transform()->SetPosition({10, 0, 4});
  EXPECT_TRUE(ApproxEqual(c->transform()->localPosition(), {-2, 0, 0}));
  // Reparenting keeps the world pose.
  c->transform()->SetParent(nullptr);
  EXPECT_TRUE(ApproxEqual(c->transform()->position(), {10, 0, 4}));
  EXPECT_NEAR(c->transform()->eulerAngles().y, 90.0f, 1e-3f);
}

// Between two moves of the root, a reader looks at some of the cached world
// values (or none); after the second move every value below must be fresh,
// and a leaf read in between must show a new version.
TEST_F(TransformTest, CachedWorldPosesFollowEveryAncestorChange) {
  enum class Read { Nothing, ChildPosition, LeafRotation, LeafPosition, LeafBoth };
  for (Read read : {Read::Nothing, Read::ChildPosition, Read::LeafRotation, Read::LeafPosition, Read::LeafBoth}) {
    SCOPED_TRACE(int(read));
    Transform* root = GameObject::Create("root")->transform();
    Transform* child = GameObject::Create("child", root)->transform();
    Transform* leaf = GameObject::Create("leaf", child)->transform();
    child->SetLocalPosition({0, 0, 1});
    leaf->SetLocalPosition({0, 1, 0});
    root->SetPosition({1, 0, 0});
    root->SetEulerAngles({0, 90, 0});
    switch (read) {
      case Read::Nothing:
        break;
      case Read::ChildPosition:
        (void)child->position();
        break;
      case Read::LeafRotation:
        (void)leaf->rotation();
        break;
      case Read::LeafPosition:
        (void)leaf->position();
        break;
      case Read::LeafBoth:
        (void)leaf->position();
        (void)leaf->rotation();
        break;
    }
    const uint64_t seen = leaf->version();
    root->SetPosition({5, 0, 0});
    root->SetEulerAngles({0, 180, 0});
    // Yaw 180: the child's +Z offset points to world -Z.
    EXPECT_TRUE(ApproxEqual(child->position(), {5, 0, -1}));
    EXPECT_TRUE(ApproxEqual(leaf->position(), {5, 1, -1}));
    EXPECT_NEAR(leaf->eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_TRUE(ApproxEqual(leaf->localToWorldMatrix().MultiplyPoint({0, 0, 1}), {5, 1, -2}));
    const bool leafRead = read == Read::LeafRotation || read == Read::LeafPosition || read == Read::LeafBoth;
    if (leafRead) {
      EXPECT_NE(leaf->version(), seen);
    }
  }
}

// Random edits, reads and re-parentings of a small forest, each read
// checked against the pose computed afresh from the local values, and a
// node whose pose changed since its last read must show a new version (the
// physics skips colliders by it). Marking walks stop at subtrees already
// known stale, so a missed refresh shows up here as a stale pose or version.
TEST_F(TransformTest, CachedPosesAndVersionsMatchAFreshComputationUnderRandomEdits) {
  constexpr int kNodes = 14;
  std::vector<Transform*> t;
  std::mt19937 rng(7);
  auto pick = [&] { return t[std::uniform_int_distribution<int>(0, kNodes - 1)(rng)]; };
  auto coin = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng) == 0; };
  auto unit = [&] { return std::uniform_real_distribution<float>(-1, 1)(rng); };
  for (int i = 0; i < kNodes; ++i)
    t.push_back(
        GameObject::Create("n" + std::to_string(i), i > 0 && !coin(4) ? t[std::size_t(i) / 2] : nullptr)->transform());
  auto fresh = [](const Transform* n) {
    Mat4 m = Mat4::Identity();
    for (const Transform* a = n; a; a = a->parent())
      m = Mat4::MulAffine(Mat4::TRS(a->localPosition(), a->localRotation(), a->localScale()), m);
    return m;
  };
  struct Seen {
    uint64_t version = 0;
    Mat4 pose;
    bool valid = false;
  };
  // The caches' own recipe, worked from the root down: a cache that is
  // current holds exactly this, bit for bit (a stale one left behind by a
  // walk that stopped too early is a different number).
  std::function<Mat4(const Transform*)> exactMatrix = [&](const Transform* a) {
    const Mat4 local = Mat4::TRS(a->localPosition(), a->localRotation(), a->localScale());
    return a->parent() ? Mat4::MulAffine(exactMatrix(a->parent()), local) : local;
  };
  std::function<Quat(const Transform*)> exactRotation = [&](const Transform* a) {
    return a->parent() ? (exactRotation(a->parent()) * a->localRotation()).Normalized() : a->localRotation();
  };
  auto bits = [](const auto& v) {
    std::vector<uint32_t> out(sizeof(v) / 4);
    std::memcpy(out.data(), &v, sizeof(v));
    return out;
  };
  std::vector<Seen> seen(kNodes);
  auto same = [](const Mat4& a, const Mat4& b) {
    for (int k = 0; k < 16; ++k)
      if (std::fabs(a.m[k] - b.m[k]) > 1e-3f) return false;
    return true;
  };
  for (int step = 0; step < 4000; ++step) {
    Transform* n = pick();
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
      case 0:
        n->SetLocalPosition({unit() * 3, unit() * 3, unit() * 3});
        break;
      case 6:
        // Moves leave the rotations below cached; a world move goes through the parent.
        n->SetPosition({unit() * 3, unit() * 3, unit() * 3});
        break;
      case 7:
        // A rotation written again as it is: in world terms it changes
        // nothing (a path tween facing along a straight road); in local
        // terms it is a plain write.
        if (coin(2))
          n->SetLocalRotation(n->localRotation());
        else
          n->SetRotation(n->rotation());
        break;
      case 1:
        n->SetLocalEulerAngles({unit() * 90, unit() * 180, unit() * 90});
        break;
      case 2:
        n->SetLocalScale(Vec3::One() * (1.0f + 0.5f * unit()));
        break;
      case 3:
        if (coin(6)) n->SetParent(coin(5) ? nullptr : pick(), coin(2));
        break;
      default: {
        const std::size_t i = std::size_t(std::find(t.begin(), t.end(), n) - t.begin());
        // Reading the rotation alone refreshes only one of the two caches.
        if (coin(3)) {
          const Quat r = n->rotation();
          Quat want = Quat::Identity();
          for (const Transform* a = n; a; a = a->parent()) want = a->localRotation() * want;
          const float dot = r.x * want.x + r.y * want.y + r.z * want.z + r.w * want.w;
          ASSERT_NEAR(std::fabs(dot), 1.0f, 1e-3f) << "step " << step;
          ASSERT_EQ(bits(r), bits(exactRotation(n))) << "step " << step << " node " << i;
          break;
        }
        const Mat4 m = n->localToWorldMatrix();
        const Mat4 want = fresh(n);
        ASSERT_TRUE(same(m, want)) << "step " << step << " node " << i;
        ASSERT_EQ(bits(m), bits(exactMatrix(n))) << "step " << step << " node " << i;
        ASSERT_TRUE(ApproxEqual(n->position(), {want.m[12], want.m[13], want.m[14]}, 1e-3f)) << "step " << step;
        if (seen[i].valid && !same(seen[i].pose, want)) {
          ASSERT_NE(n->version(), seen[i].version) << "step " << step;
        }
        seen[i] = {n->version(), want, true};
      }
    }
  }
}

TEST_F(TransformTest, EulerRoundTrip) {
  for (Vec3 e : {Vec3{0, 0, 0}, Vec3{30, 45, 60}, Vec3{10, 200, 350}, Vec3{80, 10, 0}}) {
    Vec3 back = Quat::Euler(e).EulerAngles();
    Quat a = Quat::Euler(e), b = Quat::Euler(back);
    EXPECT_LT(Quat::Angle(a, b), 0.05f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST_F(TransformTest, FindersAndLayers) {
  GameObject* a = GameObject::Create("alpha");
  a->tag = "Player";
  GameObject* b = GameObject::Create("beta");
  b->tag = "Player";
  b->SetActive(false);
  EXPECT_EQ(GameObject::Find("alpha"), a);
  EXPECT_EQ(GameObject::Find("beta"), nullptr);  // inactive objects are not found
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
  Layers::SetName(9, "Floor");
  EXPECT_EQ(Layers::NameToLayer("Floor"), 9);
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(Layers::GetMask({"Default", "Floor"}), (1u << 0) | (1u << 9));
}

// Lookups by type: an exact type, a base shared by siblings, a final type,
// an interface beside the component base (a cross cast) and a class whose
// Component part does not sit at its start.
struct Shape : Component {};
struct Ball : Shape {};
struct Box : Shape {};
struct Lamp final : Component {};
struct Glows {
  virtual ~Glows() = default;
  int glow = 7;
};
struct Torch : Glows, Shape {};
struct Lantern : Shape, Glows {};  // the interface after the component part

using LookupTest = test::WorldTest;

TEST_F(LookupTest, GetComponentFindsTheFirstComponentOfAType) {
  GameObject* go = GameObject::Create("things");
  Box* box = go->AddComponent<Box>();
  Ball* ball = go->AddComponent<Ball>();
  Lamp* lamp = go->AddComponent<Lamp>();
  Torch* torch = go->AddComponent<Torch>();
  GameObject* other = GameObject::Create("other");
  Shape* plain = other->AddComponent<Shape>();
  Ball* otherBall = other->AddComponent<Ball>();
  Lantern* lantern = GameObject::Create("lit")->AddComponent<Lantern>();

  // Twice: the second round answers from what the first one learnt.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(go->GetComponent<Shape>(), box);  // the first one that is a Shape
    EXPECT_EQ(go->GetComponent<Ball>(), ball);
    EXPECT_EQ(go->GetComponent<Box>(), box);
    EXPECT_EQ(go->GetComponent<Lamp>(), lamp);
    EXPECT_EQ(go->GetComponent<Torch>(), torch);
    ASSERT_NE(go->GetComponent<Glows>(), nullptr);
    EXPECT_EQ(go->GetComponent<Glows>(), static_cast<Glows*>(torch));
    EXPECT_EQ(go->GetComponent<Glows>()->glow, 7);
    EXPECT_EQ(lantern->gameObject()->GetComponent<Glows>(), static_cast<Glows*>(lantern));
    EXPECT_EQ(other->GetComponent<Glows>(), nullptr);
    EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
    EXPECT_EQ(other->GetComponent<Shape>(), plain);
    EXPECT_EQ(other->GetComponent<Box>(), nullptr);
    EXPECT_EQ(other->GetComponent<Lamp>(), nullptr);
    EXPECT_EQ(other->GetComponent<Ball>(), otherBall);
    std::vector<Shape*> shapes;
    go->GetComponents<Shape>(shapes);
    EXPECT_EQ(shapes, (std::vector<Shape*>{box, ball, torch}));
  }
  // A component on its way out is no longer found.
  Destroy(box);
  EXPECT_EQ(go->GetComponent<Shape>(), ball);
  EXPECT_EQ(go->GetComponent<Box>(), nullptr);
}

}  // namespace
}  // namespace cf
