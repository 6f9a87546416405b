// The tween engine: values that change over a set time, and what they call.
//
// Owns every running tween of the World. A tween is created by one of the
// DO… functions below, which returns a TweenHandle to configure it
// (SetEase, SetLoops, SetRealtime, SetDelay, On… callbacks) and to control it
// later (Pause, Play, Rewind, Restart, Complete, Kill). The handle is a weak
// id: it reads empty once the tween has ended, and every call on an empty
// handle does nothing, so game code can keep handles in fields safely.
//
// Timing contract (the runner's path and the spin wheel rely on it):
//   - Tweens advance at step 7 of the frame, in start order, by deltaTime
//     (game time) or unscaledDeltaTime (SetRealtime; keeps running at time
//     scale 0). A tween made during a frame first advances in the next one,
//     so a tween of D seconds completes in the first frame whose clock is at
//     least D past the moment it was made — never earlier (beyond 10 µs of
//     float frame-time noise), never a frame late.
//   - Start values are read when the tween starts (after its delay), so a
//     "set scale to 0, then tween to 1" reads the 0.
//   - On the completing frame the end value is applied exactly (every easing
//     ends at 1), then OnUpdate, OnStepComplete, OnComplete, OnKill. Loops
//     carry the overshoot of the frame into the next cycle, so an endless
//     pulse never drifts.
//
// Ending: Complete() jumps to the end and runs OnComplete; Kill() stops
// where it is and runs OnKill only; KillAll() kills every tween (a scene
// change does this first). A tween bound to a target object ends silently —
// no callback at all — when the target is deactivated or destroyed, since
// its callbacks would touch an object that is gone. Transform tweens are bound
// to their object; the generic float / int / Color / Vector3 tweens bind to
// the target passed in (the UI's images, groups and texts pass their own).
// A tween without a target belongs to no scene: it runs until it ends or is
// killed, so callbacks that reach scene objects should hold Refs.
//
// Exceptions thrown by a callback are logged as errors and end that tween only.
//
// A facility adds its own kinds in one line on top of the generic ones, e.g.
//   Ref<CanvasGroup> g(group);
//   DOFloat([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, 0.3f, group->gameObject());
// or, for anything else, a TweenPlugin handed to TweenSystem::Add.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/block_list.h"
#include "platform/curve.h"
#include "platform/ease.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/world.h"

namespace cf {

enum class LoopType {
  Restart,       // every cycle runs start -> end
  BackAndForth,  // odd cycles run end -> start
  Incremental,   // every cycle continues from the last end by the same change
};

enum class RotateMode {
  Shortest,   // the shortest turn between the two orientations
  Beyond360,  // Euler angles interpolated as numbers: 0 -> 720 turns twice
};

struct PathOptions {
  int samplesPerSegment = 10;  // polyline samples per Catmull–Rom segment
  bool faceAlongPath = false;  // turn the object to the path's tangent
  bool local = false;          // points are in the parent's space
};

class TweenSystem;
struct TweenCore;

class TweenHandle {
 public:
  TweenHandle() = default;

  bool active() const { return Resolve() != nullptr; }
  explicit operator bool() const { return active(); }
  bool isPlaying() const;
  // Seconds into the current cycle (0 before the delay is over).
  float elapsed() const;
  float duration() const;
  int completedLoops() const;

  // Configuration (chainable; best set right after creation).
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetEase(Ease ease, float overshoot);  // Back family
  TweenHandle& SetEase(const AnimationCurve& curve);
  TweenHandle& SetEase(std::shared_ptr<const AnimationCurve> curve);
  // loops: number of cycles, -1 for endless.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& SetRealtime(bool realtime = true);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& OnComplete(std::function<void()> fn);
  TweenHandle& OnUpdate(std::function<void()> fn);
  TweenHandle& OnStepComplete(std::function<void()> fn);  // end of every cycle
  TweenHandle& OnKill(std::function<void()> fn);          // whenever it ends, except silently

