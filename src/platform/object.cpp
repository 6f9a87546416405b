#include "platform/object.h"

#include <cxxabi.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/coroutine.h"
#include "platform/log.h"
#include "platform/world.h"

namespace cf {

// ----- handle slots ----------------------------------------------------------

struct SlotTable {
  std::vector<Object::Slot> slots{Object::Slot{}};  // slot 0 is never used
  std::vector<uint32_t> freeList;
  std::size_t live = 0;
  void Publish() {
    Object::s_slots = slots.data();
    Object::s_slotCount = uint32_t(slots.size());
  }
};

namespace {
SlotTable& Slots() {
  static SlotTable t;
  return t;
}
}  // namespace

Object::Object() {
  SlotTable& t = Slots();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = uint32_t(t.slots.size());
    t.slots.push_back(Slot{});
    t.Publish();
  }
  t.slots[index].ptr = this;
  id_ = {index, t.slots[index].gen};
  ++t.live;
}

Object::~Object() {
  SlotTable& t = Slots();
  Slot& s = t.slots[id_.index];
  s.ptr = nullptr;
  ++s.gen;
  t.freeList.push_back(id_.index);
  --t.live;
}

std::size_t Object::LiveCount() { return Slots().live; }

// ----- layers ----------------------------------------------------------------

namespace {
std::array<std::string, Layers::kCount>& LayerNames() {
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

const std::string& Layers::LayerToName(int layer) {
  static const std::string empty;
  if (layer < 0 || layer >= kCount) return empty;
  return LayerNames()[std::size_t(layer)];
}

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  const auto& n = LayerNames();
  for (int i = 0; i < kCount; ++i)
    if (n[std::size_t(i)] == name) return i;
  return -1;
}

void Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) return;
  LayerNames()[std::size_t(layer)] = std::move(name);
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

// ----- component -------------------------------------------------------------

Component::~Component() = default;

World& Component::world() const { return gameObject_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!gameObject_ || destroyRequested_) return;
  if (on) {
    if (awoken_ && !live_ && gameObject_->activeInHierarchy() && !world().building()) {
      live_ = true;
      world().NoteStartWake(this);
      OnEnable();
    }
  } else if (live_) {
    live_ = false;
    OnDisable();
  }
}

CoroutineHandle Component::StartCoroutine(Coroutine&& c) {
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Warning("Coroutine '" + TypeNameOf(typeid(*this)) + "' couldn't be started: the object '" +
                 (gameObject_ ? gameObject_->name : std::string("?")) + "' is inactive");
    Coroutine drop = std::move(c);
    return {};
  }
  return world().coroutines().Start(this, std::move(c));
}

void Component::StopCoroutine(CoroutineHandle h) {
  if (gameObject_) world().coroutines().Stop(h);
}

void Component::StopAllCoroutines() {
  if (gameObject_) world().coroutines().StopAllOwnedBy(this);
}

// ----- transform -------------------------------------------------------------

void Transform::MarkDirty() {
  ++s_changeCount;
  MarkSubtreeDirty();
}

void Transform::MarkMoved() {
  ++s_changeCount;
  MarkSubtreeMoved();
}

void Transform::MarkSubtreeDirty() {
  dirty_ = true;
  rotationDirty_ = true;
  ++version_;
  if (watch_ && !watch_->queued) [[unlikely]]
    QueueWatch();
  if (belowStale_ == kBelowBoth) return;
  // A child whose two caches are both stale has not been read since its last
  // bump, and neither has anything below it (reading a node refreshes its
  // ancestors first), so its subtree is already marked: a limb posed twice in
  // a frame walks its weapon and hands once.
  for (Transform* c : children_)
    if (!(c->dirty_ && c->rotationDirty_)) c->MarkSubtreeDirty();
  belowStale_ = kBelowBoth;
}

// A move leaves every world rotation below as it was (they are products of
// local rotations only), so only the matrices go stale: a crowd's container
// stepping along the road keeps its soldiers' rotations, which physics reads
// for every collider it re-files. A child whose matrix is stale has a stale
// matrix all the way down, as above.
void Transform::MarkSubtreeMoved() {
  dirty_ = true;
  ++version_;
  if (watch_ && !watch_->queued) [[unlikely]]
    QueueWatch();
  if (belowStale_ & kBelowMatrix) return;
  for (Transform* c : children_)
    if (!c->dirty_) c->MarkSubtreeMoved();
  belowStale_ |= kBelowMatrix;
}

// A node whose cache was just refreshed is no longer stale, so no ancestor
// may still claim that everything below it is. Only the parent needs
// telling: a read refreshes the same cache of every ancestor first, and each
// of those refreshes told its own parent.
void Transform::UnmarkParent() const {
  if (parent_) parent_->belowStale_ &= uint8_t(~kBelowMatrix);
}
void Transform::UnmarkParentRotation() const {
  if (parent_) parent_->belowStale_ &= uint8_t(~kBelowRotation);
}

// Whether a world rotation write would store the local rotation already
// there, bit for bit: then every cache below stays what it would be worked
// out to again (a path tween faces the crowd along a straight road every
// frame). Local writes stay plain writes: the rig's shared poses are held
// to the versions a plain local write leaves.
bool Transform::SameLocalRotation(Quat q) const {
  static_assert(sizeof(Quat) == 16);
  uint64_t a[2], b[2];
  std::memcpy(a, &q, 16);
  std::memcpy(b, &localRotation_, 16);
  return a[0] == b[0] && a[1] == b[1];
}

