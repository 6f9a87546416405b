// The World: every live object of the running app and the frame that drives
// them.
//
// One frame (World::Step), in this order — game rules such as "every frame",
// "physics step" and "after all motion of the frame" mean these steps:
//   1. (backend) input was polled before Step; systems see it in OnFrameBegin
//   2. time advances (real dt clamped to 1/3 s, scaled by timeScale)
//   3. Start() of components created since the last frame, in creation order
//   4. fixed steps of 0.02 s of game time (at most 8): FixedUpdate(), then each
//      system's OnFixedStep (physics integrates and reports contacts)
//   5. Update() of every active component, in creation order; systems' OnUpdate
//   6. coroutines and timers whose wait is over resume
//   7. systems' OnTweens (the tween engine)
//   8. LateUpdate(); systems' OnLateUpdate
//   9. deferred destruction, then a requested scene load
//  10. (backend) render and mix audio
//
// Facilities that need a slot in the frame (physics, animation, navigation,
// tweens, UI) are Systems: created on first use through GetSystem<S>() and
// called in their declared order. One World is current at a time; tests make
// a fresh one per case.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/event_bus.h"
#include "platform/object.h"
#include "platform/time.h"

namespace cf {

class CoroutineScheduler;

class System {
 public:
  virtual ~System() = default;
  // Lower runs first within a step.
  virtual int order() const { return 0; }
  virtual void OnFrameBegin() {}
  virtual void OnFixedStep(float /*dt*/) {}
  virtual void OnUpdate() {}
  virtual void OnTweens() {}
  virtual void OnLateUpdate() {}
  virtual void OnFrameEnd() {}
  // An object left the active hierarchy (its subtree too, one call per object).
  virtual void OnObjectDeactivated(GameObject* /*go*/) { hearsDeactivated_ = false; }
  // An object is about to be freed.
  virtual void OnObjectDestroyed(GameObject* /*go*/) { hearsDestroyed_ = false; }
  // The current scene's objects are about to be replaced.
  virtual void OnSceneUnloading() {}
  // Whether this system keeps serving frames while the world is suspended
  // (the UI, so a full-screen overlay's buttons answer; the overlay's owner).
  virtual bool runsWhileSuspended() const { return false; }

 protected:
  // Said once, in the constructor, by a system whose OnObjectDeactivated
  // acts only on objects carrying one of these marks (ObjectMark): it is
  // then told of those objects only, and a tree of unmarked nodes going
  // dark costs it nothing.
  void HeedDeactivatedOnly(uint8_t marks) { heedsMarks_ = marks; }

 private:
  friend class World;
  uint8_t heedsMarks_ = 0;  // 0: told of every object
  // Cleared by the empty hooks above on their first call: a system that does
  // not override them is not called again for every node of every tree that
  // goes dark or is freed (most systems track their components instead).
  bool hearsDeactivated_ = true;
  bool hearsDestroyed_ = true;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* CurrentOrNull();
  void MakeCurrent();
  // Unique per World made in this process (addresses are reused, these are
  // not): work queued outside the world can tell whether its world is gone.
  uint64_t serial() const { return serial_; }

  // Runs steps 2..9 of one frame with the given real frame time.
  void Step(double realDeltaSeconds);

  // Suspended, the world behaves as a phone app behind a full-screen
  // advertisement: frames advance real time only (game time, Start, the
  // fixed steps, Update, coroutines, tweens and LateUpdate all wait), and
  // only systems that runsWhileSuspended get OnFrameBegin / OnUpdate /
  // OnFrameEnd, so the overlay on top keeps its countdown and its buttons.
  void SetSuspended(bool on) { suspended_ = on; }
  bool suspended() const { return suspended_; }

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  CoroutineScheduler& coroutines() { return *coroutines_; }

