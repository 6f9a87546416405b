// Scene objects: GameObject, Transform, Component and the Ref<T> weak handle.
//
// Ownership: the World owns every GameObject; a GameObject owns its
// components (its Transform is always the first). Nothing else holds an
// owning pointer. Fields that point at other scene objects are Ref<T>: a slot
// index plus a generation, so a handle to a destroyed object reads as empty
// instead of dangling. Raw pointers are fine inside one call.
//
// Lifecycle (the frame order lives in world.h):
//   AddComponent      -> Awake + OnEnable at once when the object is active in
//                        the hierarchy (deferred to the end of a build scope
//                        while a template or scene builder is still filling
//                        in fields, so Awake sees the authored values);
//                        an inactive object runs them when first activated.
//   next frame step 3 -> Start (only once active and enabled).
//   SetActive(false)  -> OnDisable of every live component below, their
//                        coroutines stop and systems are told (tweens die).
//   Destroy           -> deferred to step 9: OnDisable, OnDestroy, freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/math.h"

namespace cf {

class World;
class GameObject;
class Transform;
class Component;
class Collider;
struct Collision;
class Coroutine;
struct CoroutineHandle;

struct ObjectId {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t gen = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return index != 0; }
};

// Marks on a GameObject (GameObject::Mark); once set, never cleared.
enum ObjectMark : uint8_t {
  kMarkCoroutineOwner = 1,  // one of its components started a coroutine
  kMarkTweenTarget = 2,     // a tween was bound to it
  kMarkUiHandler = 4,       // it held a press, a drag or the selection
};

// Base of everything a Ref<T> can point at.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ObjectId id() const { return id_; }

  // Resolves a handle; nullptr once the object is gone. Inline: every Ref
  // read goes through it, thousands of times a frame.
  static Object* Resolve(ObjectId id) {
    if (id.index >= s_slotCount) return nullptr;
    const Slot& s = s_slots[id.index];
    return s.gen == id.gen ? s.ptr : nullptr;
  }
  static std::size_t LiveCount();

 private:
  struct Slot {
    Object* ptr = nullptr;
    uint32_t gen = 1;
  };
  friend struct SlotTable;
  // The handle table (object.cpp owns it) as Resolve reads it; slot 0 is
  // never live, so an empty handle resolves to nullptr without a branch of its own.
  static inline const Slot* s_slots = nullptr;
  static inline uint32_t s_slotCount = 0;
  ObjectId id_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}  // NOLINT implicit by design
  T* get() const {
    Object* o = Object::Resolve(id_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT reads like a field of the scene
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { id_ = {}; }
  ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

// Names of the 32 layers; 0 "Default", 2 "Ignore Raycast", 5 "UI" as common
// engines have them; the game names the rest from its settings.
class Layers {
 public:
  static constexpr int kCount = 32;
  static const std::string& LayerToName(int layer);
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  static void SetName(int layer, std::string name);
  // Bit mask of the named layers; unknown names are skipped.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

void Destroy(GameObject* go);
void Destroy(Component* c);
void DontDestroyOnLoad(GameObject* go);

namespace detail {
// One address per component type: the id AddComponent stamps on what it makes.
template <class T>
inline constexpr char kTypeKey = 0;
}  // namespace detail

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const { return transform_; }
  World& world() const;

  // The behaviour switch of common engines: a disabled component gets no
  // Update / FixedUpdate / LateUpdate, but keeps its coroutines.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Hooks, in the order the runtime calls them. Which of the per-frame three
  // a component overrides is read from its type when it is added (and a
  // base hook reached through a call says so too), and the frame skips the
  // rest (most components override one hook, if any).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() { unusedHooks_ |= kNoFixedUpdate; }
  virtual void Update() { unusedHooks_ |= kNoUpdate; }
  virtual void LateUpdate() { unusedHooks_ |= kNoLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*c*/) {}
  virtual void OnCollisionStay(const Collision& /*c*/) {}
  virtual void OnCollisionExit(const Collision& /*c*/) {}
  // The app went to the background (true) or came back (false); the app is quitting.
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Coroutines owned by this component (see coroutine.h). Starting one on an
  // inactive object logs a warning and starts nothing, as in common engines.
  CoroutineHandle StartCoroutine(Coroutine&& c);
  void StopCoroutine(CoroutineHandle h);
  void StopAllCoroutines();

  // A part of the UI tree (a UiPart): the UI walk reads every component of
  // every element each frame, and this spares it a dynamic_cast for each.
  bool isUiPart() const { return uiPart_; }

  // Lifecycle state, read by the runtime.
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  bool live() const { return live_; }  // OnEnable ran without a matching OnDisable
  // False when the type keeps the base OnApplicationPause: an advert's pause
  // and resume then need not call every transform and limb of the scene.
  bool hearsApplicationPause() const { return !(unusedHooks_ & kNoApplicationPause); }
  bool destroyRequested() const { return destroyRequested_; }

 protected:
  bool uiPart_ = false;

 private:
  friend class GameObject;
  friend class World;
  friend void Destroy(Component*);
  template <class T>
  friend T* ComponentCast(Component* c);
  static constexpr uint8_t kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4, kNoApplicationPause = 8;
  GameObject* gameObject_ = nullptr;
  // Its object's, kept here too: reaching it through the object cost a
  // cache miss per soldier each time a crowd frame read a position.
  Transform* transform_ = nullptr;
  uint8_t unusedHooks_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;
  bool destroyRequested_ = false;
  // A Start pass passed it by while it was not live: it waits in the
  // world's dormant list, which is walked again only once one of them wakes.
  bool startDormant_ = false;
  std::size_t behaviourIndex_ = SIZE_MAX;
  const void* typeKey_ = nullptr;  // &detail::kTypeKey<its own type>, when AddComponent made it
};

// dynamic_cast<T*> for a component, answered mostly without one: a lookup
// compares the type id AddComponent stamped, and whether some other type is
// a T is learnt by one dynamic_cast per pair of types and remembered (the
// answer depends on the two types alone). GetComponent asks this of every
// component it passes, which made the casts a visible share of a frame.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_base_of_v<Component, T> && !std::is_const_v<T>) {
    const void* key = c->typeKey_;
    if (key == &detail::kTypeKey<T>) return static_cast<T*>(c);
    if (!key) return dynamic_cast<T*>(c);
    if constexpr (std::is_final_v<T>) {
      return nullptr;
    } else {
      struct Known {
        const void* key;
        bool isA;
      };
      static thread_local Known known[16];
      static thread_local unsigned count = 0;
      for (unsigned i = 0; i < count; ++i)
        if (known[i].key == key) return known[i].isA ? static_cast<T*>(c) : nullptr;
      T* t = dynamic_cast<T*>(c);
      if (count < 16) known[count++] = {key, t != nullptr};
      return t;
    }
  } else if constexpr (!std::is_base_of_v<Component, T>) {
    // An interface the component implements (a pool's spawn hook): whether
    // its type has it, and where the interface sits in it, depend on the
    // component's type alone (AddComponent stamps the type it made), so
    // both are learnt by the first cast and remembered.
    const void* key = c->typeKey_;
    if (!key) return dynamic_cast<T*>(c);
    struct Known {
      const void* key;
      std::ptrdiff_t offset;
      bool isA;
    };
    static thread_local Known known[16];
    static thread_local unsigned count = 0;
    for (unsigned i = 0; i < count; ++i)
      if (known[i].key == key)
        return known[i].isA ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + known[i].offset) : nullptr;
    T* t = dynamic_cast<T*>(c);
    if (count < 16) {
      const std::ptrdiff_t at = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
      known[count++] = {key, at, t != nullptr};
    }
    return t;
  } else {
    return dynamic_cast<T*>(c);
  }
}

