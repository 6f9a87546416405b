/*
 * Keeps the clocks and counts of particle emitters and the recorded points of trails. Effects
 * register with EffectsSystem in OnEnable and leave in OnDisable; the system advances emitters in
 * OnUpdate and samples trails in OnLateUpdate. Emitter queries are computed on demand from a few
 * stored times (elapsed, stopped, cleared) and the current settings, so no particle is tracked
 * here. Removal only empties a list entry, and the lists are closed up at the end of the late
 * update.
 */
#include "platform/effects.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cf {

namespace {
// Negative, infinite and NaN settings all count as 0, so they cannot run a clock backwards or
// poison it.
double Sane(double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; }
// A zero-length cycle would divide by zero; the shortest cycle is 1 ms.
double CycleLength(float duration) { return std::max(0.001, Sane(duration)); }
}  // namespace

// ----- particle emitter --------------------------------------------------------

template <class F>
void ParticleEmitter::ForEach(bool withChildren, const F& f) {
  std::vector<ParticleEmitter*> all;
  if (withChildren && gameObject()) gameObject()->GetComponentsInChildren(all, false);
  // Makes sure this emitter is included exactly once, also when there is no game object or the
  // child search did not return it.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(all.begin(), this);
  for (ParticleEmitter* e : all) f(*e);
}

void ParticleEmitter::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleEmitter& e) {
    if (!e.live()) return;  // an inactive effect cannot play
    // Tested before playing_, which stays true during a pause. An emitter paused after its stop
    // only resumes ageing its remaining particles here; it does not restart.
    if (e.paused_) {
      e.paused_ = false;
      return;
    }
    if (e.playing_) return;
    e.playing_ = true;
    e.cleared_ = false;
    e.elapsed_ = 0;
    // sinceStop_ may keep its old value: it is read only while not playing, and both places that
    // end playing set it.
    e.stoppedAt_ = -1;
    e.clearedAt_ = 0;
    ++e.playCount_;
  });
}

void ParticleEmitter::Stop(bool withChildren, ParticleStopBehavior how) {
  ForEach(withChildren, [how](ParticleEmitter& e) {
    e.paused_ = false;
    // A second Stop keeps the first stop time, yet can still clear what is left.
    if (e.playing_) {
      e.playing_ = false;
      e.stoppedAt_ = e.elapsed_;
      e.sinceStop_ = 0;
    }
    if (how == ParticleStopBehavior::StopEmittingAndClear) e.cleared_ = true;
  });
}

void ParticleEmitter::Pause(bool withChildren) {
  ForEach(withChildren, [](ParticleEmitter& e) {
    if (e.playing_ || e.isAlive()) e.paused_ = true;
  });
}

void ParticleEmitter::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleEmitter& e) {
    // While playing, this mark is what emittedCount subtracts from, so counting goes on from the
    // moment of the clear.
    e.clearedAt_ = e.elapsed_;
    if (!e.playing_) e.cleared_ = true;
  });
}

bool ParticleEmitter::isEmitting() const {
  if (!playing_ || paused_) return false;
  double t = elapsed_ - Sane(startDelay);
  return t >= 0 && (looping || t < CycleLength(duration));
}

bool ParticleEmitter::isAlive() const {
  if (playing_) return true;
  return !cleared_ && stoppedAt_ >= 0 && sinceStop_ < Sane(startLifetime);
}

float ParticleEmitter::time() const {
  double end = playing_ ? elapsed_ : std::max(0.0, stoppedAt_);
  double t = std::max(0.0, end - Sane(startDelay));
  double cycle = CycleLength(duration);
  // With duration 2, no delay and 4.5 seconds elapsed, a looping emitter reads 0.5 and a one-shot
  // reads 2.
  return float(looping ? std::fmod(t, cycle) : std::min(t, cycle));
}

double ParticleEmitter::EmittingSeconds(double until) const {
  double t = std::max(0.0, until - Sane(startDelay));
  return looping ? t : std::min(t, CycleLength(duration));
}

int ParticleEmitter::CountUpTo(double until) const {
  // Without this, a burst at time 0 would already count during the start delay.
  if (until < Sane(startDelay)) return 0;
  double s = EmittingSeconds(until);
  double cycle = CycleLength(duration);
  double n = std::floor(s * Sane(rateOverTime));
  double cycles = std::floor(s / cycle);
  double inCycle = s - cycles * cycle;
  // Otherwise s == cycle would read as one full cycle plus the start of another, and a burst at
  // time 0 would count twice.
  if (!looping && s >= cycle) {  // a one-shot emitter ends exactly at its duration
    cycles = 0;
    inCycle = cycle;
  }
  for (const ParticleBurst& b : bursts) {
    // The negated comparison also rejects a NaN time. A burst at or past the cycle's end never
    // fires.
    if (b.count <= 0 || !(b.time >= 0) || b.time >= cycle) continue;
    n += double(b.count) * (cycles + (inCycle >= b.time ? 1 : 0));
  }
  // Capped before the cast, because converting a double beyond int's range is undefined.
  return int(std::min(n, double(std::numeric_limits<int>::max())));
}

