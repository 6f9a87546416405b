#include "platform/world.h"

#include <algorithm>
#include <cmath>

#include "platform/coroutine.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace cf {

namespace {
World* g_current = nullptr;
uint64_t NextSerial() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

World::World() : serial_(NextSerial()), coroutines_(std::make_unique<CoroutineScheduler>()) {
  previousCurrent_ = g_current;
  g_current = this;
}

World::~World() {
  tearingDown_ = true;
  CloseObjectHoles();  // a spare adopted outside a frame leaves holes until the frame's end
  coroutines_->StopEverything();
  // Teardown tells every component, then frees everything at once: walking
  // subtrees one by one would be quadratic in the number of objects.
  std::vector<Ref<Component>> comps;
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (!ComponentCast<Transform>(c.get())) comps.emplace_back(c.get());
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->live_) {
      c->live_ = false;
      c->OnDisable();
    }
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->awoken_) {
      c->destroyRequested_ = true;
      c->OnDestroy();
    }
  coroutines_->StopEverything();
  for (auto& o : objects_) {
    o->transform()->children_.clear();
    o->transform()->parent_ = nullptr;
  }
  ++activityEdits_;
  objects_.clear();
  systemOrder_.clear();
  systemSlots_.clear();
  // Last made, first freed: a system may lean on one that existed before it.
  while (!systems_.empty()) systems_.pop_back();
  if (g_current == this) g_current = previousCurrent_;
}

World& World::Current() {
  if (!g_current) {
    // A world always exists while the game runs; reaching here is a wiring bug.
    Log::Error("World::Current: no world exists");
    std::abort();
  }
  return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

std::size_t World::NextContextSlot() {
  static std::size_t next = 0;
  return next++;
}
void World::MakeCurrent() { g_current = this; }

std::size_t World::NextSystemSlot() {
  static std::size_t next = 0;
  return next++;
}

void World::AddSystem(std::size_t slot, std::unique_ptr<System> s) {
  System* raw = s.get();
  if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
  systemSlots_[slot] = raw;
  systems_.push_back(std::move(s));
  systemOrder_.push_back(raw);
  ++systemOrderEdits_;
  // A hook may create a system (a UI click making the app's first tween
  // creates the tween engine): the walk in progress then sees it at the end,
  // and the list is put in order before the next walk.
  if (systemWalks_ > 0)
    systemsUnsorted_ = true;
  else
    SortSystems();
}

void World::SortSystems() {
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](System* a, System* b) { return a->order() < b->order(); });
  systemsUnsorted_ = false;
  ++systemOrderEdits_;
}

// The same calls, in the same order, as a walk of every system: one that
// stopped hearing never hears again, and a system made by a listener is
// appended (no sort happens inside a walk), so the rest of the node goes on
// over the whole list from where the listener stood. A system that heeds
// only marked objects is not told of the others: its hook would find
// nothing of theirs.
void World::TellDeactivated(GameObject* g) {
  if (systemsUnsorted_ && systemWalks_ == 0) SortSystems();
  if (listenersAt_ != systemOrderEdits_) {
    deactivationListeners_.clear();
    listenerHearsAll_ = false;
    listenerMarks_ = 0;
    for (std::size_t i = 0; i < systemOrder_.size(); ++i)
      if (System* s = systemOrder_[i]; s->hearsDeactivated_) {
        deactivationListeners_.emplace_back(s, i);
        listenerHearsAll_ |= s->heedsMarks_ == 0;
        listenerMarks_ |= s->heedsMarks_;
      }
    listenersAt_ = systemOrderEdits_;
  }
  auto hears = [g](const System* s) {
    return s->hearsDeactivated_ && (s->heedsMarks_ == 0 || (g->marks() & s->heedsMarks_));
  };
  ++systemWalks_;
  const uint64_t edits = systemOrderEdits_;
  for (std::size_t k = 0; k < deactivationListeners_.size(); ++k) {
    auto [s, at] = deactivationListeners_[k];
    if (hears(s)) s->OnObjectDeactivated(g);
    if (systemOrderEdits_ != edits) {
      for (std::size_t i = at + 1; i < systemOrder_.size(); ++i)
        if (hears(systemOrder_[i])) systemOrder_[i]->OnObjectDeactivated(g);
      break;
    }
  }
  --systemWalks_;
}