// Hung on a transform by a system that keeps copies of its world values
// (physics keeps each collider's world shape): every bump of the node's
// version files the watch in `changed`, once until the system has looked
// and cleared `queued`, so the system re-reads only the nodes that moved
// instead of checking every one it keeps.
struct TransformWatch {
  std::vector<TransformWatch*>* changed = nullptr;
  bool queued = false;
};

class Transform final : public Component {
 public:
  // Local values (relative to the parent).
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  // The same store for a caller that already holds q.Normalized() (the rig
  // keeps its limbs' rotations that way): normalising again could move the
  // last bit, and costs a square root and four divisions per limb.
  void SetNormalizedLocalRotation(Quat normalized);
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }
  void SetLocalScale(Vec3 s);

  // World values, cached and recomputed lazily after any change above.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  void Translate(Vec3 d) { SetPosition(position() + d); }
  void Rotate(Vec3 eulerDeg) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDeg)); }
  void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());

  // Hierarchy. SetParent keeps the world pose unless worldPositionStays is false.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t i) const { return children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  Transform* Find(std::string_view childName) const;  // direct children only, "a/b" paths allowed
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;

  // Moves on with every change of this transform or an ancestor that follows
  // a read of its world values, so a version kept beside what was read tells
  // whether that is stale (physics uses it to skip unchanged colliders).
  // Changes to a node nobody read since its last bump do not bump it again
  // (a move, which leaves rotations as they were, asks only whether its
  // matrix was read), and a SetRotation that stores the local rotation
  // already there changes nothing and bumps nothing.
  uint64_t version() const { return version_; }
  // Bumps whenever any transform anywhere changes (lets physics queries skip
  // re-reading a thousand colliders when nothing moved since the last look).
  static uint64_t changeCount() { return s_changeCount; }
  // Moves on when a child's local position is set or a child joins (not
  // when one leaves): while it stands still, every child that was here is
  // where it was. The crowd list leans on it to skip re-reading the crowd.
  uint64_t childMoves() const { return childMoves_; }
  // At most one watch per node; the watcher takes it off before the node goes.
  TransformWatch* watch() const { return watch_; }
  void SetWatch(TransformWatch* w) { watch_ = w; }

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();  // the local pose changed in any way
  void MarkMoved();  // only the local position changed
  void MarkSubtreeDirty();
  void MarkSubtreeMoved();
  void QueueWatch();
  void Recompute() const;
  void UnmarkParent() const;
  void UnmarkParentRotation() const;
  bool SameLocalRotation(Quat q) const;

  // Laid out by use: a pose write (a crowd frame makes five per soldier, on
  // transforms scattered through memory) touches only the first group, so
  // it costs one or two cache lines instead of three.
  mutable bool dirty_ = true;
  mutable bool rotationDirty_ = true;
  // Every node below has its matrix stale (kBelowMatrix), its rotation
  // stale (kBelowRotation), so its own subtree is marked: a marking walk
  // stops here instead of visiting each child. Headless, no one reads a
  // soldier's limbs, and a crowd's frame was mostly the cache misses of
  // visiting them.
  static constexpr uint8_t kBelowMatrix = 1, kBelowRotation = 2, kBelowBoth = 3;
  mutable uint8_t belowStale_ = 0;
  Vec3 localPosition_{};
  Quat localRotation_{};
  uint64_t version_ = 1;
  TransformWatch* watch_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t childMoves_ = 0;
  Vec3 localScale_{1, 1, 1};
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Mat4 world_;
  static inline uint64_t s_changeCount = 0;
};

