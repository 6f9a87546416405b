#include "platform/physics.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/log.h"
#include "platform/physics_geometry.h"

namespace cf {

// A collider's world shape written into `s` (Collider::ComputeWorldShape's answer).
static void WorldShapeInto(const Collider& col, WorldShape& s);

// ----- broad phase and bookkeeping ---------------------------------------------

namespace {

constexpr int kOversizeCells = 64;   // more cells than this: tested by every query instead
constexpr int kMaxQueryCells = 256;  // a query wider than this walks every collider
// A new cell starts with room for a packed crowd (a battle's melee holds
// about twenty entries a cell): an army arriving on fresh ground would
// otherwise grow each of its cells step by step.
constexpr std::size_t kCellReserve = 16;
constexpr std::size_t kFirstCells = 1024;

enum class PairKind : uint8_t { Trigger, Collision };
enum Phase { kTriggerEnter, kTriggerExit, kCollisionEnter, kCollisionStay, kCollisionExit, kPhaseCount };

struct PairRec {
  uint32_t other;
  uint32_t otherSeq;
  PairKind kind;
};

struct Found {
  uint32_t other;
  uint32_t otherSeq;
  PairKind kind;
  geom::Contact contact;
  Vec3 relativeVelocity;
};

// A node carrying colliders of ours: its changes list it for the next sync.
struct NodeWatch : TransformWatch {
  Transform* t = nullptr;       // null once no collider of ours is on it
  uint32_t first = UINT32_MAX;  // its proxies, linked through Proxy::nextOnNode
};

struct Proxy {
  // What every candidate test reads first, together in one cache line.
  uint32_t stamp = 0;
  uint32_t seq = 0;
  // A trigger or a dynamic body, as of this step's pair search: two proxies
  // that are neither (kinematic or static solids) never make a pair.
  bool active = false;
  // Its collider's isTrigger and whether its body is dynamic, as of this
  // step's pair search (no game code runs during it): a candidate test reads
  // them here beside `body` instead of from the collider and the body.
  bool trigger = false;
  bool dynamic = false;
  uint32_t orderPos = 0;  // where it sits in the registration order (in the padding before `body`)
  Rigidbody* body = nullptr;
  Bounds box;  // = shape.bounds
  Collider* col = nullptr;
  const Transform* t = nullptr;  // col's, cached for the per-step version check

  uint64_t tver = 0;
  uint32_t pver = 0;
  int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // cell range (empty when x1 < x0)
  bool oversize = false;
  // Which cell each of its entries is in and where in that cell (x-major
  // over the range), so the pair search and leaving a crowded cell neither
  // hash the cell key nor search the cell. Most colliders touch at most
  // four cells: those are kept in place, a first filing allocates nothing.
  struct GridSlot {
    uint32_t cell, pos;
  };
  static constexpr std::size_t kInlineSlots = 4;
  GridSlot inlineSlots[kInlineSlots];
  std::vector<GridSlot> moreSlots;
  std::size_t cellCount() const { return x1 < x0 ? 0 : std::size_t(x1 - x0 + 1) * std::size_t(z1 - z0 + 1); }
  GridSlot* slots() { return cellCount() <= kInlineSlots ? inlineSlots : moreSlots.data(); }
  WorldShape shape;
  std::vector<PairRec> contacts;  // pairs this proxy owns, by otherSeq
  // The watch on this collider's node, and the next proxy on the same node.
  NodeWatch* node = nullptr;
  uint32_t nextOnNode = UINT32_MAX;
  bool dirty = false;  // listed for the next sync to look at
};

// Open-addressing map from a cell key to a slot in `cells`. Cells are never
// removed: an emptied cell keeps its (empty) list for the next visitor.
class CellMap {
 public:
  int Find(uint64_t key) const {
    if (keys_.empty()) return -1;
    std::size_t mask = keys_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      if (keys_[i] == kEmpty) return -1;
      if (keys_[i] == key) return vals_[i];
    }
  }
  int FindOrAdd(uint64_t key, int nextValue, bool& added) {
    if ((count_ + 1) * 2 > keys_.size()) Grow();
    std::size_t mask = keys_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      if (keys_[i] == key) {
        added = false;
        return vals_[i];
      }
      if (keys_[i] == kEmpty) {
        keys_[i] = key;
        vals_[i] = nextValue;
        ++count_;
        added = true;
        return nextValue;
      }
    }
  }
  void Clear() {
    keys_.clear();
    vals_.clear();
    count_ = 0;
  }
  // Room for `more` new cells without growing on the way: a battle's first
  // step files seven hundred new cells, and growing one doubling at a time
  // from a few hundred slots rehashed the first cells three times.
  void Reserve(std::size_t more) {
    if (more == 0) return;
    std::size_t cap = keys_.empty() ? kFirstCapacity : keys_.size();
    while ((count_ + more) * 2 > cap) cap *= 2;
    if (cap > keys_.size()) Rehash(cap);
  }

 private:
  static constexpr uint64_t kEmpty = ~0ull;
  static constexpr std::size_t kFirstCapacity = 256;
  // Both halves of the key must reach the low bits the table is indexed by:
  // multiplying alone left them depending on z only, so every cell of an
  // army's row (one z, many x) probed the same run of slots.
  static std::size_t Hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    return std::size_t(k);
  }
  void Grow() { Rehash(keys_.empty() ? kFirstCapacity : keys_.size() * 2); }
  void Rehash(std::size_t cap) {
    std::vector<uint64_t> oldK = std::move(keys_);
    std::vector<int> oldV = std::move(vals_);
    keys_.assign(cap, kEmpty);
    vals_.assign(cap, -1);
    count_ = 0;
    bool dummy;
    for (std::size_t i = 0; i < oldK.size(); ++i)
      if (oldK[i] != kEmpty) FindOrAdd(oldK[i], oldV[i], dummy);
  }
  std::vector<uint64_t> keys_;
  std::vector<int> vals_;
  std::size_t count_ = 0;
};

// Biased so no reachable cell packs to the map's empty marker (all ones).
uint64_t CellKey(int x, int z) { return (uint64_t(uint32_t(x) + 0x80000000u) << 32) | (uint32_t(z) + 0x80000000u); }
constexpr double kMaxCellIndex = double(1 << 30);  // farther out a collider is tested by every query
// floor(v / cs) clamped to the reachable cells, by truncation: the baseline
// x86-64 target has no rounding instruction, and every sync and query asks
// this four times per collider.
int CellIndex(float v, float cs) {
  const double c = double(v) / cs;
  if (c >= kMaxCellIndex + 1) return int(kMaxCellIndex + 1);
  if (c <= -kMaxCellIndex - 1) return int(-kMaxCellIndex - 1);
  const int i = int(c);
  return i - (double(i) > c ? 1 : 0);
}

// Zero times anything finite is zero; times an infinity or NaN it is NaN.
inline bool Finite(const Bounds& b) {
  const float z = 0.0f * b.min.x + 0.0f * b.min.y + 0.0f * b.min.z + 0.0f * b.max.x + 0.0f * b.max.y + 0.0f * b.max.z;
  return z == z;
}

// Moves a transform by a world offset without inverting its parent's matrix.
void MoveWorld(Transform* t, Vec3 d) {
  Transform* parent = t->parent();
  if (!parent) {
    t->SetLocalPosition(t->localPosition() + d);
    return;
  }
  Vec3 l = parent->rotation().Inverse() * d;
  Vec3 s = parent->lossyScale();
  auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
  t->SetLocalPosition(t->localPosition() + Vec3{div(l.x, s.x), div(l.y, s.y), div(l.z, s.z)});
}

bool HasFlagAll(RigidbodyConstraints set, RigidbodyConstraints f) {
  return (uint32_t(set) & uint32_t(f)) == uint32_t(f);
}