template <class F>
void World::ForEachSystem(F&& f) {
  if (systemsUnsorted_ && systemWalks_ == 0) SortSystems();
  ++systemWalks_;
  for (std::size_t i = 0; i < systemOrder_.size(); ++i) f(systemOrder_[i]);
  --systemWalks_;
}

// ----- objects ---------------------------------------------------------------

GameObject* World::NewObject(std::string name, Transform* parent) {
  auto go = std::unique_ptr<GameObject>(new GameObject());
  GameObject* raw = go.get();
  raw->name = std::move(name);
  raw->world_ = this;
  raw->serial_ = ++objectSerial_;
  raw->slot_ = objects_.size();
  objects_.push_back(std::move(go));
  if (staged_) staged_->objects.emplace_back(raw);
  auto t = std::make_unique<Transform>();
  raw->transform_ = t.get();
  t->gameObject_ = raw;
  t->transform_ = t.get();
  t->awoken_ = t->started_ = t->live_ = true;
  t->typeKey_ = &detail::kTypeKey<Transform>;
  t->unusedHooks_ = GameObject::HooksLeftToBase<Transform>();
  raw->components_.push_back(std::move(t));
  if (parent) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
    ++parent->childMoves_;
    raw->transform_->MarkDirty();
  }
  return raw;
}

void World::Register(Component* c) {
  if (staged_) {
    staged_->components.emplace_back(c);
    return;
  }
  c->behaviourIndex_ = behaviours_.size();
  behaviours_.push_back(c);
  const auto index = uint32_t(c->behaviourIndex_);
  if (!(c->unusedHooks_ & Component::kNoFixedUpdate)) fixedUpdaters_.push_back(index);
  if (!(c->unusedHooks_ & Component::kNoUpdate)) updaters_.push_back(index);
  if (!(c->unusedHooks_ & Component::kNoLateUpdate)) lateUpdaters_.push_back(index);
  pendingStart_.emplace_back(c);
  ++startWakes_;
  if (buildDepth_ > 0) {
    pendingAwake_.emplace_back(c);
  } else if (ActiveNow(c->gameObject())) {
    AwakeAndEnable(c);
  }
}

void World::AwakeAndEnable(Component* c) {
  Ref<Component> ref(c);
  GameObject* go = c->gameObject();
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (!ref || c->destroyRequested_ || go->destroyRequested_) return;
  if (c->enabled_ && !c->live_ && ActiveNow(go)) {
    c->live_ = true;
    NoteStartWake(c);
    c->OnEnable();
  }
}

// activeInHierarchy through the memo: a node's answer is its own switch and
// its parent's answer, each worked out once per edit count.
bool World::ActiveNow(GameObject* g) {
  if (g->activeMemoAt_ == activityEdits_) {
#ifndef NDEBUG
    // An edit that did not move the count would leave answers stale.
    if (g->activeMemo_ != g->activeInHierarchy()) {
      Log::Error("World::ActiveNow: a stale answer for '" + g->name + "'");
      std::abort();
    }
#endif
    return g->activeMemo_;
  }
  const Transform* p = g->transform()->parent();
  const bool on = g->activeSelf_ && (!p || ActiveNow(p->gameObject()));
  g->activeMemo_ = on;
  g->activeMemoAt_ = activityEdits_;
  return on;
}

void World::BeginStaging(StagedTree& out) { staged_ = &out; }