int ParticleEmitter::emittedCount() const {
  if (cleared_ && !playing_) return 0;
  double end = playing_ ? elapsed_ : std::max(0.0, stoppedAt_);
  return std::max(0, CountUpTo(end) - (clearedAt_ > 0 ? CountUpTo(clearedAt_) : 0));
}

void ParticleEmitter::Advance(float dt) {
  if (paused_) return;
  double step = Sane(dt) * Sane(simulationSpeed);
  if (playing_) {
    elapsed_ += step;
    double end = Sane(startDelay) + CycleLength(duration);
    // With delay 0.5, duration 1 and lifetime 1 the emitter stops playing at 2.5, while stoppedAt_
    // is set to 1.5, when emission ended. A full lifetime in sinceStop_ makes isAlive false at
    // once.
    if (!looping && elapsed_ >= end + Sane(startLifetime)) {
      playing_ = false;  // the last particles have died
      stoppedAt_ = end;
      sinceStop_ = Sane(startLifetime);
    }
  } else if (stoppedAt_ >= 0) {
    sinceStop_ += step;
  }
}

void ParticleEmitter::OnEnable() {
  if (!registered_) {
    world().GetSystem<EffectsSystem>().Add(this);
    registered_ = true;
  }
  // Children are left out because each emitter has its own OnEnable and playOnAwake.
  if (playOnAwake) Play(false);
}

void ParticleEmitter::OnDisable() {
  Stop(false, ParticleStopBehavior::StopEmittingAndClear);
  if (registered_) {
    if (auto* sys = world().FindSystem<EffectsSystem>()) sys->Remove(this);
    registered_ = false;
  }
}

// ----- trail -------------------------------------------------------------------

void TrailRenderer::Sample(double now) {
  if (emitting) {
    Vec3 p = transform()->position();
    float minDist = float(Sane(minVertexDistance));
    // Compares squared lengths to avoid a root. A minimum distance of 0 records a point on every
    // sample, even at rest.
    if (points_.empty() || (p - points_.back().position).SqrLength() >= minDist * minDist) points_.push_back({p, now});
    while (points_.size() > kMaxPoints) points_.pop_front();
  }
  // Points are appended in time order, so expired ones are all at the front.
  double life = Sane(time);
  while (!points_.empty() && now - points_.front().time > life) points_.pop_front();
}

void TrailRenderer::OnEnable() {
  if (registered_) return;
  world().GetSystem<EffectsSystem>().Add(this);
  registered_ = true;
}

void TrailRenderer::OnDisable() {
  Clear();
  if (!registered_) return;
  if (auto* sys = world().FindSystem<EffectsSystem>()) sys->Remove(this);
  registered_ = false;
}

// ----- system ------------------------------------------------------------------

// A registered effect remembers its entry, renumbered when the list is
// closed up: a frame of deaths switches off a poof per soldier, and each
// searching the whole list made that frame quadratic.
template <class T>
void EffectsSystem::AddTo(std::vector<Ref<T>>& list, T* x) {
  // The size before the append is the index of the new entry.
  x->systemSlot_ = list.size();
  list.emplace_back(x);
}
template <class T>
bool EffectsSystem::RemoveFrom(std::vector<Ref<T>>& list, T* x) {
  const std::size_t i = x->systemSlot_;
  x->systemSlot_ = SIZE_MAX;
  // The slot is trusted only if it still holds x; otherwise the search below decides. Entries are
  // emptied, not erased, so the other slots and a running loop's indices stay valid.
  if (i < list.size() && list[i].get() == x) {
    list[i].reset();
    return true;
  }
  for (auto& r : list)
    if (r.get() == x) {
      r.reset();
      return true;
    }
  return false;
}
template <class T>
void EffectsSystem::CloseUp(std::vector<Ref<T>>& list) {
  // Moves entries, so it must not run while a list is being walked. Survivors keep their order and
  // get new slots.
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->systemSlot_ = i;
}

void EffectsSystem::Add(ParticleEmitter* e) { AddTo(emitters_, e); }
void EffectsSystem::Add(TrailRenderer* t) { AddTo(trails_, t); }

void EffectsSystem::Remove(ParticleEmitter* e) {
  if (RemoveFrom(emitters_, e)) dirty_ = true;
}

void EffectsSystem::Remove(TrailRenderer* t) {
  if (RemoveFrom(trails_, t)) dirty_ = true;
}

void EffectsSystem::OnUpdate() {
  const float scaled = Time::deltaTime();
  const float unscaled = Time::unscaledDeltaTime();
  // The count is fixed first and entries are reached by index, so one appended during the loop
  // would wait for the next frame.
  const std::size_t n = emitters_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (ParticleEmitter* e = emitters_[i].get()) e->Advance(e->useUnscaledTime ? unscaled : scaled);
}

void EffectsSystem::OnLateUpdate() {
  const double now = Time::time();
  const std::size_t n = trails_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (TrailRenderer* t = trails_[i].get()) t->Sample(now);
  // One pass handles all removals since the last late update, after both loops are done.
  if (dirty_) {
    CloseUp(emitters_);
    CloseUp(trails_);
    dirty_ = false;
  }
}

}  // namespace cf