  // Looked up through a slot per system type, numbered on first use: every
  // renderer, collider and agent going on or off asks for its system, and a
  // frame of trap deaths turns off thousands of them.
  template <class S>
  S& GetSystem() {
    const std::size_t slot = SystemSlot<S>();
    if (slot < systemSlots_.size() && systemSlots_[slot]) return static_cast<S&>(*systemSlots_[slot]);
    auto owned = std::make_unique<S>();
    S& ref = *owned;
    AddSystem(slot, std::move(owned));
    return ref;
  }
  template <class S>
  S* FindSystem() const {
    const std::size_t slot = SystemSlot<S>();
    return slot < systemSlots_.size() ? static_cast<S*>(systemSlots_[slot]) : nullptr;
  }

  // Objects created while a build scope is open run Awake / OnEnable only
  // when the outermost scope closes, after the builder set their fields.
  void BeginBuild();
  void EndBuild();
  bool building() const { return buildDepth_ > 0; }

  // Spares: trees built ahead of need under an inactive parent. While a
  // staging scope is open, new objects and components are noted in `out`
  // (in the order they are made) and the components stay out of the
  // frame's lists (no creation-order place, no Start queued); AdoptStaged
  // later brings such a tree in as though it were built at that moment:
  // its objects take the end of the object list with fresh serials, its
  // components join the frame's lists in the order they were made and wake
  // in that order, as after an Instantiate. So whatever reads creation
  // order (Update and Start order, finders, state hashes) cannot tell a
  // spare from a freshly built tree.
  struct StagedTree {
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<Component>> components;
    // Only a tree made wholly under `root` (every object and component the
    // builder made) can be handed out whole: one that also made or fitted
    // something elsewhere would leave that behind or share it.
    bool WhollyUnder(const GameObject* root) const;
    // A tree that cannot serve as a spare goes, every part of it.
    void DestroyAll() const;
    // Its root while it still waits under `holder`; nullptr once something
    // else destroyed or moved it, when it is no longer a spare.
    GameObject* WaitingRoot(const GameObject* holder) const;
  };
  void BeginStaging(StagedTree& out);
  void EndStaging();
  bool staging() const { return staged_ != nullptr; }
  // The tree's first object is its root; parts destroyed since staging are skipped.
  void AdoptStaged(const StagedTree& tree, Transform* parent);
  // Adopts the newest tree of `stock` that still waits under `holder`,
  // dropping those that no longer do; nullptr when none is left, or while
  // staging (a spare taken then would be swallowed by the open scope).
  GameObject* AdoptNewestWaiting(std::vector<StagedTree>& stock, const GameObject* holder, Transform* parent);

  // Scene loading (applied at step 9). See scene.h for the registry.
  void RequestSceneLoad(std::string name);
  const std::string& activeSceneName() const { return activeScene_; }
  const std::string& pendingSceneName() const { return pendingScene_; }
  // Applies a pending load at once (used at start-up before the first frame).
  void ApplyPendingSceneLoad();
  // Scenes built so far (a frame that moved it built one).
  uint64_t sceneLoads() const { return sceneLoads_; }

  // Objects, for finders, the driver and the renderer. While a batch of
  // destructions runs (an OnDestroy looking round), freed objects leave
  // empty entries behind; the list is closed up once the batch ends.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::size_t componentCount() const { return behaviours_.size(); }

  // Whether a tree is being switched off (or the world torn down) right now:
  // only then can a live component sit on an object that is not active in
  // the hierarchy, so systems may trust an inactive tree to hold none.
  bool deactivating() const { return deactivateDepth_ > 0 || tearingDown_; }

  // Immediate destruction: only for the runtime itself (scene loads, world teardown).
  void DestroyImmediate(GameObject* go);

  // The world's announcements (see event_bus.h).
  EventBus& events() { return events_; }

  // State that the layers above the runtime keep per world (the game's
  // context): made on first use, freed with the world after its objects,
  // so a fresh world is a fresh context.
  template <class T>
  T& Context() {
    // A slot per type, numbered on first use: the game reaches its context
    // on every manager lookup, so this is an index, not a hash of the name.
    static const std::size_t slot = NextContextSlot();
    if (slot < contexts_.size() && contexts_[slot]) return *static_cast<T*>(contexts_[slot].get());
    T* made = new T();  // may itself make other contexts, so the slot is found after
    if (slot >= contexts_.size()) contexts_.resize(slot + 1);
    contexts_[slot] = ContextPtr(made, ContextDeleter{[](void* p) { delete static_cast<T*>(p); }});
    return *made;
  }