Vec3 MaskFrozen(Vec3 v, RigidbodyConstraints c, bool position) {
  using RC = RigidbodyConstraints;
  if (HasFlag(c, position ? RC::FreezePositionX : RC::FreezeRotationX)) v.x = 0;
  if (HasFlag(c, position ? RC::FreezePositionY : RC::FreezeRotationY)) v.y = 0;
  if (HasFlag(c, position ? RC::FreezePositionZ : RC::FreezeRotationZ)) v.z = 0;
  return v;
}

// Whether two shapes touch, as geom::Overlap answers without a contact: its
// own ball steps (geom::ClosestOnSegment, geom::BallsTouch), so the same
// answer to the last bit, for the kinds a battle's trigger pairs are made of (pick spheres against
// pick spheres and soldiers' capsules), inline; anything else goes to
// geom::Overlap. A battle frame tests thousands of such pairs, and a gate's
// spawn spots hundreds of spheres against soldiers' capsules: the call, the
// kind dispatch and the flipped second call cost more than the test.
inline bool Touch(const WorldShape& a, const WorldShape& b) {
  using K = ColliderShape;
  using geom::BallsTouch;
  using geom::ClosestOnSegment;
  if (a.kind == K::Sphere) {
    if (b.kind == K::Sphere) return BallsTouch(a.center, a.radius, b.center, b.radius);
    if (b.kind == K::Capsule) return BallsTouch(a.center, a.radius, ClosestOnSegment(a.center, b.p0, b.p1), b.radius);
  } else if (a.kind == K::Capsule && b.kind == K::Sphere) {
    return BallsTouch(b.center, b.radius, ClosestOnSegment(b.center, a.p0, a.p1), a.radius);
  }
  return geom::Overlap(a, b, nullptr);
}

}  // namespace

bool PhysicsSystem::TouchForTest(const WorldShape& a, const WorldShape& b) { return Touch(a, b); }

struct PhysicsSystem::Impl {
  std::vector<Proxy> proxies;
  std::vector<uint32_t> freeList;
  // Live proxies in registration order. A collider leaving leaves a hole,
  // closed by the next walk over the order: a trap frame drops a hundred
  // soldiers, and closing each gap at once moved the whole list each time.
  std::vector<uint32_t> order;
  std::size_t orderHoles = 0;
  static constexpr uint32_t kHole = UINT32_MAX;
  const std::vector<uint32_t>& Order() {
    if (orderHoles) {
      std::size_t k = 0;
      for (uint32_t idx : order)
        if (idx != kHole) {
          proxies[idx].orderPos = uint32_t(k);
          order[k++] = idx;
        }
      order.resize(k);
      orderHoles = 0;
    }
    return order;
  }
  std::size_t liveCount() const { return order.size() - orderHoles; }
  std::vector<uint32_t> oversize;
  CellMap cellMap;
  // A cell lists its colliders with what the pair search's first tests need
  // (whose pair it would be, whether this cell starts the collider's column
  // or row of cells), so most neighbours are passed over without touching
  // their proxy. A proxy's slots say where its entries are, so a change of
  // body rewrites them directly.
  static constexpr uint8_t kFirstCol = 1, kFirstRow = 2;
  struct CellEntry {
    uint32_t idx;
    // Its registration when it has a body, else past every registration:
    // one comparison tells a proxy which neighbours' pairs it does not own.
    uint32_t ownKey;
    uint8_t flags;
  };
  static uint32_t OwnKey(const Proxy& p) { return p.body ? p.seq : UINT32_MAX; }
  void RewriteEntries(uint32_t idx) {
    Proxy& p = proxies[idx];
    const uint32_t key = OwnKey(p);
    const Proxy::GridSlot* mine = p.slots();
    for (std::size_t k = 0, n = p.cellCount(); k < n; ++k) cells[mine[k].cell].entries[mine[k].pos].ownKey = key;
  }
  // A cell keeps its active colliders behind the rest (kinematic and
  // static solids): two of the rest never pair, so a solid of the rest
  // looks only at the active part. One list per cell, not two: an army
  // arriving on fresh ground makes hundreds of cells in one step. Active
  // ones last, because they re-file most (a pick sphere is wider than the
  // body it sits on) and joining at the end moves nobody.
  // A proxy's entries are all in the part its `active` names.
  struct Cell {
    std::vector<CellEntry> entries;
    uint32_t rest = 0;  // entries [0, rest) are the rest, [rest, size) active
  };
  // Another proxy's entry moved within `cell`: its slot follows.
  void EntryMoved(uint32_t cell, const CellEntry& e, uint32_t pos) {
    Proxy::GridSlot* theirs = proxies[e.idx].slots();
    std::size_t j = 0;
    while (theirs[j].cell != cell) ++j;  // a handful at most
    theirs[j].pos = pos;
  }
  std::vector<Cell> cells;
  int gx0 = 0, gz0 = 0, gx1 = -1, gz1 = -1;  // cells ever filled
  uint32_t seqCounter = 0;
  uint32_t stamp = 0;
  // What a sync has to look at: nodes whose transform moved (filed by the
  // transforms themselves), then the proxies on them and those whose shape
  // parameters changed. A sync costs what changed, not what exists: a frame
  // of trap deaths syncs once per death, with nothing else moved in between.
  std::vector<TransformWatch*> changedNodes;
  std::vector<uint32_t> dirty;
  std::vector<std::unique_ptr<NodeWatch>> nodeWatches;
  std::vector<NodeWatch*> freeNodeWatches;
  bool attachDirty = false;
  // The objects whose body came or went since the last sync: only colliders
  // at or under them can have found another body (a body is the first one
  // up a collider's parents). An object already gone leaves an empty Ref,
  // and then every collider is looked at again.
  std::vector<Ref<GameObject>> attachRoots;

  struct Event {
    Ref<Collider> a, b;
    uint32_t seqA, seqB;
    geom::Contact contact;
    Vec3 relativeVelocity;  // a's minus b's, as they came in (before any push-out)
  };
  std::vector<Event> events[kPhaseCount];
  std::vector<Found> found;
  // found[] in pair order: (otherSeq << 32 | index), so the sort moves
  // eight bytes a step instead of a whole Found.
  std::vector<uint64_t> foundOrder;
  std::vector<uint32_t> scratch;
  std::vector<Ref<Component>> receivers;

  // Each body leaves everything it sank into without double-counting two
  // floors under it that push the same way; its velocity into them ends.
  void Push(Rigidbody* b, Vec3 want) {
    if (!b->pushed_) {
      b->pushed_ = true;
      b->correction_ = {};
      b->pushVelocity_ = b->velocity;
    }
    float len = want.Length();
    if (len < 1e-9f) return;
    Vec3 dir = want / len;
    float have = Dot(b->correction_, dir);
    if (len > have) b->correction_ += dir * (len - have);
    float into = Dot(b->pushVelocity_, dir);
    if (into < 0) b->pushVelocity_ -= dir * into;
  }

  uint32_t NextStamp() {
    if (++stamp == 0) {
      for (Proxy& p : proxies) p.stamp = 0;
      stamp = 1;
    }
    return stamp;
  }

  Cell* CellAt(int x, int z) {
    int i = cellMap.Find(CellKey(x, z));
    return i < 0 ? nullptr : &cells[std::size_t(i)];
  }