  // Control.
  void Pause();
  void Play();
  // Back to the very start (start values applied, delay and loops reset), paused.
  void Rewind();
  // Rewind and play.
  void Restart();
  // Jump to the end of the last cycle (of the current cycle when endless), run OnComplete, end.
  void Complete();
  // Stop where it is; OnComplete never runs. Kill(true) is Complete().
  void Kill(bool complete = false);

  bool operator==(const TweenHandle&) const = default;

 private:
  friend class TweenSystem;
  friend TweenHandle DOLookAtReplacing(TweenHandle&, Transform*, Vec3, float, bool);
  TweenHandle(uint32_t slot, uint64_t id) : slot_(slot), id_(id) {}
  TweenCore* Resolve() const;
  uint32_t slot_ = 0;
  uint64_t id_ = 0;  // 0: empty; ids are unique across worlds
};

// What a tween drives. Implementations live in tween.cpp; the UI may add its own.
class TweenPlugin {
 public:
  virtual ~TweenPlugin() = default;
  // Reads start values (target is the bound object, null for unbound tweens).
  virtual void Begin(GameObject* target) = 0;
  // `e` is the eased factor (0 start, 1 end, may overshoot); `cycles` is the
  // number of completed incremental cycles to add on top.
  virtual void Apply(GameObject* target, float e, int cycles) = 0;
  virtual bool supportsIncremental() const { return false; }
};

class TweenSystem final : public System {
 public:
  TweenSystem();
  ~TweenSystem() override;

  // The current World's engine.
  static TweenSystem& Current() { return World::Current().GetSystem<TweenSystem>(); }

  // Starts a tween of `duration` seconds; `target` (may be null) bounds its life.
  TweenHandle Add(std::unique_ptr<TweenPlugin> plugin, float duration, GameObject* target);

  // Kills every tween without completing it (OnKill runs); returns how many.
  int KillAll(bool complete = false);
  // Tweens bound to `target` only.
  int Kill(GameObject* target, bool complete = false);
  bool IsTweening(GameObject* target) const;
  std::size_t activeCount() const { return live_; }
  // The ease a tween gets unless it sets one.
  static constexpr Ease kDefaultEase = Ease::OutQuad;

  // System hooks.
  void OnTweens() override;
  void OnObjectDeactivated(GameObject* go) override;
  void OnObjectDestroyed(GameObject* go) override;

 private:
  friend class TweenHandle;
  friend TweenHandle DOLookAtReplacing(TweenHandle&, Transform*, Vec3, float, bool);
  TweenCore* Resolve(uint32_t slot, uint64_t id) const;
  void Advance(TweenCore& t, double dt);
  void Finish(TweenCore& t, bool runComplete);
  void End(TweenCore& t, bool callbacks);
  void Remove(TweenCore& t);
  void KillBound(GameObject* go);
  void Compact();
  TweenHandle Renew(TweenCore& t, float duration);
  void ApplyAt(TweenCore& t, double cycleTime, int cycle);
  void StartIfNeeded(TweenCore& t, GameObject* target);
  bool Call(TweenCore& t, const std::function<void()>& fn, const char* what);
  void CompleteNow(TweenCore& t);
  void RewindNow(TweenCore& t);