  // Called after every frame's step 9 (the driver hooks its clock here).
  std::function<void(double realDelta)> onAfterFrame;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  friend void DontDestroyOnLoad(GameObject*);

  static std::size_t NextSystemSlot();
  template <class S>
  static std::size_t SystemSlot() {
    static const std::size_t slot = NextSystemSlot();
    return slot;
  }
  void AddSystem(std::size_t slot, std::unique_ptr<System> s);
  void SortSystems();
  template <class F>
  void ForEachSystem(F&& f);
  GameObject* NewObject(std::string name, Transform* parent);
  void Register(Component* c);
  void ActivateTree(GameObject* go);
  void DeactivateTree(GameObject* go, bool forDestroy);
  void RefreshHierarchyActive(GameObject* go);
  void StepSuspended(float real);
  void RunStarts();
  void RunFixedSteps();
  void RunUpdates();
  void RunLateUpdates();
  template <uint8_t kUnusedFlag, class Call>
  void RunHook(std::vector<uint32_t>& list, Call call);
  static constexpr uint32_t kFreedBehaviour = UINT32_MAX;
  void RemapHookLists(const std::vector<uint32_t>& to);
  void ApplyDestroyQueue();
  void DestroyComponentNow(Component* c);
  void CompactBehaviours();
  void FlushBuildQueue();
  void AwakeAndEnable(Component* c);

  // Declared first, freed last: components still reach both while the
  // world tears them down.
  struct ContextDeleter {
    void (*free)(void*) = nullptr;
    void operator()(void* p) const {
      if (free) free(p);
    }
  };
  using ContextPtr = std::unique_ptr<void, ContextDeleter>;
  static std::size_t NextContextSlot();
  std::vector<ContextPtr> contexts_;
  uint64_t serial_;
  EventBus events_;

  TimeState time_;
  std::unique_ptr<CoroutineScheduler> coroutines_;
  std::vector<std::unique_ptr<System>> systems_;  // in creation order
  std::vector<System*> systemSlots_;              // by type slot, null where none was made
  std::vector<System*> systemOrder_;
  int systemWalks_ = 0;  // hooks in progress (nested walks possible)
  bool systemsUnsorted_ = false;
  uint64_t systemOrderEdits_ = 0;  // counts additions and sorts of systemOrder_
  // The systems that still hear deactivations, with their index in
  // systemOrder_, valid while systemOrderEdits_ equals listenersAt_: a frame
  // of trap deaths tells them of thousands of nodes, and asked every system.
  std::vector<std::pair<System*, std::size_t>> deactivationListeners_;
  uint64_t listenersAt_ = UINT64_MAX;
  // Of those listeners: whether one hears every object, and the marks the
  // others heed. While the list is current, a node with none of the marks
  // would reach no listener, so it is not walked over them.
  bool listenerHearsAll_ = false;
  uint8_t listenerMarks_ = 0;
  void TellDeactivated(GameObject* g);
  bool NoListenerHears(const GameObject* g) const {
    return listenersAt_ == systemOrderEdits_ && !systemsUnsorted_ && !listenerHearsAll_ &&
           !(g->marks() & listenerMarks_);
  }