  void RemoveFromGrid(uint32_t idx) {
    Proxy& p = proxies[idx];
    if (p.oversize) {
      oversize.erase(std::find(oversize.begin(), oversize.end(), idx));
      p.oversize = false;
      return;
    }
    // The last entry of its part takes the leaver's place (and the gap a
    // leaver of the rest leaves at the end of its part is filled from the end).
    const std::size_t n = p.cellCount();
    Proxy::GridSlot* mine = p.slots();
    for (std::size_t k = 0; k < n; ++k) {
      const uint32_t ci = mine[k].cell;
      Cell& cell = cells[ci];
      std::vector<CellEntry>& c = cell.entries;
      uint32_t s = mine[k].pos;
      assert(s < c.size() && c[s].idx == idx);
      if (s < cell.rest) {
        const uint32_t lastRest = --cell.rest;
        if (s != lastRest) {
          c[s] = c[lastRest];
          EntryMoved(ci, c[s], s);
        }
        s = lastRest;
      }
      const uint32_t last = uint32_t(c.size() - 1);
      if (s != last) {
        c[s] = c[last];
        EntryMoved(ci, c[s], s);
      }
      c.pop_back();
    }
    p.x1 = p.x0 - 1;
  }

  void InsertInGrid(uint32_t idx, float cs) {
    Proxy& p = proxies[idx];
    const Bounds& b = p.shape.bounds;
    if (!Finite(b)) {
      p.oversize = true;
      oversize.push_back(idx);
      return;
    }
    // The same cell numbers as the re-filing test and the queries: a
    // collider filed by another rounding could sit one cell off from where
    // a query touching it exactly on a cell edge looks.
    const int x0 = CellIndex(b.min.x, cs), x1 = CellIndex(b.max.x, cs);
    const int z0 = CellIndex(b.min.z, cs), z1 = CellIndex(b.max.z, cs);
    const auto far = [](int i) { return std::abs(double(i)) > kMaxCellIndex; };
    if ((double(x1) - x0 + 1) * (double(z1) - z0 + 1) > kOversizeCells || far(x0) || far(x1) || far(z0) || far(z1)) {
      p.oversize = true;
      oversize.push_back(idx);
      return;
    }
    p.x0 = x0, p.x1 = x1, p.z0 = z0, p.z1 = z1;
    // Filed in the part it belongs to now, as the pair search would judge
    // it: a newcomer's trigger filed as inactive would move at once.
    p.active = p.col->isTrigger || (p.body && !p.body->isKinematic);
    if (p.cellCount() > Proxy::kInlineSlots) p.moreSlots.resize(p.cellCount());
    Proxy::GridSlot* mine = p.slots();
    std::size_t k = 0;
    const uint32_t key = OwnKey(p);
    for (int x = p.x0; x <= p.x1; ++x)
      for (int z = p.z0; z <= p.z1; ++z, ++k) {
        bool added;
        int ci = cellMap.FindOrAdd(CellKey(x, z), int(cells.size()), added);
        if (added) {
          // As many cells as the map holds before it grows, in one allocation.
          if (cells.capacity() == 0) cells.reserve(kFirstCells);
          cells.emplace_back().entries.reserve(kCellReserve);
        }
        Cell& cell = cells[std::size_t(ci)];
        std::vector<CellEntry>& c = cell.entries;
        const CellEntry mineHere{idx, key, uint8_t((x == p.x0 ? kFirstCol : 0) | (z == p.z0 ? kFirstRow : 0))};
        uint32_t pos = uint32_t(c.size());
        c.push_back(mineHere);
        if (!p.active) {
          // The first active one makes room at the end of the rest.
          if (pos != cell.rest) {
            c[pos] = c[cell.rest];
            EntryMoved(uint32_t(ci), c[pos], pos);
            c[cell.rest] = mineHere;
          }
          pos = cell.rest++;
        }
        mine[k] = {uint32_t(ci), pos};
      }
    if (gx1 < gx0) {
      gx0 = p.x0, gx1 = p.x1, gz0 = p.z0, gz1 = p.z1;
    } else {
      gx0 = std::min(gx0, p.x0), gx1 = std::max(gx1, p.x1);
      gz0 = std::min(gz0, p.z0), gz1 = std::max(gz1, p.z1);
    }
  }

  void UpdateProxy(uint32_t idx, float cs) {
    Proxy& p = proxies[idx];
    WorldShapeInto(*p.col, p.shape);
    p.tver = p.col->transform()->version();
    p.pver = p.col->paramVersion_;
    Rebin(idx, cs);
  }

  // Files the proxy under the cells of its (new) shape bounds.
  void Rebin(uint32_t idx, float cs) {
    Proxy& p = proxies[idx];
    p.box = p.shape.bounds;
    const Bounds& b = p.shape.bounds;
    if (!p.oversize && p.x1 >= p.x0 && Finite(b)) {
      int x0 = CellIndex(b.min.x, cs), x1 = CellIndex(b.max.x, cs);
      int z0 = CellIndex(b.min.z, cs), z1 = CellIndex(b.max.z, cs);
      if (x0 == p.x0 && x1 == p.x1 && z0 == p.z0 && z1 == p.z1) return;  // same cells: the common case
    }
    RemoveFromGrid(idx);
    InsertInGrid(idx, cs);
  }

  void SetBody(uint32_t idx, Rigidbody* body) {
    Proxy& p = proxies[idx];
    const bool had = p.body != nullptr;
    p.body = body;
    if (had != (body != nullptr)) RewriteEntries(idx);
  }

  void MarkDirty(uint32_t idx) {
    Proxy& p = proxies[idx];
    if (p.dirty) return;
    p.dirty = true;
    dirty.push_back(idx);
  }

  void Watch(uint32_t idx) {
    Proxy& p = proxies[idx];
    Transform* t = p.col->transform();
    auto* w = static_cast<NodeWatch*>(t->watch());
    if (!w) {
      if (freeNodeWatches.empty()) {
        nodeWatches.push_back(std::make_unique<NodeWatch>());
        w = nodeWatches.back().get();
      } else {
        w = freeNodeWatches.back();
        freeNodeWatches.pop_back();
      }
      w->changed = &changedNodes;
      w->t = t;
      w->first = UINT32_MAX;
      t->SetWatch(w);
    }
    assert(w->changed == &changedNodes && w->t == t);
    p.node = w;
    p.nextOnNode = w->first;
    w->first = idx;
  }

  void Unwatch(uint32_t idx) {
    Proxy& p = proxies[idx];
    NodeWatch* w = p.node;
    if (!w) return;
    for (uint32_t* link = &w->first; *link != UINT32_MAX; link = &proxies[*link].nextOnNode)
      if (*link == idx) {
        *link = p.nextOnNode;
        break;
      }
    p.node = nullptr;
    p.nextOnNode = UINT32_MAX;
    if (w->first != UINT32_MAX) return;
    w->t->SetWatch(nullptr);
    w->t = nullptr;
    // Still listed as changed: the next sync hands it back.
    if (!w->queued) freeNodeWatches.push_back(w);
  }

  // The changed nodes' proxies join the dirty list.
  void DrainChangedNodes() {
    for (TransformWatch* tw : changedNodes) {
      auto* w = static_cast<NodeWatch*>(tw);
      w->queued = false;
      if (!w->t) {
        freeNodeWatches.push_back(w);
        continue;
      }
      for (uint32_t i = w->first; i != UINT32_MAX; i = proxies[i].nextOnNode) MarkDirty(i);
    }
    changedNodes.clear();
  }

  // Re-reads one proxy if its transform or shape moved on since it was read.
  // Inlined: a crowd's every collider is asked this in each step's sync.
  __attribute__((always_inline)) void Refresh(uint32_t idx, float cs) {
    Proxy& p = proxies[idx];
    const Transform* t = p.t;
    if (t->version() == p.tver && p.col->paramVersion_ == p.pver) return;
    // A move may be a reparent: keep the body only while it is still above us.
    if (!p.body || (p.body->gameObject() != p.col->gameObject() && !t->IsChildOf(p.body->transform())))
      SetBody(idx, FindBody(p.col));
    UpdateProxy(idx, cs);
  }