void World::EndStaging() {
  if (!staged_) return;
  // The frame's lists make room now, in the quiet frame that built the
  // spare, for what adopting it will add: growing one of them inside a gate's
  // frame copied the whole list (every component of the scene) there.
  stagedWaiting_ += staged_->components.size();
  // Not in a gate's frame or the one after it (a spare staged there by
  // another stock): growing now would put the copy where it was to be kept out.
  if (time_.frameCount <= adoptedAtFrame_ + 1) {
    staged_ = nullptr;
    return;
  }
  auto roomFor = [](auto& v, std::size_t more) {
    const std::size_t need = v.size() + more;
    if (v.capacity() < need) v.reserve(std::max(need, v.capacity() * 2));
  };
  roomFor(behaviours_, stagedWaiting_);
  roomFor(fixedUpdaters_, stagedWaiting_);
  roomFor(updaters_, stagedWaiting_);
  roomFor(lateUpdaters_, stagedWaiting_);
  roomFor(pendingStart_, stagedWaiting_);
  roomFor(dormantStart_, stagedWaiting_);
  staged_ = nullptr;
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
  if (buildDepth_ <= 0) return;
  if (--buildDepth_ == 0) FlushBuildQueue();
}

void World::FlushBuildQueue() {
  // Awake may create more objects; they join the end of the queue.
  for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i].get();
    if (c && ActiveNow(c->gameObject())) AwakeAndEnable(c);
  }
  pendingAwake_.clear();
}

namespace {
// A tree's nodes, parents first, in child order: gathered before any
// callback runs, so no child list needs copying
// (a frame of trap deaths deactivates thousands of nodes).
// Parents first, each subtree before the next sibling. Most nodes of a
// soldier are leaves (its meshes), so a leaf is listed without a call.
void GatherTree(GameObject* go, std::vector<Ref<GameObject>>& out) {
  out.emplace_back(go);
  for (Transform* t : go->transform()->children()) {
    if (t->children().empty())
      out.emplace_back(t->gameObject());
    else
      GatherTree(t->gameObject(), out);
  }
}
}  // namespace

bool World::StagedTree::WhollyUnder(const GameObject* root) const {
  if (!root || objects.empty() || objects.front().get() != root) return false;
  const Transform* top = root->transform();
  for (const Ref<GameObject>& o : objects)
    if (o && !o->transform()->IsChildOf(top)) return false;
  for (const Ref<Component>& c : components)
    if (c && !c->gameObject()->transform()->IsChildOf(top)) return false;
  return true;
}

GameObject* World::StagedTree::WaitingRoot(const GameObject* holder) const {
  GameObject* root = objects.empty() ? nullptr : objects.front().get();
  if (!root || root->destroyRequested() || !holder || root->transform()->parent() != holder->transform())
    return nullptr;
  return root;
}

void World::StagedTree::DestroyAll() const {
  for (const Ref<GameObject>& o : objects)
    if (o) cf::Destroy(o.get());
}

GameObject* World::AdoptNewestWaiting(std::vector<StagedTree>& stock, const GameObject* holder, Transform* parent) {
  if (staging()) return nullptr;
  while (!stock.empty()) {
    StagedTree s = std::move(stock.back());
    stock.pop_back();
    if (GameObject* root = s.WaitingRoot(holder)) {
      AdoptStaged(s, parent);
      return root;
    }
  }
  return nullptr;
}

void World::AdoptStaged(const StagedTree& tree, Transform* parent) {
  GameObject* root = tree.objects.empty() ? nullptr : tree.objects.front().get();
  if (!root) return;
  BuildScope scope(*this);
  // Each object moves to the end of the list, in the order it was made,
  // and leaves a hole, closed up with the frame's destructions.
  for (const Ref<GameObject>& r : tree.objects) {
    GameObject* g = r.get();
    if (!g) continue;
    g->serial_ = ++objectSerial_;
    if (g->slot_ < objects_.size() && objects_[g->slot_].get() == g) {
      std::unique_ptr<GameObject> own = std::move(objects_[g->slot_]);
      NoteObjectHole(g->slot_);
      g->slot_ = objects_.size();
      objects_.push_back(std::move(own));
    }
  }
  stagedWaiting_ -= std::min(stagedWaiting_, tree.components.size());
  adoptedAtFrame_ = time_.frameCount;
  root->transform()->SetParent(parent, false);
  for (const Ref<Component>& r : tree.components)
    if (Component* c = r.get(); c && !c->destroyRequested_) Register(c);
}

