// Particle emitters and trails: their logical state only.
//
// The simulation decides when an effect plays and with which settings; the
// renderer animates the particles from that (emitter time, settings, seed)
// and draws the trail from its recorded points. Nothing here waits on the
// renderer, so headless and windowed runs compute the same game.
//
// ParticleEmitter follows the contract of common engines:
//   Play()  — from stopped: restart at time 0 (after startDelay); from
//             paused: resume; while playing: nothing. Children's emitters
//             play too unless told otherwise.
//   Stop()  — emission ends at once; the particles already out live on for
//             startLifetime (isAlive()) unless the stop also clears them.
//   Pause() — freezes the emitter's clock; Play resumes it.
// A one-shot emitter (looping false) stops emitting after `duration` and
// stops playing once its last particles have died. playOnAwake plays it
// each time it becomes enabled and active; deactivation stops and clears it
// (its particles vanish with the object). Time is game time unless
// useUnscaledTime is set.
//
// TrailRenderer records the world positions its object passes through (in
// the EffectsSystem's late slot, after all motion of the frame), one point
// per minVertexDistance, each living `time` seconds. emitting = false stops
// adding points; Clear() drops them; deactivation clears them so a pooled
// projectile never draws a streak from where it last flew.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/object.h"
#include "platform/world.h"

namespace cf {

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 1;
};

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleEmitter : public Component {
 public:
  // Settings the renderer reads.
  float duration = 1;
  bool looping = false;
  bool playOnAwake = true;
  bool useUnscaledTime = false;
  float startDelay = 0;
  float startLifetime = 1;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::White();
  float gravityModifier = 0;
  float simulationSpeed = 1;
  float rateOverTime = 10;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  uint32_t randomSeed = 0;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior how = ParticleStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_ && !isAlive(); }
  bool isEmitting() const;
  // Particles may still be on screen (playing, or stopped less than a
  // lifetime ago and not cleared).
  bool isAlive() const;
  // Seconds since Play within the current cycle (after the start delay).
  float time() const;
  // Seconds since the last Play, delay included; the renderer's clock.
  float totalTime() const { return float(elapsed_); }
  // Bumps on every restart, so the renderer knows to spawn afresh.
  uint32_t playCount() const { return playCount_; }
  // Particles emitted since the last Play (or Clear) from the rate and the
  // bursts; the renderer spawns these and keeps at most maxParticles alive.
  int emittedCount() const;

  // For the renderer: seconds of particle life since the last Play (running
  // on after a stop), and the moment emission ended (now, while emitting).
  double particleClock() const { return playing_ ? elapsed_ : (stoppedAt_ > 0 ? stoppedAt_ : 0.0) + sinceStop_; }
  double emissionEnd() const { return playing_ ? elapsed_ : (stoppedAt_ > 0 ? stoppedAt_ : 0.0); }

  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  template <class F>
  void ForEach(bool withChildren, const F& f);
  double EmittingSeconds(double until) const;
  int CountUpTo(double until) const;

  bool playing_ = false;
  bool paused_ = false;
  bool cleared_ = true;
  double elapsed_ = 0;     // since Play, delay included
  double stoppedAt_ = -1;  // elapsed_ when emission was stopped, -1 if not
  double sinceStop_ = 0;   // seconds since the stop, for isAlive
  double clearedAt_ = 0;   // elapsed_ at the last Clear while playing
  uint32_t playCount_ = 0;
  bool registered_ = false;
  // Where the system keeps it while registered, so leaving costs no search.
  std::size_t systemSlot_ = SIZE_MAX;
  friend class EffectsSystem;
};

class TrailRenderer : public Component {
 public:
  struct Point {
    Vec3 position;
    double time;  // game time when recorded
  };

  float time = 0.5f;  // seconds a point lives
  float minVertexDistance = 0.1f;
  float startWidth = 0.3f;
  float endWidth = 0;
  Color startColor = Color::White();
  Color endColor = Color::Clear();
  bool emitting = true;
  static constexpr std::size_t kMaxPoints = 512;

  void Clear() { points_.clear(); }
  const std::deque<Point>& points() const { return points_; }
  std::size_t positionCount() const { return points_.size(); }

  // Records the object's position at game time `now` and drops old points.
  void Sample(double now);

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::deque<Point> points_;
  bool registered_ = false;
  // Where the system keeps it while registered, so leaving costs no search.
  std::size_t systemSlot_ = SIZE_MAX;
  friend class EffectsSystem;
};

// The frame slot of effects: emitters advance in OnUpdate, trails sample in
// OnLateUpdate.
class EffectsSystem : public System {
 public:
  int order() const override { return 30; }
  void OnUpdate() override;
  void OnLateUpdate() override;
  void Add(ParticleEmitter* e);
  void Remove(ParticleEmitter* e);
  void Add(TrailRenderer* t);
  void Remove(TrailRenderer* t);
  // For the renderer; entries of removed effects read as empty.
  const std::vector<Ref<ParticleEmitter>>& emitters() const { return emitters_; }
  const std::vector<Ref<TrailRenderer>>& trails() const { return trails_; }

 private:
  template <class T>
  static void AddTo(std::vector<Ref<T>>& list, T* x);
  template <class T>
  static bool RemoveFrom(std::vector<Ref<T>>& list, T* x);
  template <class T>
  static void CloseUp(std::vector<Ref<T>>& list);
  std::vector<Ref<ParticleEmitter>> emitters_;
  std::vector<Ref<TrailRenderer>> trails_;
  bool dirty_ = false;
};

}  // namespace cf