  // Every registered collider at or under `t` looks for its body again.
  // They are found through the watches on the nodes that carry them, not by
  // asking every node for its components: a soldier's model is dozens of
  // nodes with two colliders among them, and a gate's newcomers each bring a
  // body.
  void ReattachUnder(const Transform* t) {
    if (auto* w = static_cast<NodeWatch*>(t->watch()); w && w->changed == &changedNodes)
      for (uint32_t i = w->first; i != UINT32_MAX; i = proxies[i].nextOnNode) SetBody(i, FindBody(proxies[i].col));
    for (const Transform* c : t->children()) ReattachUnder(c);
  }

  static Rigidbody* FindBody(const Collider* c) {
    for (const Transform* t = c->transform(); t; t = t->parent())
      if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->live()) return rb;
    return nullptr;
  }

  void Sync(float cs) {
    if (attachDirty) {
      bool everyone = std::any_of(attachRoots.begin(), attachRoots.end(), [](const Ref<GameObject>& r) { return !r; });
      if (everyone) {
        for (uint32_t idx : Order()) SetBody(idx, FindBody(proxies[idx].col));
      } else {
        for (const Ref<GameObject>& root : attachRoots) {
          // A tree that went dark has no collider of ours left in it: a
          // collider is registered only while live, and outside a
          // deactivation walk nothing live sits on an inactive object.
          // (A trap's victim is switched off right after its body went.)
          if (!root->activeInHierarchy() && !root->world().deactivating()) {
            assert(!HasRegisteredCollider(root.get()));
            continue;
          }
          ReattachUnder(root->transform());
        }
      }
      attachRoots.clear();
      attachDirty = false;
    }
    // The dirty list holds the newcomers: each may open a cell or two.
    cellMap.Reserve(dirty.size());
    // In registration order, as a walk over every proxy would go (the order
    // proxies are re-filed in is the order of their cells' entries).
    if ((changedNodes.size() + dirty.size()) * 16 >= liveCount()) {
      // Most of them moved (a crowd's container went forward): the plain
      // walk, each proxy asked whether it moved, costs less than the lists.
      for (TransformWatch* tw : changedNodes) {
        auto* w = static_cast<NodeWatch*>(tw);
        w->queued = false;
        if (!w->t) freeNodeWatches.push_back(w);
      }
      changedNodes.clear();
      for (uint32_t idx : dirty) proxies[idx].dirty = false;
      dirty.clear();
      for (uint32_t idx : Order()) Refresh(idx, cs);
    } else {
      DrainChangedNodes();
      std::sort(dirty.begin(), dirty.end(), [&](uint32_t a, uint32_t b) { return proxies[a].seq < proxies[b].seq; });
      for (uint32_t idx : dirty) {
        Proxy& p = proxies[idx];
        if (!p.dirty) continue;  // listed twice, or left since
        p.dirty = false;
        Refresh(idx, cs);
      }
      dirty.clear();
    }
#ifndef NDEBUG
    // Whatever moved must have been seen: nothing may be left stale.
    for (uint32_t idx : Order()) {
      const Proxy& p = proxies[idx];
      if (p.t->version() != p.tver || p.col->paramVersion_ != p.pver) {
        Log::Error("PhysicsSystem: a collider moved without its sync hearing of it");
        std::abort();
      }
    }
#endif
  }

  // Debug builds check that skipping a dark tree skipped nothing.
  static bool HasRegisteredCollider(GameObject* root) {
    std::vector<Collider*> all;
    root->GetComponentsInChildren<Collider>(all, true);
    return std::any_of(all.begin(), all.end(), [](Collider* c) { return c->registered(); });
  }

  // Calls f(idx) once for every live proxy whose cells meet the range, plus
  // the oversize ones, until f answers true; returns whether it did.
  template <class F>
  bool ForEachNear(int x0, int z0, int x1, int z1, uint32_t st, const F& f) {
    for (uint32_t q : oversize)
      if (proxies[q].stamp != st) {
        proxies[q].stamp = st;
        if (f(q)) return true;
      }
    if (double(x1 - x0 + 1) * double(z1 - z0 + 1) > kMaxQueryCells) {
      for (uint32_t q : Order())
        if (proxies[q].stamp != st) {
          proxies[q].stamp = st;
          if (f(q)) return true;
        }
      return false;
    }
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) {
        Cell* c = CellAt(x, z);
        if (!c) continue;
        // Solids first (the cell's order): asked whether a spot is taken,
        // a soldier's body answers sooner than the wider pick sphere around it.
        for (const CellEntry& e : c->entries)
          if (proxies[e.idx].stamp != st) {
            proxies[e.idx].stamp = st;
            if (f(e.idx)) return true;
          }
      }
    return false;
  }
};

// ----- colliders -----------------------------------------------------------------

void Collider::OnEnable() { world().GetSystem<PhysicsSystem>().Register(this); }

void Collider::OnDisable() {
  if (system_) system_->Unregister(this);
}

void Collider::SetCenter(Vec3 c) {
  center_ = c;
  Changed();
}

void Collider::Changed() {
  ++paramVersion_;
  if (system_ && registered()) system_->MarkShapeChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!registered()) return PhysicsSystem::Impl::FindBody(this);
  auto& impl = *system_->impl_;
  impl.Sync(system_->cellSize_);
  return impl.proxies[proxy_].body;
}

Bounds Collider::bounds() const {
  if (!registered()) return ComputeWorldShape().bounds;
  auto& impl = *system_->impl_;
  impl.Sync(system_->cellSize_);
  return impl.proxies[proxy_].shape.bounds;
}

WorldShape Collider::ComputeWorldShape() const {
  WorldShape s;
  WorldShapeInto(*this, s);
  return s;
}

// Every field is written, so a proxy's shape (its slot may have held
// another kind of collider before) is computed in place: a sync refreshes
// every collider a crowd moved, and building a WorldShape to copy it over
// cost a tenth of that.
static void WorldShapeInto(const Collider& col, WorldShape& s) {
  const ColliderShape kind = col.shape();
  s.kind = kind;
  const Transform* t = col.transform();
  Vec3 c = t->localToWorldMatrix().MultiplyPoint(col.center());
  // A sphere has no use for the world rotation, and deriving it walks the
  // parents: a soldier's pick sphere is refreshed whenever the soldier moves.
  const bool turned = kind != ColliderShape::Sphere;
  Quat q = turned ? t->rotation() : Quat{};
  Vec3 sc = t->lossyScale();
  sc = {std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
  s.center = s.p0 = s.p1 = c;
  s.radius = 0;
  s.axis[0] = s.axis[1] = s.axis[2] = Vec3{};
  s.half = Vec3{};
  switch (kind) {
    case ColliderShape::Sphere: {
      auto& self = static_cast<const SphereCollider&>(col);
      s.radius = self.radius() * std::max({sc.x, sc.y, sc.z});
      Vec3 r{s.radius, s.radius, s.radius};
      s.bounds = {c - r, c + r};
      break;
    }
    case ColliderShape::Capsule: {
      auto& self = static_cast<const CapsuleCollider&>(col);
      const int d = self.direction();
      const Vec3 localAxis{d == 0 ? 1.0f : 0.0f, d == 1 ? 1.0f : 0.0f, d == 2 ? 1.0f : 0.0f};
      Vec3 axis = q * localAxis;
      const float scale[3] = {sc.x, sc.y, sc.z};
      static constexpr int kNext[3] = {1, 2, 0}, kAfter[3] = {2, 0, 1};
      float radial = std::max(scale[kNext[d]], scale[kAfter[d]]);
      s.radius = self.radius() * radial;
      float halfLen = std::max(0.0f, self.height() * scale[d] * 0.5f - s.radius);
      s.p0 = c - axis * halfLen;
      s.p1 = c + axis * halfLen;
      Vec3 r{s.radius, s.radius, s.radius};
      Vec3 lo{std::min(s.p0.x, s.p1.x), std::min(s.p0.y, s.p1.y), std::min(s.p0.z, s.p1.z)};
      Vec3 hi{std::max(s.p0.x, s.p1.x), std::max(s.p0.y, s.p1.y), std::max(s.p0.z, s.p1.z)};
      s.bounds = {lo - r, hi + r};
      break;
    }
    case ColliderShape::Box: {
      auto& self = static_cast<const BoxCollider&>(col);
      s.axis[0] = q * Vec3::Right();
      s.axis[1] = q * Vec3::Up();
      s.axis[2] = q * Vec3::Forward();
      Vec3 sz = self.size();
      s.half = {std::fabs(sz.x) * sc.x * 0.5f, std::fabs(sz.y) * sc.y * 0.5f, std::fabs(sz.z) * sc.z * 0.5f};
      Vec3 e;
      for (int i = 0; i < 3; ++i)
        e[i] = std::fabs(s.axis[0][i]) * s.half.x + std::fabs(s.axis[1][i]) * s.half.y +
               std::fabs(s.axis[2][i]) * s.half.z;
      s.bounds = {c - e, c + e};
      break;
    }
  }
}

void SphereCollider::SetRadius(float r) {
  if (!(r >= 0)) {
    Log::Error("SphereCollider.radius: " + std::to_string(r) + " is not a size; kept " + std::to_string(radius_));
    return;
  }
  radius_ = r;
  Changed();
}

void BoxCollider::SetSize(Vec3 s) {
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) {
    Log::Error("BoxCollider.size: not a finite size; kept the previous one");
    return;
  }
  size_ = s;
  Changed();
}