  std::vector<std::unique_ptr<GameObject>> objects_;
  uint64_t objectSerial_ = 0;
  // Moves on whenever any object's activeSelf or parent changes, which is all
  // that activeInHierarchy reads: a wake of a tree asks it of every
  // component, twice, and each answer walked to the root.
  uint64_t activityEdits_ = 1;
  bool ActiveNow(GameObject* g);
  // Destruction batches in progress: freed objects leave null entries in
  // objects_ until the outermost batch closes the list up in one pass.
  int destroyBatch_ = 0;
  StagedTree* staged_ = nullptr;  // the open staging scope's record, if one is open
  uint64_t adoptedAtFrame_ = 0;   // the frame of the last adoption
  // Components of staged trees not yet adopted (an estimate: discarded
  // spares are not counted off until the scene goes).
  std::size_t stagedWaiting_ = 0;
  bool objectHoles_ = false;
  std::size_t firstHole_ = SIZE_MAX;  // lowest slot emptied since the list was last closed up
  void NoteObjectHole(std::size_t slot) {
    objectHoles_ = true;
    if (slot < firstHole_) firstHole_ = slot;
  }
  void CloseObjectHoles();
  void DestroyTree(GameObject* go);
  std::vector<Component*> behaviours_;  // creation order; null once destroyed
  // Per frame hook, the indices into behaviours_ of the components that may
  // use it (creation order). A component whose type does not override the
  // hook is never listed (and one that reaches the base hook drops out), so
  // a frame touches the few that do, not the thousand UI parts and limbs.
  std::vector<uint32_t> fixedUpdaters_, updaters_, lateUpdaters_;
  std::vector<uint32_t> behaviourMoves_;  // CompactBehaviours' old -> new places, reused
  // Waiting for Start: registered since the last pass, and the dormant ones
  // an earlier pass found not live (a soldier's hidden health bars and
  // switched-off pick collider, thousands in a big crowd). Every dormant one
  // was registered before every pending one, so walking the dormant list
  // and then the pending one is creation order; the dormant list is walked
  // only when one of its components went live, not for every newcomer.
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> dormantStart_;
  bool dormantWoke_ = false;
  std::size_t dormantSweepAt_ = kDormantSweepMin;
  static constexpr std::size_t kDormantSweepMin = 1024;
  // Counts what can give the Start pass work: a registration, or a component
  // that has not started going live. An unchanged count means every waiting
  // component is still inactive and the pass would start nothing.
  uint64_t startWakes_ = 0;
  uint64_t startWakesSeen_ = 0;
  void NoteStartWake(const Component* c) {
    if (c->started_) return;
    ++startWakes_;
    if (c->startDormant_) dormantWoke_ = true;
  }
  std::vector<Ref<Component>> pendingAwake_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  int buildDepth_ = 0;
  int deactivateDepth_ = 0;  // DeactivateTree walks in progress (nested ones too)
  // Node and component lists lent to the tree walks and handed back after:
  // walks nest (an OnDisable may switch off another tree), and a frame of
  // trap deaths makes hundreds of them, each allocating two lists anew.
  std::vector<std::vector<Ref<GameObject>>> spareNodeLists_;
  std::vector<std::vector<Ref<Component>>> spareComponentLists_;
  template <class T>
  static std::vector<T> Borrow(std::vector<std::vector<T>>& spares) {
    if (spares.empty()) return {};
    std::vector<T> v = std::move(spares.back());
    spares.pop_back();
    return v;
  }
  template <class T>
  static void GiveBack(std::vector<std::vector<T>>& spares, std::vector<T>& v) {
    v.clear();
    spares.push_back(std::move(v));
  }
  bool behavioursDirty_ = false;
  std::string activeScene_;
  std::string pendingScene_;
  uint64_t sceneLoads_ = 0;
  bool tearingDown_ = false;
  bool suspended_ = false;
  World* previousCurrent_ = nullptr;
};

// Announces `event` on the current world's bus.
template <class E>
void Publish(const E& event) {
  World::Current().events().Publish(event);
}

// Keeps a staging scope balanced even if a builder logs and bails out.
class StagingScope {
 public:
  StagingScope(World& w, World::StagedTree& out) : w_(w) { w_.BeginStaging(out); }
  ~StagingScope() { w_.EndStaging(); }
  StagingScope(const StagingScope&) = delete;
  StagingScope& operator=(const StagingScope&) = delete;

 private:
  World& w_;
};

// RAII build scope.
class BuildScope {
 public:
  explicit BuildScope(World& w) : w_(w) { w_.BeginBuild(); }
  ~BuildScope() { w_.EndBuild(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  World& w_;
};

}  // namespace cf