  std::vector<std::unique_ptr<TweenCore>> order_;  // start order; dead ones until Compact
  struct Slot {
    TweenCore* core = nullptr;
    uint64_t id = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  // Object id (index << 32 | generation) -> tweens bound to it. A battle's
  // first frame binds a turn to each of hundreds of units, and a volley a
  // flight to each shot: the entries and their (mostly one-long) lists
  // come from block lists, not malloc.
  using BoundList = std::vector<TweenCore*, BlockAllocator<TweenCore*>>;
  std::unordered_map<uint64_t, BoundList, std::hash<uint64_t>, std::equal_to<uint64_t>,
                     BlockAllocator<std::pair<const uint64_t, BoundList>>>
      bound_;
  std::size_t live_ = 0;
  bool dirty_ = false;
};

// Kills every running tween of the current World without completing it.
int KillAllTweens(bool complete = false);
// Kills the tweens bound to `target`.
int KillTweens(GameObject* target, bool complete = false);

// ----- transform tweens (bound to the transform's object) ---------------------

TweenHandle DOMove(Transform* t, Vec3 to, float duration);
TweenHandle DOLocalMove(Transform* t, Vec3 to, float duration);
TweenHandle DOMoveX(Transform* t, float to, float duration);
TweenHandle DOMoveY(Transform* t, float to, float duration);
TweenHandle DOMoveZ(Transform* t, float to, float duration);
TweenHandle DOLocalMoveX(Transform* t, float to, float duration);
TweenHandle DOLocalMoveY(Transform* t, float to, float duration);
TweenHandle DOLocalMoveZ(Transform* t, float to, float duration);
// Euler angles in degrees.
TweenHandle DORotate(Transform* t, Vec3 euler, float duration, RotateMode mode = RotateMode::Shortest);
TweenHandle DOLocalRotate(Transform* t, Vec3 euler, float duration, RotateMode mode = RotateMode::Shortest);
// Turns to face a world point (read at the start); `upright` ignores height.
TweenHandle DOLookAt(Transform* t, Vec3 worldPoint, float duration, bool upright = false);
// previous.Kill() then DOLookAt(...), stored back in `previous`: for a turn
// renewed every frame (a unit facing a moving target), which then reuses the
// killed tween's memory instead of allocating a new one.
TweenHandle DOLookAtReplacing(TweenHandle& previous, Transform* t, Vec3 worldPoint, float duration,
                              bool upright = false);
TweenHandle DOScale(Transform* t, Vec3 to, float duration);
TweenHandle DOScale(Transform* t, float to, float duration);
// Catmull–Rom through the current position then every point; constant speed
// along the sampled length under linear easing; ends exactly on the last point.
TweenHandle DOPath(Transform* t, std::vector<Vec3> points, float duration, PathOptions options = {});
// Arcs of `height` above the straight line to `to`, `jumps` times.
TweenHandle DOJump(Transform* t, Vec3 to, float height, int jumps, float duration);
TweenHandle DOLocalJump(Transform* t, Vec3 to, float height, int jumps, float duration);
// Shakes the local position around where it started; ends exactly there.
// `vibrato` is shakes per second, `randomness` degrees of direction change (0..180).
TweenHandle DOShakePosition(Transform* t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                            bool fadeOut = true);
TweenHandle DOShakePosition(Transform* t, float duration, float strength, int vibrato = 10, float randomness = 90,
                            bool fadeOut = true);

// ----- generic values (the UI's colour, alpha, fill and text build on these) ---

TweenHandle DOFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                    GameObject* target = nullptr);
TweenHandle DOFloat(float from, float to, float duration, std::function<void(float)> setter,
                    GameObject* target = nullptr);
// Rounded to the nearest integer every step; the last step writes `to`.
TweenHandle DOInt(int from, int to, float duration, std::function<void(int)> setter, GameObject* target = nullptr);
// Writes converter(value) (plain decimal without one) at every step.
TweenHandle DOTextInt(std::function<void(const std::string&)> write, int from, int to, float duration,
                      std::function<std::string(int)> converter = {}, GameObject* target = nullptr);
TweenHandle DOColor(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration,
                    GameObject* target = nullptr);
// Alpha only; the colour's other channels are read fresh every step.
TweenHandle DOFade(std::function<Color()> getter, std::function<void(Color)> setter, float alpha, float duration,
                   GameObject* target = nullptr);
TweenHandle DOVector3(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration,
                      GameObject* target = nullptr);
TweenHandle DOJump(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float height, int jumps,
                   float duration, GameObject* target = nullptr);
// Does nothing for `duration` seconds, then completes (a delay to hang callbacks on).
TweenHandle DOWait(float duration, GameObject* target = nullptr);

}  // namespace cf