void World::ActivateTree(GameObject* root) {
  if (buildDepth_ > 0) return;  // the build flush wakes everything active
  std::vector<Ref<GameObject>> nodes = Borrow(spareNodeLists_);
  GatherTree(root, nodes);
  std::vector<Ref<Component>> comps = Borrow(spareComponentLists_);
  for (auto& n : nodes) {
    GameObject* g = n.get();
    if (!g || !ActiveNow(g) || g->destroyRequested_) continue;
    comps.clear();
    for (auto& c : g->components_) comps.emplace_back(c.get());
    for (auto& cr : comps)
      if (Component* c = cr.get(); c && !ComponentCast<Transform>(c)) AwakeAndEnable(c);
  }
  GiveBack(spareComponentLists_, comps);
  GiveBack(spareNodeLists_, nodes);
}

void World::DeactivateTree(GameObject* root, bool /*forDestroy*/) {
  ++deactivateDepth_;
  std::vector<Ref<GameObject>> nodes = Borrow(spareNodeLists_);
  GatherTree(root, nodes);
  std::vector<Ref<Component>> comps = Borrow(spareComponentLists_);
  for (auto& n : nodes) {
    GameObject* g = n.get();
    if (!g) continue;
    // A transform stays live, as ActivateTree never wakes one (it has no
    // OnDisable): left off, it would tell a tree once switched off from a
    // spare that was built dark and never switched. A node with nothing
    // else live (a limb's pivot, most of a soldier) needs no copy of its
    // list, as no OnDisable would run to change it.
    bool anyLive = false;
    for (const auto& c : g->components_) anyLive |= c->live_ && c.get() != g->transform();
    if (anyLive) {
      comps.clear();
      for (auto& c : g->components_) comps.emplace_back(c.get());
      for (auto& cr : comps) {
        Component* c = cr.get();
        if (c && c->live_ && c != g->transform()) {
          c->live_ = false;
          c->OnDisable();
        }
      }
    }
    if (g->marks_ & kMarkCoroutineOwner) coroutines_->StopAllOwnedByObject(g);
    if (!NoListenerHears(g)) TellDeactivated(g);
  }
  GiveBack(spareComponentLists_, comps);
  GiveBack(spareNodeLists_, nodes);
  --deactivateDepth_;
}

void World::DestroyImmediate(GameObject* go) {
  ++destroyBatch_;
  DestroyTree(go);
  if (--destroyBatch_ == 0) CloseObjectHoles();
}