void CapsuleCollider::SetRadius(float r) {
  if (!(r >= 0)) {
    Log::Error("CapsuleCollider.radius: " + std::to_string(r) + " is not a size; kept " + std::to_string(radius_));
    return;
  }
  radius_ = r;
  Changed();
}

void CapsuleCollider::SetHeight(float h) {
  if (!(h >= 0)) {
    Log::Error("CapsuleCollider.height: " + std::to_string(h) + " is not a size; kept " + std::to_string(height_));
    return;
  }
  height_ = h;
  Changed();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Error("CapsuleCollider.direction: " + std::to_string(axis) + " is not 0 (X), 1 (Y) or 2 (Z); kept " +
               std::to_string(direction_));
    return;
  }
  direction_ = axis;
  Changed();
}

// ----- bodies ------------------------------------------------------------------

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (isKinematic) return;
  float m = mass > 1e-6f ? mass : 1e-6f;
  switch (mode) {
    case ForceMode::Force:
      accumulated_ += f / m;
      break;
    case ForceMode::Acceleration:
      accumulated_ += f;
      break;
    case ForceMode::Impulse:
      velocity += f / m;
      break;
    case ForceMode::VelocityChange:
      velocity += f;
      break;
  }
}

void Rigidbody::OnEnable() { world().GetSystem<PhysicsSystem>().AddBody(this); }

void Rigidbody::OnDisable() {
  if (auto* s = world().FindSystem<PhysicsSystem>()) s->RemoveBody(this);
}

// ----- the system --------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() {
  // Colliders outliving the system (world teardown order) must not call back.
  for (Proxy& p : impl_->proxies)
    if (p.col) {
      p.col->proxy_ = Collider::kNoProxy;
      p.col->system_ = nullptr;
    }
  for (auto& w : impl_->nodeWatches)
    if (w->t) w->t->SetWatch(nullptr);
}

std::size_t PhysicsSystem::colliderCount() const { return impl_->liveCount(); }

void PhysicsSystem::Register(Collider* c) {
  if (c->registered()) return;
  Impl& m = *impl_;
  uint32_t idx;
  if (!m.freeList.empty()) {
    idx = m.freeList.back();
    m.freeList.pop_back();
  } else {
    idx = uint32_t(m.proxies.size());
    m.proxies.emplace_back();
  }
  Proxy& p = m.proxies[idx];
  p.col = c;
  p.t = c->transform();
  p.seq = ++m.seqCounter;
  p.body = Impl::FindBody(c);
  p.contacts.clear();
  p.oversize = false;
  p.x1 = p.x0 - 1;
  p.stamp = 0;
  p.dirty = false;
  c->proxy_ = idx;
  c->seq_ = p.seq;
  c->system_ = this;
  p.orderPos = uint32_t(m.order.size());
  m.order.push_back(idx);
  m.Watch(idx);
  // Its shape is read at the next sync, like any moved one: a newcomer is
  // placed right after it wakes, and a spare put away again never needs one.
  p.tver = 0;
  p.pver = 0;
  m.MarkDirty(idx);
}

void PhysicsSystem::Unregister(Collider* c) {
  if (!c->registered()) return;
  Impl& m = *impl_;
  uint32_t idx = c->proxy_;
  m.RemoveFromGrid(idx);
  m.Unwatch(idx);
  Proxy& p = m.proxies[idx];
  assert(m.order[p.orderPos] == idx);
  m.order[p.orderPos] = Impl::kHole;
  ++m.orderHoles;
  p.dirty = false;
  p.col = nullptr;
  p.body = nullptr;
  p.seq = 0;
  p.contacts.clear();
  m.freeList.push_back(idx);
  c->proxy_ = Collider::kNoProxy;
  c->seq_ = 0;
}

void PhysicsSystem::AddBody(Rigidbody* b) {
  // The flag, not a search: a gate's newcomers bring hundreds of bodies.
  if (!b->listed_) {
    b->listed_ = true;
    bodies_.push_back(b);
  }
  impl_->attachRoots.emplace_back(b->gameObject());
  impl_->attachDirty = true;
}

void PhysicsSystem::RemoveBody(Rigidbody* b) {
  if (b->listed_) {
    b->listed_ = false;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), b));
  }
  impl_->attachRoots.emplace_back(b->gameObject());
  impl_->attachDirty = true;
}

void PhysicsSystem::MarkShapeChanged(Collider* c) { impl_->MarkDirty(c->proxy_); }

void PhysicsSystem::SetCellSize(float s) {
  if (!(s > 0.01f) || !std::isfinite(s)) {
    Log::Error("Physics cell size " + std::to_string(s) + " is not usable; kept " + std::to_string(cellSize_));
    return;
  }
  Impl& m = *impl_;
  m.Sync(cellSize_);  // every proxy's shape current before it is filed anew
  cellSize_ = s;
  m.cellMap.Clear();
  m.cells.clear();
  m.oversize.clear();
  m.gx0 = m.gz0 = 0;
  m.gx1 = m.gz1 = -1;
  for (uint32_t idx : m.Order()) {
    m.proxies[idx].oversize = false;
    m.proxies[idx].x1 = m.proxies[idx].x0 - 1;
    m.InsertInGrid(idx, cellSize_);
  }
}

void PhysicsSystem::OnFixedStep(float dt) { Simulate(dt); }

void PhysicsSystem::Simulate(float dt) {
  if (impl_->attachDirty) impl_->Sync(cellSize_);
  Integrate(dt);
  FindPairs();
  MoveBodies();
  Deliver();
}