class GameObject final : public Object {
 public:
  // Creates a live object in the current world (under `parent` if given).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform* transform() const { return transform_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool destroyRequested() const { return destroyRequested_; }

  // Persistence across scene loads (roots only, as in common engines).
  bool persistent() const { return persistent_; }
  // Creation order within its world (later objects have larger serials).
  uint64_t serial() const { return serial_; }

  // What the engine's services have noted of this object, set for good
  // (ObjectMark bits). A tree going dark tells the coroutine scheduler and
  // the listening systems of every node, and most nodes (a soldier's limbs)
  // never owned a coroutine, had a tween or took a press: a node without
  // the marks they heed is skipped instead of looked up in each.
  uint8_t marks() const { return marks_; }
  void Mark(uint8_t m) { marks_ |= m; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    static_cast<Component*>(raw)->typeKey_ = &detail::kTypeKey<T>;
    static_cast<Component*>(raw)->unusedHooks_ = HooksLeftToBase<T>();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyRequested_)
        if (T* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (!c->destroyRequested_)
        if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Active objects only, as in common engines.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend void Destroy(GameObject*);
  friend void DontDestroyOnLoad(GameObject*);
  GameObject() = default;
  void Attach(std::unique_ptr<Component> c);
  // The per-frame hooks a type does not override, known from its type: a
  // component that is never called (disabled, or on an inactive child such
  // as a soldier's health bar) would otherwise never learn it and stay in
  // the frame's hook lists, costing a cache miss per frame each. A hook
  // that is overloaded or not public counts as used.
  template <class T>
  static constexpr uint8_t HooksLeftToBase() {
    using Hook = void (Component::*)();
    uint8_t m = 0;
    if constexpr (requires { &T::FixedUpdate; })
      if constexpr (std::is_same_v<decltype(&T::FixedUpdate), Hook>) m |= Component::kNoFixedUpdate;
    if constexpr (requires { &T::Update; })
      if constexpr (std::is_same_v<decltype(&T::Update), Hook>) m |= Component::kNoUpdate;
    if constexpr (requires { &T::LateUpdate; })
      if constexpr (std::is_same_v<decltype(&T::LateUpdate), Hook>) m |= Component::kNoLateUpdate;
    using PauseHook = void (Component::*)(bool);
    if constexpr (requires { &T::OnApplicationPause; })
      if constexpr (std::is_same_v<decltype(&T::OnApplicationPause), PauseHook>) m |= Component::kNoApplicationPause;
    return m;
  }

  World* world_ = nullptr;
  uint64_t serial_ = 0;
  std::size_t slot_ = 0;  // its place in the world's object list
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool persistent_ = false;
  bool destroyRequested_ = false;
  uint8_t marks_ = 0;
  // activeInHierarchy as the world last worked it out, valid while the
  // world's activity edit count still equals activeMemoAt_ (see World::ActiveNow).
  bool activeMemo_ = false;
  uint64_t activeMemoAt_ = 0;
};

// Deferred destruction (applied at step 9 of the frame).
void Destroy(GameObject* go);
void Destroy(Component* c);
// Marks a root object (or the root of the given object) as persistent.
void DontDestroyOnLoad(GameObject* go);

// ----- template bodies -------------------------------------------------------

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* ch : transform_->children())
    if (T* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}
template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  GetComponents<T>(out);
  for (Transform* ch : transform_->children()) ch->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}
template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

// Readable type name ("SoldierBase" for cf::SoldierBase), for log texts.
std::string TypeNameOf(const std::type_info& ti);
template <class T>
std::string TypeName() {
  return TypeNameOf(typeid(T));
}

}  // namespace cf