void World::DestroyTree(GameObject* go) {
  if (!go) return;
  Ref<GameObject> ref(go);
  go->destroyRequested_ = true;
  if (go->activeInHierarchy() || tearingDown_) DeactivateTree(go, true);
  if (!ref) return;
  // OnDestroy for the whole subtree, parents first.
  std::vector<Ref<GameObject>> nodes;
  GatherTree(go, nodes);
  for (auto& n : nodes) n.get()->destroyRequested_ = true;
  for (auto& n : nodes) {
    GameObject* g = n.get();
    if (!g) continue;
    for (auto& c : g->components_) {
      c->destroyRequested_ = true;
      if (c->awoken_ && !ComponentCast<Transform>(c.get())) c->OnDestroy();
    }
    coroutines_->StopAllOwnedByObject(g);
    ForEachSystem([&](System* s) {
      if (s->hearsDestroyed_) s->OnObjectDestroyed(g);
    });
  }
  if (Transform* p = go->transform()->parent()) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), go->transform()), sib.end());
    go->transform()->parent_ = nullptr;
    ++activityEdits_;
  }
  // Freed children before parents (post-order). Each leaves an empty entry
  // in the object list, found through its slot: closing the list up per
  // tree made a frame that destroys many small trees (a gate's newcomers
  // dropping their placeholder weapons) walk the whole list once per tree.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    GameObject* g = it->get();
    if (!g) continue;
    for (auto& c : g->components_)
      if (c->behaviourIndex_ != SIZE_MAX && c->behaviourIndex_ < behaviours_.size()) {
        behaviours_[c->behaviourIndex_] = nullptr;
        behavioursDirty_ = true;
      }
  }
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    GameObject* g = it->get();
    if (!g || g->slot_ >= objects_.size() || objects_[g->slot_].get() != g) continue;
    g->transform()->children_.clear();
    const std::size_t slot = g->slot_;
    objects_[slot].reset();
    NoteObjectHole(slot);
  }
}

void World::CloseObjectHoles() {
  if (!objectHoles_) return;
  // Everything before the first hole is already in place.
  std::size_t w = std::min(firstHole_, objects_.size());
  for (std::size_t r = w; r < objects_.size(); ++r) {
    if (!objects_[r]) continue;
    objects_[r]->slot_ = w;
    if (w != r) objects_[w] = std::move(objects_[r]);
    ++w;
  }
  objects_.resize(w);
  objectHoles_ = false;
  firstHole_ = SIZE_MAX;
}

void World::DestroyComponentNow(Component* c) {
  if (!c) return;
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  coroutines_->StopAllOwnedBy(c);
  if (c->behaviourIndex_ < behaviours_.size()) {
    behaviours_[c->behaviourIndex_] = nullptr;
    behavioursDirty_ = true;
  }
  GameObject* go = c->gameObject();
  auto& cs = go->components_;
  auto pos = std::find_if(cs.begin(), cs.end(), [c](const auto& u) { return u.get() == c; });
  if (pos != cs.end()) cs.erase(pos);
}

void World::ApplyDestroyQueue() {
  // OnDestroy may queue more; loop until the queues are empty. One batch:
  // the object list is closed up once, after the last tree.
  ++destroyBatch_;
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& r : comps) DestroyComponentNow(r.get());
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& r : objs) DestroyTree(r.get());
  }
  if (--destroyBatch_ == 0) CloseObjectHoles();
  if (behavioursDirty_) CompactBehaviours();
}

void World::CompactBehaviours() {
  std::vector<uint32_t>& to = behaviourMoves_;
  to.resize(behaviours_.size());
  std::size_t w = 0;
  for (std::size_t r = 0; r < behaviours_.size(); ++r) {
    Component* c = behaviours_[r];
    if (!c) {
      to[r] = kFreedBehaviour;
      continue;
    }
    to[r] = uint32_t(w);
    c->behaviourIndex_ = w;
    behaviours_[w++] = c;
  }
  behaviours_.resize(w);
  behavioursDirty_ = false;
  RemapHookLists(to);
}

// A hook list holds, in creation order, every behaviour whose hook flag is
// clear (flags are only ever set, and a registration appends), plus some
// freed or flagged ones not yet dropped. Carried through the compaction it
// is the list a walk of every behaviour would build, without that walk:
// most behaviours (limbs, UI parts) use no hook at all, and a frame freeing a
// handful of dead soldiers walked all of them three times.
void World::RemapHookLists(const std::vector<uint32_t>& to) {
  auto remap = [&](std::vector<uint32_t>& list, uint8_t unused) {
    std::size_t kept = 0;
    for (uint32_t old : list) {
      const uint32_t now = to[old];
      if (now == kFreedBehaviour || (behaviours_[now]->unusedHooks_ & unused)) continue;
      list[kept++] = now;
    }
    list.resize(kept);
  };
  remap(fixedUpdaters_, Component::kNoFixedUpdate);
  remap(updaters_, Component::kNoUpdate);
  remap(lateUpdaters_, Component::kNoLateUpdate);
}