void PhysicsSystem::Integrate(float dt) {
  Impl& m = *impl_;
  // Kinematic bodies go where game code puts them. A dynamic
  // body's shapes move by this step's travel at once, while its transform is
  // written only after the push-out, once: a body resting on the road then
  // costs no transform write at all.
  bool travels = false;  // a battle's bodies are all kinematic: then no shape moves here
  for (Rigidbody* b : bodies_) {
    b->stepDelta_ = {};
    if (b->isKinematic) {
      b->accumulated_ = {};
      continue;
    }
    Vec3 v = b->velocity;
    if (b->useGravity) v += gravity * dt;
    v += b->accumulated_ * dt;
    b->accumulated_ = {};
    v *= std::max(0.0f, 1.0f - b->drag * dt);
    v = MaskFrozen(v, b->constraints, true);
    b->velocity = v;
    b->stepDelta_ = v * dt;
    travels = travels || !(b->stepDelta_.x == 0 && b->stepDelta_.y == 0 && b->stepDelta_.z == 0);
    Vec3 w = MaskFrozen(b->angularVelocity * std::max(0.0f, 1.0f - b->angularDrag * dt), b->constraints, false);
    b->angularVelocity = w;
    float speed = w.Length();
    if (speed > 0) {
      Transform* t = b->transform();
      t->SetRotation(Quat::AngleAxis(speed * dt, w) * t->rotation());
    }
  }
  m.Sync(cellSize_);
  if (!travels) return;
  for (uint32_t idx : m.Order()) {
    Proxy& p = m.proxies[idx];
    if (!p.body) continue;
    Vec3 d = p.body->stepDelta_;
    if (d.x == 0 && d.y == 0 && d.z == 0) continue;
    p.shape.center += d;
    p.shape.p0 += d;
    p.shape.p1 += d;
    p.shape.bounds.min += d;
    p.shape.bounds.max += d;
    m.Rebin(idx, cellSize_);
  }
}

void PhysicsSystem::FindPairs() {
  Impl& m = *impl_;
  // Pairs are owned by the body side with the lower registration number.
  for (auto& e : m.events) e.clear();
  const std::vector<uint32_t>& order = m.Order();
  for (uint32_t idx : order) {
    Proxy& p = m.proxies[idx];
    p.trigger = p.col->isTrigger;
    p.dynamic = p.body && !p.body->isKinematic;
    const bool active = p.trigger || p.dynamic;
    if (active == p.active) continue;
    // Its entries move to the other part of their cells (same cells: the
    // shape has not moved since it was filed).
    const bool filed = !p.oversize && p.x1 >= p.x0;
    if (filed) m.RemoveFromGrid(idx);
    p.active = active;
    if (filed) m.InsertInGrid(idx, cellSize_);
  }
  // Two colliders sharing several cells meet in the first of them (the
  // lowest x, then z, of their common range): there one of the two starts
  // its column of cells and one starts its row, so the entries' bits answer
  // it without a stamp on either proxy.
  constexpr uint8_t kFirstBoth = Impl::kFirstCol | Impl::kFirstRow;
  for (uint32_t idx : order) {
    Proxy& p = m.proxies[idx];
    if (!p.body) {
      // Lost its body: what it owned ends (the other side may own it anew).
      for (const PairRec& r : p.contacts) {
        const Proxy& o = m.proxies[r.other];
        if (o.col && o.seq == r.otherSeq)
          m.events[r.kind == PairKind::Trigger ? kTriggerExit : kCollisionExit].push_back(
              {p.col, o.col, p.seq, o.seq, {}, {}});
      }
      p.contacts.clear();
      continue;
    }
    m.found.clear();
    const uint32_t pSeq = p.seq;
    const bool pTrigger = p.trigger, pDynamic = p.dynamic;
    const Rigidbody* const pBody = p.body;
    // What is left once the pair is known to be one this proxy owns.
    auto test = [&](uint32_t qi) __attribute__((always_inline)) {
      const Proxy& q = m.proxies[qi];
      if (q.body == pBody) return;
      if (!p.box.Intersects(q.box)) return;
      if (pTrigger || q.trigger) {
        // A trigger pair reports no contact and no velocity.
        if (!Touch(p.shape, q.shape)) return;
        m.found.push_back({qi, q.seq, PairKind::Trigger, {}, {}});
        return;
      }
      if (!pDynamic && !q.dynamic) return;
      geom::Contact c;
      if (!geom::Overlap(p.shape, q.shape, &c)) return;
      Vec3 rel = p.body->velocity - (q.body ? q.body->velocity : Vec3{});
      m.found.push_back({qi, q.seq, PairKind::Collision, c, rel});
    };
    // Colliders too big for the grid are asked directly.
    auto visit = [&](uint32_t qi) {
      const Proxy& q = m.proxies[qi];
      // A kinematic solid (a soldier of the crowd) pairs only with active ones.
      if (!p.active && !q.active) return;
      if (q.body && q.seq <= pSeq) return;  // itself, or q owns this pair
      test(qi);
    };
    if (p.oversize) {
      for (uint32_t qi : order) visit(qi);
    } else {
      for (uint32_t qi : m.oversize) visit(qi);
      // A kinematic solid looks only at its cells' active entries.
      const Proxy::GridSlot* mine = p.slots();
      std::size_t k = 0;
      for (int x = p.x0; x <= p.x1; ++x)
        for (int z = p.z0; z <= p.z1; ++z, ++k) {
          const uint8_t here = uint8_t((x == p.x0 ? Impl::kFirstCol : 0) | (z == p.z0 ? Impl::kFirstRow : 0));
          const Impl::Cell& cell = m.cells[mine[k].cell];
          const Impl::CellEntry* e = cell.entries.data() + (p.active ? 0 : cell.rest);
          const Impl::CellEntry* end = cell.entries.data() + cell.entries.size();
          // The bits the other entry must bring for this to be the pair's
          // first shared cell. In its own first cell (a one-cell collider's
          // only one) a proxy needs none, and that loop tests only the owner.
          const uint8_t need = uint8_t(kFirstBoth & ~here);
          if (need == 0) {
            for (; e != end; ++e)
              if (e->ownKey > pSeq) test(e->idx);  // not itself, nor a pair the other body owns
          } else {
            for (; e != end; ++e)
              if (e->ownKey > pSeq && (e->flags & need) == need) test(e->idx);  // else met in an earlier shared cell
          }
        }
    }
    m.foundOrder.clear();
    for (std::size_t j = 0; j < m.found.size(); ++j) m.foundOrder.push_back(uint64_t(m.found[j].otherSeq) << 32 | j);
    std::sort(m.foundOrder.begin(), m.foundOrder.end());  // otherSeq is unique: the index never decides
    auto foundAt = [&](std::size_t j) -> const Found& { return m.found[uint32_t(m.foundOrder[j])]; };
    // The same trigger pairs as last step (a battle's crowd of pick spheres,
    // mostly): no event to raise, nothing to push, the list stays as it is.
    bool unchanged = p.contacts.size() == m.foundOrder.size();
    for (std::size_t k = 0; unchanged && k < p.contacts.size(); ++k) {
      const Found& f = foundAt(k);
      const PairRec& r = p.contacts[k];
      unchanged = f.kind == PairKind::Trigger && r.kind == PairKind::Trigger && r.otherSeq == f.otherSeq &&
                  r.other == f.other;
    }
    if (unchanged) continue;

    // Diff against last step's pairs (both sorted by otherSeq).
    std::size_t i = 0, j = 0;
    auto exitOld = [&](const PairRec& r) {
      const Proxy& o = m.proxies[r.other];
      if (o.col && o.seq == r.otherSeq)
        m.events[r.kind == PairKind::Trigger ? kTriggerExit : kCollisionExit].push_back(
            {p.col, o.col, p.seq, o.seq, {}, {}});
    };
    auto enterNew = [&](const Found& f) {
      m.events[f.kind == PairKind::Trigger ? kTriggerEnter : kCollisionEnter].push_back(
          {p.col, m.proxies[f.other].col, p.seq, f.otherSeq, f.contact, f.relativeVelocity});
    };
    while (i < p.contacts.size() || j < m.found.size()) {
      if (j == m.found.size() || (i < p.contacts.size() && p.contacts[i].otherSeq < foundAt(j).otherSeq)) {
        exitOld(p.contacts[i++]);
      } else if (i == p.contacts.size() || foundAt(j).otherSeq < p.contacts[i].otherSeq) {
        enterNew(foundAt(j++));
      } else {
        const PairRec& r = p.contacts[i++];
        const Found& f = foundAt(j++);
        if (r.kind != f.kind) {
          exitOld(r);
          enterNew(f);
        } else if (f.kind == PairKind::Collision) {
          m.events[kCollisionStay].push_back(
              {p.col, m.proxies[f.other].col, p.seq, f.otherSeq, f.contact, f.relativeVelocity});
        }
      }
    }
    p.contacts.clear();
    for (std::size_t k = 0; k < m.foundOrder.size(); ++k) {
      const Found& f = foundAt(k);
      p.contacts.push_back({f.other, f.otherSeq, f.kind});
      if (f.kind != PairKind::Collision) continue;
      // Push-out shares, by inverse mass between two dynamic bodies.
      Rigidbody* qb = m.proxies[f.other].body;
      // A body frozen in place gives no way: the other one takes the whole push.
      auto movable = [](const Rigidbody* r) {
        return r && !r->isKinematic && !HasFlagAll(r->constraints, RigidbodyConstraints::FreezePosition);
      };
      bool pDyn = movable(p.body), qDyn = movable(qb);
      if (!pDyn && !qDyn) continue;
      float wp = 0, wq = 0;
      if (pDyn && qDyn) {
        float ip = 1.0f / std::max(p.body->mass, 1e-6f), iq = 1.0f / std::max(qb->mass, 1e-6f);
        wp = ip / (ip + iq);
        wq = 1 - wp;
      } else if (pDyn) {
        wp = 1;
      } else {
        wq = 1;
      }
      if (wp > 0) m.Push(p.body, f.contact.normal * (f.contact.depth * wp));
      if (wq > 0) m.Push(qb, -f.contact.normal * (f.contact.depth * wq));
    }
  }
}