// Apart from the walk above, which runs for every limb a rig poses: its
// frame stays small enough to need no saved registers.
[[gnu::noinline]] void Transform::QueueWatch() {
  watch_->queued = true;
  watch_->changed->push_back(watch_);
}

void Transform::Recompute() const {
  if (!dirty_) return;
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  world_ = parent_ ? Mat4::MulAffine(parent_->localToWorldMatrix(), local) : local;
  worldPosition_ = {world_.m[12], world_.m[13], world_.m[14]};
  dirty_ = false;
  UnmarkParent();
}

Quat Transform::rotation() const {
  // World rotation is derived on demand: most nodes (limbs, panels) are only
  // ever read as a matrix by the renderer.
  if (rotationDirty_) {
    worldRotation_ = parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
    rotationDirty_ = false;
    UnmarkParentRotation();
  }
  return worldRotation_;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  if (parent_) ++parent_->childMoves_;
  MarkMoved();
}
void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q.Normalized();
  MarkDirty();
}
void Transform::SetNormalizedLocalRotation(Quat normalized) {
  localRotation_ = normalized;
  MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkDirty();
}

Vec3 Transform::position() const {
  Recompute();
  return worldPosition_;
}
const Mat4& Transform::localToWorldMatrix() const {
  Recompute();
  return world_;
}
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Scale(s, p->localScale_);
  return s;
}

void Transform::SetPosition(Vec3 p) {
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(p);
    ++parent_->childMoves_;
  } else {
    localPosition_ = p;
  }
  MarkMoved();
}

void Transform::SetRotation(Quat q) {
  const Quat n = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q.Normalized();
  if (SameLocalRotation(n)) return;
  localRotation_ = n;
  MarkDirty();
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
  Vec3 d = worldPoint - position();
  if (d.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  GameObject* go = gameObject();
  bool wasActive = go->activeInHierarchy();
  // The world pose is read only to be kept: a spare taken out for a gate
  // keeps its local pose, and reading its world values first would work
  // out its whole chain for nothing.
  Vec3 wp, ws;
  Quat wr;
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  }
  parent_ = parent;
  ++go->world().activityEdits_;
  if (parent_) {
    parent_->children_.push_back(this);
    ++parent_->childMoves_;
  }
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * wr).Normalized() : wr;
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  MarkDirty();
  bool nowActive = go->activeInHierarchy();
  if (wasActive != nowActive) {
    if (nowActive)
      go->world().ActivateTree(go);
    else
      go->world().DeactivateTree(go, false);
  }
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  index = std::clamp(index, 0, int(s.size()));
  s.insert(s.begin() + index, this);
}
void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? int(parent_->children_.size()) : 0); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// ----- game object -----------------------------------------------------------

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return World::Current().NewObject(std::move(name), parent);
}

GameObject::~GameObject() {
  // Components go in reverse order so later ones may still see earlier ones.
  while (!components_.empty()) components_.pop_back();
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  bool was = activeInHierarchy();
  activeSelf_ = on;
  ++world_->activityEdits_;
  bool now = activeInHierarchy();
  if (was == now) return;
  // An object waiting for its destruction does not wake again, but it does
  // go dark: left live, its colliders and renderers would go on answering
  // until the end of the frame and never hear OnDisable before being freed.
  if (!now)
    world_->DeactivateTree(this, false);
  else if (!destroyRequested_)
    world_->ActivateTree(this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->transform_ = transform_;
  components_.push_back(std::move(c));
  world_->Register(raw);
}

GameObject* GameObject::Find(std::string_view name) {
  for (const auto& o : World::Current().objects())
    if (o && o->name == name && !o->destroyRequested_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (const auto& o : World::Current().objects())
    if (o && o->tag == tag && !o->destroyRequested_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (const auto& o : World::Current().objects())
    if (o && o->tag == tag && !o->destroyRequested_ && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

void Destroy(GameObject* go) {
  if (!go || go->destroyRequested_) return;
  go->destroyRequested_ = true;
  go->world_->destroyObjects_.push_back(go);
}

void Destroy(Component* c) {
  if (!c || c->destroyRequested_) return;
  if (ComponentCast<Transform>(c)) {
    Log::Error("Destroy: a Transform cannot be destroyed on its own; destroy its object");
    return;
  }
  c->destroyRequested_ = true;
  c->gameObject()->world().destroyComponents_.push_back(c);
}

void DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  go->transform()->root()->gameObject()->persistent_ = true;
}

std::string TypeNameOf(const std::type_info& ti) {
  int status = 0;
  char* dem = abi::__cxa_demangle(ti.name(), nullptr, nullptr, &status);
  std::string n = (status == 0 && dem) ? dem : ti.name();
  std::free(dem);
  // Drop namespaces and template arguments' namespaces ("cf::Foo" -> "Foo").
  std::size_t lt = n.find('<');
  std::string head = n.substr(0, lt);
  std::size_t colon = head.rfind("::");
  if (colon != std::string::npos) n = n.substr(colon + 2);
  return n;
}

}  // namespace cf