// ----- scenes ----------------------------------------------------------------

void World::RequestSceneLoad(std::string name) { pendingScene_ = std::move(name); }

void World::ApplyPendingSceneLoad() {
  if (pendingScene_.empty()) return;
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  const SceneBuilder* builder = SceneManager::Find(name);
  if (!builder) {
    Log::Error("LoadScene: no scene named '" + name + "' is registered");
    return;
  }
  ForEachSystem([&](System* s) { s->OnSceneUnloading(); });
  std::vector<Ref<GameObject>> roots;
  for (auto& o : objects_)
    if (o && !o->transform()->parent() && !o->persistent_) roots.emplace_back(o.get());
  ++destroyBatch_;
  for (auto& r : roots) DestroyTree(r.get());
  ApplyDestroyQueue();
  if (--destroyBatch_ == 0) CloseObjectHoles();
  activeScene_ = name;
  ++sceneLoads_;
  stagedWaiting_ = 0;  // the old scene's spares went with it
  BuildScope scope(*this);
  (*builder)();
}

// ----- the frame -------------------------------------------------------------

void World::Step(double realDeltaSeconds) {
  // 2. time
  TimeState& t = time_;
  ++t.frameCount;
  float real = float(std::clamp(realDeltaSeconds, 0.0, double(Time::kMaximumDeltaTime)));
  if (suspended_) {
    StepSuspended(real);
    if (onAfterFrame) onAfterFrame(realDeltaSeconds);
    return;
  }
  t.unscaledDeltaTime = real;
  t.deltaTime = real * t.timeScale;
  t.smoothDeltaTime += (t.deltaTime - t.smoothDeltaTime) * 0.2f;
  t.unscaledTime += real;
  t.time += t.deltaTime;
  Clock::AdvanceInjected(real);

  ForEachSystem([&](System* s) { s->OnFrameBegin(); });
  // 3. Start
  RunStarts();
  // 4. fixed steps
  RunFixedSteps();
  // 5. Update
  RunUpdates();
  ForEachSystem([&](System* s) { s->OnUpdate(); });
  // 6. coroutines
  coroutines_->Tick();
  // 7. tweens
  ForEachSystem([&](System* s) { s->OnTweens(); });
  // 8. LateUpdate
  RunLateUpdates();
  ForEachSystem([&](System* s) { s->OnLateUpdate(); });
  // 9. destruction and scene load
  ApplyDestroyQueue();
  ApplyPendingSceneLoad();
  ForEachSystem([&](System* s) { s->OnFrameEnd(); });
  if (onAfterFrame) onAfterFrame(realDeltaSeconds);
}

void World::StepSuspended(float real) {
  TimeState& t = time_;
  t.unscaledDeltaTime = real;
  t.deltaTime = 0;
  t.unscaledTime += real;
  Clock::AdvanceInjected(real);
  ForEachSystem([&](System* s) {
    if (s->runsWhileSuspended()) s->OnFrameBegin();
  });
  ForEachSystem([&](System* s) {
    if (s->runsWhileSuspended()) s->OnUpdate();
  });
  ForEachSystem([&](System* s) {
    if (s->runsWhileSuspended()) s->OnFrameEnd();
  });
}

// Calls the hook on every started, live component of the list, in creation
// order. Components created by a call wait for the next pass, as they join
// the end of the list; the ones that turned out not to use the hook, and
// destroyed ones, are dropped on the way.
template <uint8_t kUnusedFlag, class Call>
void World::RunHook(std::vector<uint32_t>& list, Call call) {
  const std::size_t n = list.size();
  std::size_t kept = 0;
  for (std::size_t r = 0; r < n; ++r) {
    const uint32_t index = list[r];
    Component* c = behaviours_[index];
    if (!c || (c->unusedHooks_ & kUnusedFlag)) continue;
    list[kept++] = index;
    if (c->started_ && c->live_) call(c);
  }
  list.erase(list.begin() + std::ptrdiff_t(kept), list.begin() + std::ptrdiff_t(n));
}