void PhysicsSystem::MoveBodies() {
  Impl& m = *impl_;
  // Each body moves by its travel plus its push-out, in one write.
  bool stale = false;
  for (Rigidbody* b : bodies_) {
    Vec3 total = b->stepDelta_;
    if (b->pushed_) {
      b->pushed_ = false;
      b->velocity = MaskFrozen(b->pushVelocity_, b->constraints, true);
      total += MaskFrozen(b->correction_, b->constraints, true);
    }
    b->staleShape_ = false;
    if (total.SqrLength() > 1e-14f) {
      MoveWorld(b->transform(), total);
    } else if (b->stepDelta_.SqrLength() > 0) {
      // Travel and push-out cancelled: the transform stays, the shapes moved.
      b->staleShape_ = true;
      stale = true;
    }
  }
  if (stale) {
    for (uint32_t idx : m.Order())
      if (m.proxies[idx].body && m.proxies[idx].body->staleShape_) {
        m.proxies[idx].tver = 0;
        m.MarkDirty(idx);
      }
  }
}

void PhysicsSystem::Deliver() {
  Impl& m = *impl_;
  // Phase by phase.
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    auto evs = std::move(m.events[phase]);
    m.events[phase].clear();
    for (const Impl::Event& e : evs) {
      auto valid = [&] {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        return a && b && a->registrationSeq() == e.seqA && b->registrationSeq() == e.seqB;
      };
      for (int side = 0; side < 2; ++side) {
        if (!valid()) break;
        Collider* self = side == 0 ? e.a.get() : e.b.get();
        Collider* other = side == 0 ? e.b.get() : e.a.get();
        // Straight from the proxies: a sync here would re-read every collider the push-out moved.
        if (m.attachDirty) m.Sync(cellSize_);  // a handler added or removed a body
        Rigidbody* selfBody = m.proxies[self->proxy_].body;
        Rigidbody* otherBody = m.proxies[other->proxy_].body;
        Collision col;
        col.collider = other;
        col.rigidbody = otherBody;
        col.point = e.contact.point;
        col.normal = side == 0 ? e.contact.normal : -e.contact.normal;
        col.separation = -e.contact.depth;
        col.relativeVelocity = side == 0 ? e.relativeVelocity : -e.relativeVelocity;
        m.receivers.clear();
        GameObject* own = self->gameObject();
        // The runtime's own components have no contact handlers: skip them.
        auto gather = [&](GameObject* go) {
          for (auto& c : go->components()) {
            Component* k = c.get();
            if (k != go->transform() && k != self && k != selfBody) m.receivers.emplace_back(k);
          }
        };
        gather(own);
        if (selfBody && selfBody->gameObject() != own) gather(selfBody->gameObject());
        std::vector<Ref<Component>> rs = std::move(m.receivers);
        for (auto& r : rs) {
          Component* c = r.get();
          if (!c || !c->live()) continue;
          switch (phase) {
            case kTriggerEnter:
              c->OnTriggerEnter(other);
              break;
            case kTriggerExit:
              c->OnTriggerExit(other);
              break;
            case kCollisionEnter:
              c->OnCollisionEnter(col);
              break;
            case kCollisionStay:
              c->OnCollisionStay(col);
              break;
            case kCollisionExit:
              c->OnCollisionExit(col);
              break;
            default:
              break;
          }
        }
        m.receivers = std::move(rs);
      }
    }
    if (m.events[phase].empty()) m.events[phase] = std::move(evs);
  }
}

// ----- queries -----------------------------------------------------------------

namespace {
bool Wants(const Proxy& p, uint32_t mask, bool hitTriggers) {
  if (!p.col) return false;
  if (p.col->isTrigger && !hitTriggers) return false;
  int layer = p.col->gameObject()->layer;
  return layer >= 0 && layer < 32 && (mask & (1u << layer));
}
}  // namespace

