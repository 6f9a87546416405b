/*
 * Runs tweens, each a core of settings and callbacks with a plugin that reads its start value in
 * Begin and writes an interpolated one in Apply. The factories build a plugin and give it to
 * TweenSystem::Add, which returns a handle made of a slot and an id; handle calls look that pair
 * up each time and do nothing once the tween is over. OnTweens walks the cores in start order, and
 * Advance turns frame time into a cycle number and an eased factor. An ended core is only marked
 * dead and stays in order_ until Compact, so pointers to it hold while callbacks run.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

#include "platform/block_list.h"
#include "platform/log.h"
#include "platform/random.h"

namespace cf {

namespace {

// Tweens come and go by the hundred in a battle (a turn a unit when the
// fight starts, a flight a shot in a volley): their cores and the plugins
// of those two kinds take their memory from block lists, not malloc. A
// class derived from T with another size goes to plain new.
template <class T>
struct Recycled {
  static void* operator new(std::size_t n) {
    if (n == sizeof(T)) return BlockList<sizeof(T), alignof(T)>::Take();
    return ::operator new(n);
  }
  // Must test the size just as operator new does, so that memory goes back to the allocator it
  // came from.
  static void operator delete(void* p, std::size_t n) {
    if (n == sizeof(T))
      BlockList<sizeof(T), alignof(T)>::Give(p);
    else
      ::operator delete(p);
  }
};

}  // namespace

// The plain settings and progress of a tween, apart so that a renewal can
// start them afresh in one assignment that stays in step with the defaults.
struct TweenSettings {
  double duration = 0;
  double delay = 0;
  Ease ease = TweenSystem::kDefaultEase;
  float overshoot = kDefaultOvershoot;
  int loops = 1;  // -1 endless
  LoopType loopType = LoopType::Restart;
  int cycle = 0;         // completed cycles
  double time = 0;       // seconds into the current cycle
  double delayTime = 0;  // seconds of delay served
  bool realtime = false;
  bool playing = true;
  bool started = false;
  bool alive = true;
  uint64_t createdFrame = 0;
};

// order_ owns the core, while slots_ and bound_ hold plain pointers to it. Its address must
// therefore stay fixed while order_ grows, which holding it by unique_ptr ensures.
struct TweenCore : Recycled<TweenCore>, TweenSettings {
  uint32_t slot = 0;
  uint64_t id = 0;
  Ref<GameObject> target;
  // Tells a tween whose object is gone from one that never had an object: the first is removed,
  // the second runs on.
  bool bound = false;
  // Kept beside target so that the entry in bound_ can still be found when the object no longer
  // resolves.
  uint64_t targetKey = 0;
  std::unique_ptr<TweenPlugin> plugin;  // null for a wait
  std::shared_ptr<const AnimationCurve> curve;
  std::size_t order = 0;  // index in TweenSystem::order_, kept by Compact
  std::function<void()> onComplete, onUpdate, onStep, onKill;
};

namespace {

// Frame times are floats; a cycle that is within this of its end is over, so
// a duration written as a whole number of frames ends on that frame.
constexpr double kEndEpsilon = 1e-5;

// Incremented before use, so the first id is 1 and 0 can mean no tween. It is shared by the whole
// process, so a handle left from an earlier world cannot match a tween of a later one.
uint64_t gNextTweenId = 0;

// Packs both parts of the object id into one number, so objects with the same index but another
// gen have different keys: index 3 with gen 2 gives 0x300000002.
uint64_t KeyOf(const GameObject* go) {
  ObjectId id = go->id();
  return (uint64_t(id.index) << 32) | id.gen;
}

// Interpolation that lands on the end points bit for bit.
template <class T>
T Mix(const T& a, const T& b, float e) {
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;
  // Not clamped: an easing that overshoots carries the value past its end, so 0 to 10 at e 1.1
  // gives 11.
  return a + (b - a) * e;
}
template <>
Color Mix(const Color& a, const Color& b, float e) {
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;
  return Color::Lerp(a, b, e);
}
// Adds the whole distance once more for each finished cycle of an Incremental loop. From 2 to 5
// with e 0.5 and cycles 2, the result is 3.5 + 6 = 9.5.
template <class T>
T Step(const T& a, const T& b, float e, int cycles) {
  T v = Mix(a, b, e);
  if (cycles != 0) v = v + (b - a) * float(cycles);
  return v;
}
template <>
Color Step(const Color& a, const Color& b, float e, int cycles) {
  Color v = Mix(a, b, e);
  if (cycles != 0) {
    float c = float(cycles);
    // Channels are not clamped here: red going from 0 to 0.4 reaches 1.6 at e 1 with cycles 3.
    v = {v.r + (b.r - a.r) * c, v.g + (b.g - a.g) * c, v.b + (b.b - a.b) * c, v.a + (b.a - a.a) * c};
  }
  return v;
}

// Returns the given rotations themselves at both ends, so a finished turn holds no rounding from
// Slerp.
Quat Turn(Quat a, Quat b, float e) {
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;
  return Quat::Slerp(a, b, e);
}

// ----- plugins ---------------------------------------------------------------

class MovePlugin final : public TweenPlugin, public Recycled<MovePlugin> {
 public:
  MovePlugin(Vec3 to, bool local, int axis) : to_(to), local_(local), axis_(axis) {}
  // Runs after any delay, so the move starts from where the object is by then, not from where it
  // was when the tween was made.
  void Begin(GameObject* go) override { from_ = Get(go->transform()); }
  void Apply(GameObject* go, float e, int cycles) override {
    Transform* t = go->transform();
    Vec3 v = Step(from_, to_, e, cycles);
    if (axis_ >= 0) {
      // Reads the position afresh and replaces one component, so tweens on the other axes, or
      // other code moving the object, keep their effect.
      Vec3 cur = Get(t);
      cur[axis_] = v[axis_];
      v = cur;
    }
    if (local_)
      t->SetLocalPosition(v);
    else
      t->SetPosition(v);
  }
  // Lets ApplyAt pass the cycle number for an Incremental loop, so each cycle begins where the one
  // before it ended.
  bool supportsIncremental() const override { return true; }

 private:
  Vec3 Get(Transform* t) const { return local_ ? t->localPosition() : t->position(); }
  Vec3 from_, to_;
  bool local_;
  int axis_;  // -1: all three
};

class ScalePlugin final : public TweenPlugin {
 public:
  explicit ScalePlugin(Vec3 to) : to_(to) {}
  void Begin(GameObject* go) override { from_ = go->transform()->localScale(); }
  void Apply(GameObject* go, float e, int cycles) override {
    go->transform()->SetLocalScale(Step(from_, to_, e, cycles));
  }
  bool supportsIncremental() const override { return true; }

 private:
  Vec3 from_, to_;
};

class RotatePlugin final : public TweenPlugin {
 public:
  RotatePlugin(Vec3 euler, bool local, RotateMode mode) : toEuler_(euler), local_(local), mode_(mode) {}
  void Begin(GameObject* go) override {
    Transform* t = go->transform();
    fromQ_ = local_ ? t->localRotation() : t->rotation();
    // A rotation has several equal sets of angles, and which one EulerAngles returns decides how
    // far a turn by angles has to go.
    fromEuler_ = fromQ_.EulerAngles();
    toQ_ = Quat::Euler(toEuler_);
  }
  void Apply(GameObject* go, float e, int cycles) override {
    // Shortest blends two orientations, in which whole turns are lost: 720 degrees is the same as
    // 0. Any other mode interpolates the angles themselves, so 0 to 720 about one axis makes two
    // full turns.
    Quat q = mode_ == RotateMode::Shortest ? Turn(fromQ_, toQ_, e) : Quat::Euler(Step(fromEuler_, toEuler_, e, cycles));
    if (mode_ == RotateMode::Beyond360 && e == 1.0f && cycles == 0) q = toQ_;
    if (local_)
      go->transform()->SetLocalRotation(q);
    else
      go->transform()->SetRotation(q);
  }
  // A Shortest turn takes no account of cycles, so under Incremental it repeats the same turn.
  bool supportsIncremental() const override { return mode_ == RotateMode::Beyond360; }

 private:
  Vec3 toEuler_, fromEuler_;
  Quat fromQ_, toQ_;
  bool local_;
  RotateMode mode_;
};

class LookAtPlugin final : public TweenPlugin, public Recycled<LookAtPlugin> {
 public:
  LookAtPlugin(Vec3 point, bool upright) : point_(point), upright_(upright) {}
  // What a fresh plugin aimed at `point` would be (start values are read at Begin).
  void Aim(Vec3 point, bool upright) {
    // The rotations from the last use stay in place until Begin runs again, which Renew brings
    // about by resetting started.
    point_ = point;
    upright_ = upright;
  }
  void Begin(GameObject* go) override {
    Transform* t = go->transform();
    fromQ_ = t->rotation();
    Vec3 d = point_ - t->position();
    // Keeps the object level: a point at offset (3, 5, 4) is looked at as if it were at (3, 0, 4).
    if (upright_) d.y = 0;
    // A point at the object's own position, or straight above or below it when upright, gives no
    // direction; the object then keeps its rotation. The goal is fixed here, so it does not follow
    // an object that moves during the turn.
    toQ_ = d.SqrLength() > 1e-12f ? Quat::LookRotation(d) : fromQ_;
  }
  void Apply(GameObject* go, float e, int) override { go->transform()->SetRotation(Turn(fromQ_, toQ_, e)); }

 private:
  Vec3 point_;
  bool upright_;
  Quat fromQ_, toQ_;
};

// Catmull–Rom through the start and the given points, sampled into a
// polyline: distance along the polyline is what the eased factor picks, which
// gives constant speed under linear easing and makes the duration exact.
class PathPlugin final : public TweenPlugin {
 public:
  PathPlugin(std::vector<Vec3> points, PathOptions o) : points_(std::move(points)), opt_(o) {
    // Begin and Apply divide by this count, so it must be at least 1. At 1 only the control points
    // are sampled and the path is made of straight lines.
    opt_.samplesPerSegment = std::max(1, opt_.samplesPerSegment);
  }
  // The start position goes in front of the given points, so p points make p segments and p * n +
  // 1 samples: 3 points at 10 samples per segment give 31.
  void Begin(GameObject* go) override {
    Transform* t = go->transform();
    ctrl_.clear();
    ctrl_.push_back(opt_.local ? t->localPosition() : t->position());
    ctrl_.insert(ctrl_.end(), points_.begin(), points_.end());
    samples_.clear();
    cum_.clear();
    const int n = opt_.samplesPerSegment;
    const int segs = int(ctrl_.size()) - 1;
    // Stores the start of each segment but not its end, which is the start of the next. Control
    // points are copied rather than computed, so the path passes through them exactly; the very
    // last one is added after the loop.
    for (int s = 0; s < segs; ++s)
      for (int k = 0; k < n; ++k) samples_.push_back(k == 0 ? ctrl_[s] : Point(s, float(k) / float(n)));
    samples_.push_back(ctrl_.back());
    cum_.resize(samples_.size());
    cum_[0] = 0;
    // cum_[i] is the length of the polyline from the start to sample i. It never decreases, which
    // the binary search in Apply relies on.
    for (std::size_t i = 1; i < samples_.size(); ++i) cum_[i] = cum_[i - 1] + Distance(samples_[i - 1], samples_[i]);
  }
  void Apply(GameObject* go, float e, int cycles) override {
    Transform* t = go->transform();
    Vec3 pos;
    int seg = 0;
    float u = 0;
    const int segs = int(ctrl_.size()) - 1;
    const int n = opt_.samplesPerSegment;
    // Without given points the start is the only control point, and the object is held there.
    if (segs < 1) {
      pos = ctrl_.front();
    } else if (e >= 1.0f) {
      // An easing that goes past 1 is held at the last point, and one that dips below 0 at the
      // first, since the path has nothing beyond its ends.
      pos = ctrl_.back();
      seg = segs - 1;
      u = 1;
    } else {
      float d = std::max(0.0f, e) * cum_.back();
      // Finds the last sample at or before distance d. With lengths 0, 2 and 5 and d 3,
      // upper_bound gives index 2, so k becomes 1 and f is (3 - 2) / 3. The clamp keeps k + 1
      // inside the samples when d falls on the full length.
      std::size_t k = std::size_t(std::upper_bound(cum_.begin(), cum_.end(), d) - cum_.begin());
      k = std::clamp<std::size_t>(k == 0 ? 0 : k - 1, 0, samples_.size() - 2);
      float len = cum_[k + 1] - cum_[k];
      // Repeated points make pieces of zero length; f is then 0 instead of the result of a
      // division by zero.
      float f = len > 0 ? std::clamp((d - cum_[k]) / len, 0.0f, 1.0f) : 0.0f;
      pos = Lerp(samples_[k], samples_[k + 1], f);
      // Turns the sample index back into a segment and a place within it, for the tangent: with n
      // 10, k 23 and f 0.5 give segment 2 and u 0.35.
      seg = int(k) / n;
      u = (float(int(k) % n) + f) / float(n);
    }
    // Shifts the whole path by the vector from its first point to its last for each finished
    // cycle, so the next cycle starts where the last one stopped.
    if (cycles != 0) pos += (ctrl_.back() - ctrl_.front()) * float(cycles);
    if (opt_.local)
      t->SetLocalPosition(pos);
    else
      t->SetPosition(pos);
    if (opt_.faceAlongPath && segs >= 1) {
      Vec3 tan = Tangent(seg, u);
      // Without a usable direction the object keeps the rotation it has.
      if (tan.SqrLength() > 1e-12f) {
        Quat q = Quat::LookRotation(tan);
        if (opt_.local)
          t->SetLocalRotation(q);
        else
          t->SetRotation(q);
      }
    }
  }
  bool supportsIncremental() const override { return true; }

 private:
  // Needs at least two control points, because the mirrored ends read a neighbour; it is reached
  // only when there is a segment. With the first two points at 10 and 14, the point before them is
  // taken as 6.
  Vec3 C(int i) const {
    const int last = int(ctrl_.size()) - 1;
    if (i < 0) return ctrl_[0] * 2.0f - ctrl_[1];  // mirrored ends keep the end tangents natural
    if (i > last) return ctrl_[last] * 2.0f - ctrl_[last - 1];
    return ctrl_[i];
  }
  // Position within segment s: p1 at u 0 and p2 at u 1, with p0 and p3 only bending the curve
  // between them.
  Vec3 Point(int s, float u) const {
    Vec3 p0 = C(s - 1), p1 = C(s), p2 = C(s + 1), p3 = C(s + 2);
    float u2 = u * u, u3 = u2 * u;
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
           0.5f;
  }
  // The derivative of Point by u, so the two must change together. Apply uses it for direction
  // only, and its length does not affect the speed.
  Vec3 Tangent(int s, float u) const {
    Vec3 p0 = C(s - 1), p1 = C(s), p2 = C(s + 1), p3 = C(s + 2);
    Vec3 d = ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * u) +
              (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (3.0f * u * u)) *
             0.5f;
    // A segment with coincident ends has no direction; use its chord.
    if (d.SqrLength() < 1e-12f) d = p2 - p1;
    return d;
  }

  std::vector<Vec3> points_;
  PathOptions opt_;
  std::vector<Vec3> ctrl_;
  std::vector<Vec3> samples_;
  std::vector<float> cum_;
};

class JumpPlugin final : public TweenPlugin {
 public:
  JumpPlugin(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float height, int jumps)
      : get_(std::move(get)), set_(std::move(set)), to_(to), height_(height), jumps_(std::max(1, jumps)) {}
  void Begin(GameObject*) override { from_ = get_(); }
  void Apply(GameObject*, float e, int cycles) override {
    Vec3 v = Step(from_, to_, e, cycles);
    // At the end the arc is left out altogether, so the landing is exactly on the target.
    if (e < 1.0f) {
      // One parabola per jump, peaking at `height` above the straight line.
      float f = Clamp01(e) * float(jumps_);
      // Keeps the place within the current jump. With 2 jumps, e 0.75 gives 1.5 and so f 0.5,
      // where 4 * 0.5 * 0.5 is 1 and the arc is at its full height.
      f -= std::floor(f);
      v.y += height_ * 4.0f * f * (1.0f - f);
    }
    set_(v);
  }
  bool supportsIncremental() const override { return true; }

 private:
  std::function<Vec3()> get_;
  std::function<void(Vec3)> set_;
  Vec3 from_, to_;
  float height_;
  int jumps_;
};

class ShakePlugin final : public TweenPlugin {
 public:
  ShakePlugin(float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut)
      : duration_(duration),
        strength_(strength),
        vibrato_(vibrato),
        randomness_(std::clamp(randomness, 0.0f, 180.0f)),
        fadeOut_(fadeOut) {}
  // Picks the offsets once, at the start, so Apply only interpolates and the same e gives the same
  // place, also in later loops or after a rewind.
  void Begin(GameObject* go) override {
    origin_ = go->transform()->localPosition();
    // vibrato_ is a rate per second: 10 over half a second gives n 5, with four random offsets
    // between the two ends. The minimum of 2 leaves room for one.
    int n = std::max(2, int(std::lround(double(vibrato_) * duration_)));
    // The first and last entries stay zero, so the shake leaves from the origin and comes back to
    // it.
    offsets_.assign(std::size_t(n) + 1, Vec3{});
    Vec3 dir = RandomUnit();
    for (int i = 1; i < n; ++i) {
      if (i > 1) {
        // Swing back roughly opposite, off by up to `randomness` degrees.
        Vec3 axis = Cross(dir, RandomUnit());
        // The random vector may lie along dir and leave no axis to turn about. Up is tried next,
        // and if dir is vertical as well, right is at a right angle to it.
        if (axis.SqrLength() < 1e-8f) axis = Cross(dir, Vec3::Up());
        if (axis.SqrLength() < 1e-8f) axis = Vec3::Right();
        dir = (Quat::AngleAxis(Random::Range(-randomness_, randomness_), axis) * (-dir)).Normalized();
      }
      // With n 5 the factors are 0.8, 0.6, 0.4 and 0.2.
      float fade = fadeOut_ ? 1.0f - float(i) / float(n) : 1.0f;
      offsets_[std::size_t(i)] = Scale(dir, strength_) * fade;
    }
  }
  void Apply(GameObject* go, float e, int) override {
    Vec3 off;
    if (e > 0.0f && e < 1.0f) {
      const int n = int(offsets_.size()) - 1;
      // With n 5, e 0.5 gives x 2.5, halfway between offsets 2 and 3.
      float x = e * float(n);
      // An e just below 1 can round to x = n, and i + 1 would then be past the last offset.
      int i = std::min(int(x), n - 1);
      off = Lerp(offsets_[std::size_t(i)], offsets_[std::size_t(i) + 1], x - float(i));
    }
    go->transform()->SetLocalPosition(origin_ + off);
  }

 private:
  // An even choice of height in -1..1 and of angle around the axis spreads directions evenly over
  // the sphere. The max keeps rounding from handing sqrt a negative number.
  static Vec3 RandomUnit() {
    float z = Random::Range(-1.0f, 1.0f);
    float a = Random::Range(0.0f, 2.0f * kPi);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
  }
  float duration_;
  Vec3 strength_;
  int vibrato_;
  float randomness_;
  bool fadeOut_;
  Vec3 origin_;
  std::vector<Vec3> offsets_;
};

template <class T>
class ValuePlugin final : public TweenPlugin {
 public:
  ValuePlugin(std::function<T()> get, std::function<void(T)> set, T from, T to)
      : get_(std::move(get)), set_(std::move(set)), from_(from), to_(to) {}
  // With a getter, the value at the moment the tween starts replaces the constructor's; without
  // one, the given start value stands.
  void Begin(GameObject*) override {
    if (get_) from_ = get_();
  }
  void Apply(GameObject*, float e, int cycles) override { set_(Step(from_, to_, e, cycles)); }
  bool supportsIncremental() const override { return true; }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T from_, to_;
};

class IntPlugin final : public TweenPlugin {
 public:
  IntPlugin(int from, int to, std::function<void(int)> set) : from_(from), to_(to), set_(std::move(set)) {}
  void Begin(GameObject*) override {}
  void Apply(GameObject*, float e, int cycles) override {
    // Computed in double because the difference of two ints can overflow an int, and a float
    // cannot hold every int: 16777217 would become 16777216.
    double change = double(to_) - double(from_);
    double v = e == 1.0f ? double(to_) : double(from_) + change * double(e);
    set_(RoundToInt(v + change * cycles));
  }
  bool supportsIncremental() const override { return true; }

 private:
  int from_, to_;
  std::function<void(int)> set_;
};

// The plugin is built before the null test here, so plugin constructors must not touch the
// transform. On null the caller gets an empty handle, on which every call does nothing.
TweenHandle AddTransformTween(const char* what, Transform* t, std::unique_ptr<TweenPlugin> p, float duration) {
  if (!t) {
    Log::Error(std::string(what) + ": no transform given; nothing to tween");
    return {};
  }
  return TweenSystem::Current().Add(std::move(p), duration, t->gameObject());
}

// The caller works out ok before it moves the functions into the plugin, as they are empty by the
// time they get here. A null target is allowed: such a tween is tied to no object.
TweenHandle AddValueTween(const char* what, bool ok, std::unique_ptr<TweenPlugin> p, float duration,
                          GameObject* target) {
  if (!ok) {
    Log::Error(std::string(what) + ": needs a setter (and a getter); nothing to tween");
    return {};
  }
  return TweenSystem::Current().Add(std::move(p), duration, target);
}

}  // namespace

// ----- the system ------------------------------------------------------------

TweenSystem::TweenSystem() { HeedDeactivatedOnly(kMarkTweenTarget); }
// Defined where TweenCore is a complete type, which destroying the cores in order_ requires.
TweenSystem::~TweenSystem() = default;

namespace {
// NaN, infinity and negative values become 0, so the divisions and comparisons in ApplyAt and
// Advance never meet them. A single-loop tween of length 0 ends the first time it is advanced.
float ValidDuration(float duration) {
  if (!std::isfinite(duration) || duration < 0) {
    Log::Error("Tween: duration " + std::to_string(duration) + " is not a valid number of seconds; using 0");
    return 0;
  }
  return duration;
}
}  // namespace

// A null plugin makes a wait, which keeps time and runs callbacks but writes no value.
TweenHandle TweenSystem::Add(std::unique_ptr<TweenPlugin> plugin, float duration, GameObject* target) {
  duration = ValidDuration(duration);
  auto core = std::make_unique<TweenCore>();
  TweenCore& t = *core;
  uint32_t slot;
  // A freed slot is used again under a new id, so an old handle of slot 3 and id 17 finds nothing
  // when slot 3 holds id 18.
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = uint32_t(slots_.size());
    slots_.emplace_back();
  }
  t.slot = slot;
  t.id = ++gNextTweenId;
  t.plugin = std::move(plugin);
  t.duration = duration;
  // OnTweens skips a tween during the frame it was made in, so the first step comes with the next
  // frame's time.
  if (World* w = World::CurrentOrNull()) t.createdFrame = w->time().frameCount;
  if (target) {
    t.target = target;
    t.bound = true;
    t.targetKey = KeyOf(target);
    bound_[t.targetKey].push_back(&t);
    // KillBound tests this mark first, which spares objects that never had a tween the map lookup.
    target->Mark(kMarkTweenTarget);
  }
  slots_[slot] = {&t, t.id};
  // The index must match the place in order_, since Renew uses it to find the owning pointer.
  t.order = order_.size();
  order_.push_back(std::move(core));
  ++live_;
  return TweenHandle(slot, t.id);
}

// Kill + Add, minus the allocations. Each step below is what the pair would
// have done to the engine's books: the killed tween's slot is the one the
// new tween takes (the free list is last in, first out), the new tween joins
// the end of the start order and of its object's list, and it starts fresh.
TweenHandle TweenSystem::Renew(TweenCore& t, float duration) {
  duration = ValidDuration(duration);
  // The null left behind is skipped by OnTweens and KillAll until Compact drops it.
  std::unique_ptr<TweenCore> core = std::move(order_[t.order]);  // its old place reads as ended
  dirty_ = true;
  auto it = bound_.find(t.targetKey);
  if (it != bound_.end()) {
    auto& v = it->second;
    auto at = std::find(v.begin(), v.end(), &t);
    // Moves t to the end and keeps the others in sequence: a, t, b, c becomes a, b, c, t.
    if (at != v.end()) std::rotate(at, at + 1, v.end());
  }
  // A fresh tween's settings, keeping only what ties it to its slot, its
  // object and its plugin (the callbacks are empty: only such tweens are
  // renewed, and they are emptied all the same). The plain settings start
  // from their defaults, as Add's do.
  static_cast<TweenSettings&>(t) = TweenSettings{};
  // The new id makes other copies of the old handle read as ended, as they would after a kill.
  t.id = ++gNextTweenId;
  t.duration = duration;
  if (World* w = World::CurrentOrNull()) t.createdFrame = w->time().frameCount;
  t.curve.reset();
  t.onComplete = nullptr;
  t.onUpdate = nullptr;
  t.onStep = nullptr;
  t.onKill = nullptr;
  const uint32_t slot = t.slot;
  slots_[slot] = {&t, t.id};
  t.order = order_.size();
  order_.push_back(std::move(core));
  return TweenHandle(slot, t.id);
}

// The id tells this tween from a later one in the same slot; 0 is refused at once because no tween
// has it.
TweenCore* TweenSystem::Resolve(uint32_t slot, uint64_t id) const {
  if (id == 0 || slot >= slots_.size() || slots_[slot].id != id) return nullptr;
  return slots_[slot].core;
}

// Takes the tween out of the indexes but does not free it, so code further up the stack can still
// read t.alive. The first test keeps a second call from freeing the slot twice.
void TweenSystem::Remove(TweenCore& t) {
  if (!t.alive) return;
  t.alive = false;
  slots_[t.slot] = {};
  freeSlots_.push_back(t.slot);
  if (t.bound) {
    auto it = bound_.find(t.targetKey);
    if (it != bound_.end()) {
      auto& v = it->second;
      v.erase(std::remove(v.begin(), v.end(), &t), v.end());
      // Empty lists must go, because IsTweening answers from the presence of the key alone.
      if (v.empty()) bound_.erase(it);
    }
  }
  --live_;
  dirty_ = true;
}

// A missing callback counts as success. An exception is logged and ends the tween, so the rest of
// the pass goes on. True does not mean that the tween still lives, since the callback may have
// killed it; that is why Advance also tests alive.
bool TweenSystem::Call(TweenCore& t, const std::function<void()>& fn, const char* what) {
  if (!fn) return true;
  try {
    fn();
    return true;
  } catch (const std::exception& ex) {
    Log::Error(std::string("Tween ") + what + " callback failed: " + ex.what());
  } catch (...) {
    Log::Error(std::string("Tween ") + what + " callback failed");
  }
  Remove(t);
  return false;
}

// The callback is moved out first and runs after Remove, so a kill made from inside it finds the
// tween already over and cannot run it again.
void TweenSystem::End(TweenCore& t, bool callbacks) {
  std::function<void()> onKill = std::move(t.onKill);
  Remove(t);
  if (callbacks) Call(t, onKill, "OnKill");
}

void TweenSystem::Finish(TweenCore& t, bool runComplete) {
  // The handle reads empty inside the callbacks: the tween is over.
  std::function<void()> onComplete = std::move(t.onComplete);
  std::function<void()> onKill = std::move(t.onKill);
  Remove(t);
  // The result is ignored, so OnKill runs even when OnComplete threw.
  if (runComplete) Call(t, onComplete, "OnComplete");
  Call(t, onKill, "OnKill");
}

// Begin runs at most once between creation or renewal and the end. RewindNow leaves started set,
// so a restarted tween replays from its first start value instead of reading a new one.
void TweenSystem::StartIfNeeded(TweenCore& t, GameObject* target) {
  if (t.started) return;
  t.started = true;
  if (t.plugin) t.plugin->Begin(target);
}

void TweenSystem::ApplyAt(TweenCore& t, double cycleTime, int cycle) {
  if (!t.plugin) return;
  // A tween of length 0 has no way between its ends and goes straight to the final value.
  float u = t.duration > 0 ? float(std::clamp(cycleTime / t.duration, 0.0, 1.0)) : 1.0f;
  if (cycleTime >= t.duration) u = 1.0f;
  // Odd cycles run the eased curve in reverse: with duration 2, time 0.5 in cycle 1 gives u 0.25
  // and x 0.75.
  bool backward = t.loopType == LoopType::BackAndForth && (cycle % 2) == 1;
  float x = backward ? 1.0f - u : u;
  // A curve takes precedence over ease, so choosing a named ease has to clear the curve.
  float e = t.curve ? t.curve->EvaluateNormalized(x) : Evaluate(t.ease, x, t.overshoot);
  // A plugin that cannot add up cycles gets 0 and repeats as under Restart.
  int incr = t.loopType == LoopType::Incremental && t.plugin->supportsIncremental() ? cycle : 0;
  t.plugin->Apply(t.target.get(), e, incr);
}

void TweenSystem::Advance(TweenCore& t, double dt) {
  GameObject* target = t.target.get();
  if (t.bound && !target) {  // gone without us hearing of it
    Remove(t);
    return;
  }
  if (t.delayTime < t.delay) {
    t.delayTime += dt;
    if (t.delayTime < t.delay - kEndEpsilon) return;
    // What is left of the frame after the delay counts towards the tween: with delay 0.1, 0.09
    // served and dt 0.03, the first step is 0.02.
    dt = std::max(0.0, t.delayTime - t.delay);
    // Set to the exact delay because the wait may end slightly short of it, and this block would
    // otherwise be entered again.
    t.delayTime = t.delay;
  }
  StartIfNeeded(t, target);
  t.time += dt;
  // One long frame can finish several cycles. With duration 0.1, 5 loops and 0.25 on the clock,
  // OnStepComplete runs twice and 0.05 is left in cycle 2. Only the place reached at the end is
  // written, not the end points passed on the way.
  while (t.time >= t.duration - kEndEpsilon) {
    bool last = t.loops >= 0 && t.cycle + 1 >= t.loops;
    if (last) {
      // The final value is in place before any callback sees it. Each callback may kill the tween,
      // so alive is tested before going on to the next.
      ApplyAt(t, t.duration, t.cycle);
      if (!Call(t, t.onUpdate, "OnUpdate") || !t.alive) return;
      if (!Call(t, t.onStep, "OnStepComplete") || !t.alive) return;
      t.cycle += 1;
      Finish(t, true);
      return;
    }
    // Carries the excess over, so loops do not drift against the clock. Because of kEndEpsilon the
    // result can be slightly below zero, which ApplyAt clamps.
    t.time = t.duration > 0 ? t.time - t.duration : 0.0;
    t.cycle += 1;
    if (!Call(t, t.onStep, "OnStepComplete") || !t.alive) return;
    if (t.duration <= 0) break;  // an endless zero-length loop cycles once per frame
  }
  ApplyAt(t, t.time, t.cycle);
  Call(t, t.onUpdate, "OnUpdate");
}

void TweenSystem::CompleteNow(TweenCore& t) {
  GameObject* target = t.target.get();
  if (t.bound && !target) {
    Remove(t);
    return;
  }
  // A tween still in its delay has not read its start value yet, and the plugin needs one before
  // it can write the end.
  StartIfNeeded(t, target);
  // The last cycle decides where the value ends: BackAndForth with 2 loops ends in cycle 1, back
  // at the start value. An endless tween finishes the cycle it is in. OnUpdate and OnStepComplete
  // do not run on this path.
  int finalCycle = t.loops >= 0 ? std::max(0, t.loops - 1) : t.cycle;
  ApplyAt(t, t.duration, finalCycle);
  t.cycle = finalCycle + 1;
  Finish(t, true);
}

void TweenSystem::RewindNow(TweenCore& t) {
  t.time = 0;
  t.cycle = 0;
  t.delayTime = 0;
  // Leaves the tween paused, with its delay to be served again; Restart sets it playing.
  t.playing = false;
  GameObject* target = t.target.get();
  if (t.bound && !target) {
    Remove(t);
    return;
  }
  // A tween that has not started has no start value to go back to, and has changed nothing.
  if (t.started) ApplyAt(t, 0, 0);
}

void TweenSystem::OnTweens() {
  World* w = World::CurrentOrNull();
  if (!w) return;
  if (dirty_) Compact();
  const TimeState& ts = w->time();
  const uint64_t frame = ts.frameCount;
  // Tweens made by callbacks of this pass join the end and wait for the next frame.
  const std::size_t n = order_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A callback may add tweens and make order_ reallocate, so the loop indexes afresh and works
    // with the core's own address, which does not move.
    TweenCore* t = order_[i].get();
    if (!t || !t->alive || !t->playing || t->createdFrame == frame) continue;
    double dt = t->realtime ? ts.unscaledDeltaTime : ts.deltaTime;
    // With a time scale of 0, tweens on game time stand still, in their delay too, while realtime
    // ones go on.
    if (dt <= 0) continue;
    Advance(*t, dt);
  }
  // Done after the loop, since it frees the dead cores and shifts the indexes the loop depends on.
  if (dirty_) Compact();
}

void TweenSystem::Compact() {
  // Places left empty by a renewed tween go too.
  order_.erase(std::remove_if(order_.begin(), order_.end(), [](const auto& c) { return !c || !c->alive; }),
               order_.end());
  // Every index after a removed entry has changed, and Renew would otherwise take the wrong core.
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i]->order = i;
  dirty_ = false;
}

// Ends the tweens of an object that goes away without running their callbacks, OnKill included.
void TweenSystem::KillBound(GameObject* go) {
  if (!(go->marks() & kMarkTweenTarget)) return;
  auto it = bound_.find(KeyOf(go));
  if (it == bound_.end()) return;
  // The list is taken out of the map before the walk, because Remove would otherwise edit it
  // underneath; clearing bound makes Remove leave the map alone.
  BoundList victims = std::move(it->second);
  bound_.erase(it);
  for (TweenCore* t : victims) {
    t->bound = false;  // already out of bound_
    Remove(*t);
  }
}

// Tweens are ended, not paused, so they do not resume when the object is activated again.
void TweenSystem::OnObjectDeactivated(GameObject* go) { KillBound(go); }
void TweenSystem::OnObjectDestroyed(GameObject* go) { KillBound(go); }

int TweenSystem::KillAll(bool complete) {
  // Takes a snapshot first, so tweens added by the callbacks survive. Ids are kept beside the
  // pointers because a renewed core keeps its address but is a new tween, which the id comparison
  // then leaves alone.
  std::vector<uint64_t> ids;
  std::vector<TweenCore*> cores;
  for (auto& c : order_)
    if (c && c->alive) {
      cores.push_back(c.get());
      ids.push_back(c->id);
    }
  int n = 0;
  for (std::size_t i = 0; i < cores.size(); ++i) {
    // A callback of an earlier kill may have ended this one already.
    TweenCore* t = cores[i];
    if (!Resolve(t->slot, ids[i])) continue;
    ++n;
    if (complete)
      CompleteNow(*t);
    else
      End(*t, true);
  }
  return n;
}

int TweenSystem::Kill(GameObject* target, bool complete) {
  if (!target) return 0;
  auto it = bound_.find(KeyOf(target));
  if (it == bound_.end()) return 0;
  // A copy is needed because ending a tween edits the list in bound_ and may erase it. The result
  // counts only those that still lived when their turn came.
  std::vector<std::pair<TweenCore*, uint64_t>> victims;
  for (TweenCore* t : it->second) victims.emplace_back(t, t->id);
  int n = 0;
  for (auto& [t, id] : victims) {
    if (!Resolve(t->slot, id)) continue;
    ++n;
    if (complete)
      CompleteNow(*t);
    else
      End(*t, true);
  }
  return n;
}

bool TweenSystem::IsTweening(GameObject* target) const { return target && bound_.count(KeyOf(target)) > 0; }

int KillAllTweens(bool complete) {
  World* w = World::CurrentOrNull();
  if (!w) return 0;
  TweenSystem* s = w->FindSystem<TweenSystem>();
  return s ? s->KillAll(complete) : 0;
}

int KillTweens(GameObject* target, bool complete) {
  World* w = World::CurrentOrNull();
  if (!w) return 0;
  TweenSystem* s = w->FindSystem<TweenSystem>();
  return s ? s->Kill(target, complete) : 0;
}

// ----- the handle ------------------------------------------------------------

TweenCore* TweenHandle::Resolve() const {
  // The core is looked up on every call and never kept, so a handle that outlives its tween or its
  // world reads as empty.
  if (id_ == 0) return nullptr;
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  TweenSystem* s = w->FindSystem<TweenSystem>();
  return s ? s->Resolve(slot_, id_) : nullptr;
}

bool TweenHandle::isPlaying() const {
  TweenCore* t = Resolve();
  return t && t->playing;
}
// Seconds into the current cycle, without the delay or the cycles already finished.
float TweenHandle::elapsed() const {
  TweenCore* t = Resolve();
  return t ? float(t->time) : 0.0f;
}
float TweenHandle::duration() const {
  TweenCore* t = Resolve();
  return t ? float(t->duration) : 0.0f;
}
int TweenHandle::completedLoops() const {
  TweenCore* t = Resolve();
  return t ? t->cycle : 0;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (TweenCore* t = Resolve()) {
    t->ease = ease;
    t->curve.reset();
  }
  return *this;
}
TweenHandle& TweenHandle::SetEase(Ease ease, float overshoot) {
  if (TweenCore* t = Resolve()) {
    t->ease = ease;
    t->overshoot = overshoot;
    t->curve.reset();
  }
  return *this;
}
// Copies the curve on each call; tweens that share one can use the pointer overload instead.
TweenHandle& TweenHandle::SetEase(const AnimationCurve& curve) {
  return SetEase(std::make_shared<const AnimationCurve>(curve));
}
TweenHandle& TweenHandle::SetEase(std::shared_ptr<const AnimationCurve> curve) {
  if (TweenCore* t = Resolve()) {
    // A missing or empty curve has nothing to evaluate, so the tween falls back to Linear instead
    // of failing later in ApplyAt.
    if (!curve || curve->empty()) {
      Log::Warning("Tween: empty easing curve; using Linear");
      t->ease = Ease::Linear;
      t->curve.reset();
    } else {
      t->curve = std::move(curve);
    }
  }
  return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  if (TweenCore* t = Resolve()) {
    // 0 becomes one loop and any negative number becomes -1, which Advance reads as endless.
    t->loops = loops < 0 ? -1 : std::max(1, loops);
    t->loopType = type;
  }
  return *this;
}
TweenHandle& TweenHandle::SetRealtime(bool realtime) {
  if (TweenCore* t = Resolve()) t->realtime = realtime;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenCore* t = Resolve()) {
    if (!std::isfinite(seconds) || seconds < 0) {
      Log::Error("Tween: delay " + std::to_string(seconds) + " is not valid; using 0");
      seconds = 0;
    }
    // Ignored once the tween has started: a longer delay would put delayTime below it again, and
    // Advance would stop to wait in mid-course.
    if (!t->started) t->delay = seconds;
  }
  return *this;
}
// Replaces the callback set before, as the other three setters do; there is one of each kind.
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (TweenCore* t = Resolve()) t->onComplete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
  if (TweenCore* t = Resolve()) t->onUpdate = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::OnStepComplete(std::function<void()> fn) {
  if (TweenCore* t = Resolve()) t->onStep = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::OnKill(std::function<void()> fn) {
  if (TweenCore* t = Resolve()) t->onKill = std::move(fn);
  return *this;
}

void TweenHandle::Pause() {
  if (TweenCore* t = Resolve()) t->playing = false;
}
void TweenHandle::Play() {
  if (TweenCore* t = Resolve()) t->playing = true;
}
void TweenHandle::Rewind() {
  if (TweenCore* t = Resolve()) TweenSystem::Current().RewindNow(*t);
}
void TweenHandle::Restart() {
  if (TweenCore* t = Resolve()) {
    TweenSystem& s = TweenSystem::Current();
    s.RewindNow(*t);
    // RewindNow removes a tween whose object is gone, and such a tween must not be set playing.
    if (t->alive) t->playing = true;
  }
}
void TweenHandle::Complete() {
  if (TweenCore* t = Resolve()) TweenSystem::Current().CompleteNow(*t);
}
// Without complete, the value stays where the last frame left it and only OnKill runs; with it,
// the end value is written and OnComplete runs first.
void TweenHandle::Kill(bool complete) {
  if (TweenCore* t = Resolve()) {
    if (complete)
      TweenSystem::Current().CompleteNow(*t);
    else
      TweenSystem::Current().End(*t, true);
  }
}

// ----- factories -------------------------------------------------------------

TweenHandle DOMove(Transform* t, Vec3 to, float d) {
  return AddTransformTween("DOMove", t, std::make_unique<MovePlugin>(to, false, -1), d);
}
TweenHandle DOLocalMove(Transform* t, Vec3 to, float d) {
  return AddTransformTween("DOLocalMove", t, std::make_unique<MovePlugin>(to, true, -1), d);
}
namespace {
TweenHandle MoveAxis(const char* what, Transform* t, int axis, float to, bool local, float d) {
  // Only the chosen component matters, as MovePlugin takes the other two from the transform.
  Vec3 v;
  v[axis] = to;
  return AddTransformTween(what, t, std::make_unique<MovePlugin>(v, local, axis), d);
}
}  // namespace
TweenHandle DOMoveX(Transform* t, float to, float d) { return MoveAxis("DOMoveX", t, 0, to, false, d); }
TweenHandle DOMoveY(Transform* t, float to, float d) { return MoveAxis("DOMoveY", t, 1, to, false, d); }
TweenHandle DOMoveZ(Transform* t, float to, float d) { return MoveAxis("DOMoveZ", t, 2, to, false, d); }
TweenHandle DOLocalMoveX(Transform* t, float to, float d) { return MoveAxis("DOLocalMoveX", t, 0, to, true, d); }
TweenHandle DOLocalMoveY(Transform* t, float to, float d) { return MoveAxis("DOLocalMoveY", t, 1, to, true, d); }
TweenHandle DOLocalMoveZ(Transform* t, float to, float d) { return MoveAxis("DOLocalMoveZ", t, 2, to, true, d); }

TweenHandle DORotate(Transform* t, Vec3 euler, float d, RotateMode mode) {
  return AddTransformTween("DORotate", t, std::make_unique<RotatePlugin>(euler, false, mode), d);
}
TweenHandle DOLocalRotate(Transform* t, Vec3 euler, float d, RotateMode mode) {
  return AddTransformTween("DOLocalRotate", t, std::make_unique<RotatePlugin>(euler, true, mode), d);
}
TweenHandle DOLookAt(Transform* t, Vec3 point, float d, bool upright) {
  return AddTransformTween("DOLookAt", t, std::make_unique<LookAtPlugin>(point, upright), d);
}
TweenHandle DOLookAtReplacing(TweenHandle& previous, Transform* t, Vec3 point, float d, bool upright) {
  World* w = World::CurrentOrNull();
  TweenSystem* sys = w && previous.id_ != 0 ? w->FindSystem<TweenSystem>() : nullptr;
  if (TweenCore* c = sys && t ? sys->Resolve(previous.slot_, previous.id_) : nullptr) {
    TweenPlugin* p = c->plugin.get();
    // Renewal must look the same as a kill and a new tween. With callbacks it would not, as OnKill
    // would have to run, so those tweens take the long way. The typeid test asks for exactly this
    // class, which the cast below depends on.
    if (p && typeid(*p) == typeid(LookAtPlugin) && c->bound && c->target.get() == t->gameObject() && !c->onKill &&
        !c->onComplete && !c->onUpdate && !c->onStep) {
      static_cast<LookAtPlugin*>(p)->Aim(point, upright);
      return previous = sys->Renew(*c, d);
    }
  }
  // The old tween ends first, so two of them never turn the object at once. An empty or ended
  // handle makes this do nothing.
  previous.Kill();
  return previous = DOLookAt(t, point, d, upright);
}
TweenHandle DOScale(Transform* t, Vec3 to, float d) {
  return AddTransformTween("DOScale", t, std::make_unique<ScalePlugin>(to), d);
}
TweenHandle DOScale(Transform* t, float to, float d) { return DOScale(t, Vec3{to, to, to}, d); }

TweenHandle DOPath(Transform* t, std::vector<Vec3> points, float d, PathOptions o) {
  // Only logs: the tween is still added, so its duration and callbacks work as usual.
  if (points.empty() && t)
    Log::Error("DOPath: no points given for '" + t->gameObject()->name + "'; it stays where it is");
  return AddTransformTween("DOPath", t, std::make_unique<PathPlugin>(std::move(points), o), d);
}

namespace {
TweenHandle TransformJump(const char* what, Transform* t, bool local, Vec3 to, float height, int jumps, float d) {
  // Passes null on for the error report, before the code below takes a reference to the transform.
  if (!t) return AddTransformTween(what, t, nullptr, d);
  if (jumps < 1) Log::Warning(std::string(what) + ": " + std::to_string(jumps) + " jumps; making one");
  Ref<Transform> ref(t);
  // The closures use ref without testing it. They rely on Advance, CompleteNow and RewindNow
  // dropping the tween, once its object is gone, before the plugin is called.
  std::function<Vec3()> get = [ref, local] { return local ? ref->localPosition() : ref->position(); };
  std::function<void(Vec3)> set = [ref, local](Vec3 v) {
    if (local)
      ref->SetLocalPosition(v);
    else
      ref->SetPosition(v);
  };
  return AddTransformTween(what, t, std::make_unique<JumpPlugin>(std::move(get), std::move(set), to, height, jumps), d);
}
}  // namespace
TweenHandle DOJump(Transform* t, Vec3 to, float height, int jumps, float d) {
  return TransformJump("DOJump", t, false, to, height, jumps, d);
}
TweenHandle DOLocalJump(Transform* t, Vec3 to, float height, int jumps, float d) {
  return TransformJump("DOLocalJump", t, true, to, height, jumps, d);
}

TweenHandle DOShakePosition(Transform* t, float d, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  return AddTransformTween("DOShakePosition", t,
                           std::make_unique<ShakePlugin>(d, strength, vibrato, randomness, fadeOut), d);
}
TweenHandle DOShakePosition(Transform* t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
  return DOShakePosition(t, d, Vec3{strength, strength, strength}, vibrato, randomness, fadeOut);
}

TweenHandle DOFloat(std::function<float()> get, std::function<void(float)> set, float to, float d, GameObject* target) {
  // Has to be worked out before the next statement, which moves both functions away.
  bool ok = get && set;
  return AddValueTween("DOFloat", ok, std::make_unique<ValuePlugin<float>>(std::move(get), std::move(set), 0.0f, to), d,
                       target);
}
TweenHandle DOFloat(float from, float to, float d, std::function<void(float)> set, GameObject* target) {
  bool ok = bool(set);
  return AddValueTween("DOFloat", ok, std::make_unique<ValuePlugin<float>>(nullptr, std::move(set), from, to), d,
                       target);
}
TweenHandle DOInt(int from, int to, float d, std::function<void(int)> set, GameObject* target) {
  bool ok = bool(set);
  return AddValueTween("DOInt", ok, std::make_unique<IntPlugin>(from, to, std::move(set)), d, target);
}
TweenHandle DOTextInt(std::function<void(const std::string&)> write, int from, int to, float d,
                      std::function<std::string(int)> converter, GameObject* target) {
  // Tested here because the closure below always counts as a setter, so DOInt could not notice
  // that write is empty.
  if (!write) return AddValueTween("DOTextInt", false, nullptr, d, target);
  auto set = [write = std::move(write), converter = std::move(converter)](int v) {
    write(converter ? converter(v) : std::to_string(v));
  };
  return DOInt(from, to, d, std::move(set), target);
}
TweenHandle DOColor(std::function<Color()> get, std::function<void(Color)> set, Color to, float d, GameObject* target) {
  bool ok = get && set;
  return AddValueTween("DOColor", ok, std::make_unique<ValuePlugin<Color>>(std::move(get), std::move(set), Color{}, to),
                       d, target);
}
TweenHandle DOFade(std::function<Color()> get, std::function<void(Color)> set, float alpha, float d,
                   GameObject* target) {
  if (!get || !set) return AddValueTween("DOFade", false, nullptr, d, target);
  auto getA = [get] { return get().a; };
  // Reads the colour again at each write, so changes made to red, green or blue during the fade
  // are kept.
  auto setA = [get, set](float a) {
    Color c = get();
    c.a = a;
    set(c);
  };
  return DOFloat(std::move(getA), std::move(setA), alpha, d, target);
}
TweenHandle DOVector3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float d, GameObject* target) {
  bool ok = get && set;
  return AddValueTween("DOVector3", ok, std::make_unique<ValuePlugin<Vec3>>(std::move(get), std::move(set), Vec3{}, to),
                       d, target);
}
TweenHandle DOJump(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float height, int jumps, float d,
                   GameObject* target) {
  bool ok = get && set;
  return AddValueTween("DOJump", ok, std::make_unique<JumpPlugin>(std::move(get), std::move(set), to, height, jumps), d,
                       target);
}
// If a target is given and it is deactivated or destroyed, the wait ends without OnComplete.
TweenHandle DOWait(float d, GameObject* target) { return TweenSystem::Current().Add(nullptr, d, target); }

}  // namespace cf