void World::RunStarts() {
  if (startWakes_ == startWakesSeen_) return;
  startWakesSeen_ = startWakes_;
  // Components created during Start join the end of the pending list and
  // start in this pass too. One woken by a Start behind the cursor waits for
  // the next frame: its wake moved the count (and, once it is dormant, set
  // dormantWoke_), so that pass runs and looks at it.
  std::size_t kept = 0;
  if (dormantWoke_) {
    dormantWoke_ = false;
    for (std::size_t i = 0; i < dormantStart_.size(); ++i) {
      Component* c = dormantStart_[i].get();
      if (!c || c->started_ || c->destroyRequested_) continue;
      if (!c->live_) {
        dormantStart_[kept++] = dormantStart_[i];
        continue;
      }
      c->started_ = true;
      c->Start();
    }
    dormantStart_.resize(kept);
    dormantSweepAt_ = std::max(kDormantSweepMin, kept * 2);
  } else if (dormantStart_.size() >= dormantSweepAt_) {
    // Unwalked, the list keeps the freed (a trap's dead, their bars never
    // shown); dropping them now and then keeps it to the living.
    for (const Ref<Component>& r : dormantStart_)
      if (Component* c = r.get(); c && !c->started_ && !c->destroyRequested_) dormantStart_[kept++] = r;
    dormantStart_.resize(kept);
    dormantSweepAt_ = std::max(kDormantSweepMin, kept * 2);
  }
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].get();
    if (!c || c->started_ || c->destroyRequested_) continue;
    if (!c->live_) {
      c->startDormant_ = true;
      dormantStart_.push_back(pendingStart_[i]);
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
}

void World::RunFixedSteps() {
  TimeState& t = time_;
  t.fixedAccumulator += t.deltaTime;
  int steps = 0;
  const double step = Time::kFixedDeltaTime;
  while (t.fixedAccumulator + 1e-9 >= step && steps < Time::kMaxFixedStepsPerFrame) {
    t.fixedAccumulator -= step;
    t.fixedTime += step;
    ++steps;
    t.inFixedStep = true;
    RunHook<Component::kNoFixedUpdate>(fixedUpdaters_, [](Component* c) { c->FixedUpdate(); });
    ForEachSystem([&](System* s) { s->OnFixedStep(Time::kFixedDeltaTime); });
    t.inFixedStep = false;
  }
  // A stall beyond the step cap drops the excess instead of spiralling.
  if (t.fixedAccumulator >= step) t.fixedAccumulator = std::fmod(t.fixedAccumulator, step);
}

void World::RunUpdates() {
  RunHook<Component::kNoUpdate>(updaters_, [](Component* c) { c->Update(); });
}

void World::RunLateUpdates() {
  RunHook<Component::kNoLateUpdate>(lateUpdaters_, [](Component* c) { c->LateUpdate(); });
}

// ----- Time facade -----------------------------------------------------------

float Time::deltaTime() {
  const TimeState& t = World::Current().time();
  return t.inFixedStep ? kFixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return World::Current().time().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return World::Current().time().smoothDeltaTime; }
float Time::timeScale() { return World::Current().time().timeScale; }
void Time::SetTimeScale(float s) { World::Current().time().timeScale = std::max(0.0f, s); }
double Time::time() { return World::Current().time().time; }
double Time::unscaledTime() { return World::Current().time().unscaledTime; }
double Time::fixedTime() { return World::Current().time().fixedTime; }
uint64_t Time::frameCount() { return World::Current().time().frameCount; }

}  // namespace cf