int PhysicsSystem::RaycastAll(const Ray& rayIn, std::span<RaycastHit> results, float maxDistance, uint32_t layerMask,
                              QueryTriggers q) {
  if (results.empty()) return 0;
  Ray ray{rayIn.origin, rayIn.direction.Normalized()};
  if (ray.direction.SqrLength() < 0.5f || !std::isfinite(ray.origin.x) || !std::isfinite(ray.origin.y) ||
      !std::isfinite(ray.origin.z) || std::isnan(maxDistance)) {
    Log::Error("Physics.Raycast: the ray has no direction or is not finite; nothing hit");
    return 0;
  }
  if (maxDistance < 0) return 0;
  Impl& m = *impl_;
  m.Sync(cellSize_);
  bool hitTriggers = q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && queriesHitTriggers);

  struct Best {
    float d;
    uint32_t seq;
    uint32_t idx;
    Vec3 n;
  };
  std::size_t cap = results.size();
  Best best[16];
  std::vector<Best> bigBest;
  Best* bb = best;
  if (cap > 16) {
    bigBest.resize(cap);
    bb = bigBest.data();
  }
  std::size_t n = 0;
  auto worst = [&] { return n < cap ? maxDistance : bb[n - 1].d; };
  uint32_t st = m.NextStamp();
  auto test = [&](uint32_t qi) {
    const Proxy& p = m.proxies[qi];
    if (!Wants(p, layerMask, hitTriggers)) return;
    float tb;
    float lim = worst();
    if (!geom::RayBounds(ray, p.box, std::isfinite(lim) ? lim : 1e30f, tb)) return;
    float d;
    Vec3 nrm;
    if (!geom::RayCast(ray, p.shape, lim, d, nrm)) return;
    Best h{d, p.seq, qi, nrm};
    // Insert sorted by (distance, registration).
    std::size_t pos = n < cap ? n : cap - 1;
    if (n == cap) {
      const Best& w = bb[cap - 1];
      if (h.d > w.d || (h.d == w.d && h.seq > w.seq)) return;
    } else {
      ++n;
    }
    while (pos > 0 && (bb[pos - 1].d > h.d || (bb[pos - 1].d == h.d && bb[pos - 1].seq > h.seq))) {
      bb[pos] = bb[pos - 1];
      --pos;
    }
    bb[pos] = h;
  };
  for (uint32_t qi : m.oversize)
    if (m.proxies[qi].stamp != st) {
      m.proxies[qi].stamp = st;
      test(qi);
    }

  // Walk the grid cells under the ray (x, z), nearest first.
  if (m.gx1 >= m.gx0) {
    const float cs = cellSize_;
    Bounds ext{{m.gx0 * cs, -1e30f, m.gz0 * cs}, {(m.gx1 + 1) * cs, 1e30f, (m.gz1 + 1) * cs}};
    float tEnter;
    float tLimit = std::isfinite(maxDistance) ? maxDistance : 1e30f;
    if (geom::RayBounds(ray, ext, tLimit, tEnter)) {
      // Where the ray leaves the filled area.
      float tExit = tLimit;
      for (int axis : {0, 2}) {
        float d = ray.direction[axis];
        if (std::fabs(d) < 1e-12f) continue;
        float lo = axis == 0 ? ext.min.x : ext.min.z, hi = axis == 0 ? ext.max.x : ext.max.z;
        float t = ((d > 0 ? hi : lo) - ray.origin[axis]) / d;
        tExit = std::min(tExit, t);
      }
      Vec3 start = ray.GetPoint(tEnter);
      int cx = std::clamp(CellIndex(start.x, cs), m.gx0, m.gx1);
      int cz = std::clamp(CellIndex(start.z, cs), m.gz0, m.gz1);
      float dx = ray.direction.x, dz = ray.direction.z;
      int sx = dx > 0 ? 1 : -1, sz = dz > 0 ? 1 : -1;
      float inf = std::numeric_limits<float>::infinity();
      float tdx = std::fabs(dx) > 1e-12f ? cs / std::fabs(dx) : inf;
      float tdz = std::fabs(dz) > 1e-12f ? cs / std::fabs(dz) : inf;
      float txNext = std::fabs(dx) > 1e-12f ? ((cx + (sx > 0 ? 1 : 0)) * cs - ray.origin.x) / dx : inf;
      float tzNext = std::fabs(dz) > 1e-12f ? ((cz + (sz > 0 ? 1 : 0)) * cs - ray.origin.z) / dz : inf;
      for (int guard = 0; guard < 1 << 20; ++guard) {
        if (Impl::Cell* c = m.CellAt(cx, cz))
          for (const Impl::CellEntry& e : c->entries)
            if (m.proxies[e.idx].stamp != st) {
              m.proxies[e.idx].stamp = st;
              test(e.idx);
            }
        float tNext = std::min(txNext, tzNext);
        // Anything hit later than this cell's exit was in a later cell's reach.
        if (tNext > tExit || (n == cap && tNext > bb[n - 1].d)) break;
        if (txNext < tzNext) {
          cx += sx;
          txNext += tdx;
        } else {
          cz += sz;
          tzNext += tdz;
        }
        if (cx < m.gx0 || cx > m.gx1 || cz < m.gz0 || cz > m.gz1) break;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Best& h = bb[i];
    RaycastHit& r = results[i];
    r.collider = m.proxies[h.idx].col;
    r.distance = h.d;
    r.point = ray.GetPoint(h.d);
    r.normal = h.n;
  }
  return int(n);
}

bool PhysicsSystem::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggers q) {
  return RaycastAll(ray, std::span<RaycastHit>(&hit, 1), maxDistance, layerMask, q) == 1;
}

namespace {
bool UsableSphere(Vec3 center, float radius) {
  if (std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z) && radius >= 0 &&
      std::isfinite(radius))
    return true;
  Log::Error("Physics.OverlapSphere: centre or radius is not finite; nothing found");
  return false;
}
}  // namespace

// Calls f(idx) for each collider touching the sphere, in no set order, until
// f answers true; returns whether it did.
template <class F>
bool PhysicsSystem::VisitSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers q, const F& f) {
  Impl& m = *impl_;
  m.Sync(cellSize_);
  bool hitTriggers = q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && queriesHitTriggers);
  WorldShape ball = geom::MakeSphere(center, radius);
  const float cs = cellSize_;
  int x0 = CellIndex(ball.bounds.min.x, cs), x1 = CellIndex(ball.bounds.max.x, cs);
  int z0 = CellIndex(ball.bounds.min.z, cs), z1 = CellIndex(ball.bounds.max.z, cs);
  return m.ForEachNear(x0, z0, x1, z1, m.NextStamp(), [&](uint32_t qi) {
    const Proxy& p = m.proxies[qi];
    if (!ball.bounds.Intersects(p.box) || !Wants(p, layerMask, hitTriggers)) return false;
    return Touch(ball, p.shape) && f(qi);
  });
}

bool PhysicsSystem::CheckSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers q) {
  // Only whether: a crowd's spawn spot is asked hundreds of times a gate, and
  // an occupied one is answered by the first soldier found standing there.
  if (!UsableSphere(center, radius)) return false;
  return VisitSphere(center, radius, layerMask, q, [](uint32_t) { return true; });
}

int PhysicsSystem::OverlapSphere(Vec3 center, float radius, std::span<Collider*> results, uint32_t layerMask,
                                 QueryTriggers q, std::vector<Collider*>* all) {
  if (!UsableSphere(center, radius)) return 0;
  Impl& m = *impl_;
  m.scratch.clear();
  VisitSphere(center, radius, layerMask, q, [&](uint32_t qi) {
    m.scratch.push_back(qi);
    return false;
  });
  if (m.scratch.size() > 1)
    std::sort(m.scratch.begin(), m.scratch.end(),
              [&](uint32_t a, uint32_t b) { return m.proxies[a].seq < m.proxies[b].seq; });
  if (all) {
    all->clear();
    for (uint32_t qi : m.scratch) all->push_back(m.proxies[qi].col);
    return int(all->size());
  }
  std::size_t k = std::min(results.size(), m.scratch.size());
  for (std::size_t i = 0; i < k; ++i) results[i] = m.proxies[m.scratch[i]].col;
  return int(k);
}

// ----- facade ------------------------------------------------------------------

PhysicsSystem& Physics::system() { return World::Current().GetSystem<PhysicsSystem>(); }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggers q) {
  return system().Raycast(ray, hit, maxDistance, layerMask, q);
}
bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, QueryTriggers q) {
  RaycastHit hit;
  return system().Raycast(ray, hit, maxDistance, layerMask, q);
}
int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, uint32_t layerMask,
                             QueryTriggers q) {
  return system().RaycastAll(ray, results, maxDistance, layerMask, q);
}
std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers q) {
  std::vector<Collider*> out;
  system().OverlapSphere(center, radius, {}, layerMask, q, &out);
  return out;
}
int Physics::OverlapSphereNonAlloc(Vec3 center, float radius, std::span<Collider*> results, uint32_t layerMask,
                                   QueryTriggers q) {
  return system().OverlapSphere(center, radius, results, layerMask, q);
}
bool Physics::CheckSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers q) {
  return system().CheckSphere(center, radius, layerMask, q);
}
Vec3 Physics::gravity() { return system().gravity; }
void Physics::SetGravity(Vec3 g) { system().gravity = g; }
bool Physics::queriesHitTriggers() { return system().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { system().queriesHitTriggers = on; }

}  // namespace cf
