/*
 * Makes clip samples in budgeted slices and tracks the playback of sources by clock alone.
 * Registered clips wait in a queue that AudioClips::MakeSome works off, while asking a clip for
 * its samples finishes it on the spot. Sources keep their own playhead, advanced by
 * AudioSystem::OnUpdate, and log what they were told to do as requests in the AudioSystem.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/log.h"
#include "platform/time.h"

namespace cf {
namespace {
std::map<std::string, AudioClipPtr, std::less<>>& ClipMap() {
  static std::map<std::string, AudioClipPtr, std::less<>> m;
  return m;
}
// Clips still to be made, in registration order (made ones leave from the front).
std::vector<AudioClipPtr>& Unmade() {
  static std::vector<AudioClipPtr> v;
  return v;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::size_t sampleCount, Generator generator)
    : name_(std::move(name)), count_(sampleCount) {
  // A plain generator cannot stop halfway, so it makes the whole clip in one call. The min keeps
  // the unsigned budget from wrapping: 4000 samples against a budget of 1000 leave 0.
  if (generator)
    maker_ = [g = std::move(generator)](std::vector<float>& s, std::size_t& budget) {
      s = g();
      budget -= std::min(budget, s.size());
      return true;
    };
}

// Returns false while the maker has more to do; samples_ then keeps the partial result for the
// next call. Without a maker the clip becomes count_ zeros.
bool AudioClip::MakeSome(std::size_t& budget) const {
  if (made_) return true;
  if (!started_) {
    started_ = true;
    // Room for all, touched only as the maker fills it: a slice pays for
    // the memory it writes, not the whole clip's at once.
    samples_.clear();
    samples_.reserve(count_);
  }
  if (maker_ && !maker_(samples_, budget)) return false;
  made_ = true;
  // Dropping the maker frees whatever it captured.
  maker_ = nullptr;
  if (samples_.size() != count_) {
    Log::Error("AudioClip " + name_ + ": made " + std::to_string(samples_.size()) + " samples, expected " +
               std::to_string(count_) + "; padded or cut to its length");
    samples_.resize(count_, 0.0f);
  }
  return true;
}

const std::vector<float>& AudioClip::samples() const {
  // The budget is refilled each round because the maker spends it; this blocks until the clip is
  // complete.
  for (std::size_t all = SIZE_MAX; !MakeSome(all);) all = SIZE_MAX;
  return samples_;
}

void AudioClips::Register(AudioClipPtr clip) {
  if (!clip) return;
  // The queue takes its own reference before the move below empties clip.
  if (!clip->samplesMade()) Unmade().push_back(clip);
  ClipMap()[clip->name()] = std::move(clip);
}
bool AudioClips::MakeSome(std::size_t budget) {
  std::vector<AudioClipPtr>& v = Unmade();
  std::size_t done = 0;
  while (done < v.size() && budget > 0) {
    // An unfinished clip stays at the front for the next call. With generator clips of 600, 700
    // and 500 samples and a budget of 1000, the first leaves 400, the second takes that to 0, and
    // the third waits.
    if (!v[done]->MakeSome(budget)) break;
    ++done;
  }
  // Clips made meanwhile (played before their turn) pass through at no cost.
  v.erase(v.begin(), v.begin() + long(done));
  return v.empty();
}
AudioClipPtr AudioClips::Find(std::string_view name) {
  auto it = ClipMap().find(name);
  return it == ClipMap().end() ? nullptr : it->second;
}
std::vector<std::string> AudioClips::Names() {
  std::vector<std::string> n;
  for (auto& [k, v] : ClipMap()) n.push_back(k);
  return n;
}
void AudioClips::Clear() {
  ClipMap().clear();
  Unmade().clear();
}

// Also restarts a source that is already playing, from the beginning. The request is built here
// because Record always writes a delay of 0.
void AudioSource::PlayDelayed(float delay) {
  if (!clip) {
    Log::Warning("AudioSource '" + gameObject()->name + "': Play without a clip");
    return;
  }
  playing_ = true;
  paused_ = false;
  delay_ = std::max(0.0f, delay);
  playhead_ = 0;
  ++playCount_;
  AudioRequest r{AudioRequest::Play, gameObject()->name, clip->name(), volume, pitch, delay_, loop};
  r.realTime = world().time().unscaledTime;
  AudioSystem::Of(world()).requests_.push_back(std::move(r));
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = paused_ = false;
  playhead_ = delay_ = 0;
  AudioSystem::Of(world()).Record(*this, AudioRequest::Stop);
}

void AudioSource::Pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  AudioSystem::Of(world()).Record(*this, AudioRequest::Pause);
}

void AudioSource::UnPause() {
  if (!playing_ || !paused_) return;
  paused_ = false;
  AudioSystem::Of(world()).Record(*this, AudioRequest::UnPause);
}

// The delay uses up dt first and only the rest moves the playhead: delay 0.3, dt 0.5 and pitch 2
// give 0.2 seconds of play, so 0.4 of clip time.
void AudioSource::Advance(float dt) {
  if (!playing_ || paused_ || !clip) return;
  if (delay_ > 0) {
    float used = std::min(delay_, dt);
    delay_ -= used;
    dt -= used;
    if (delay_ > 0) return;
  }
  playhead_ += dt * std::max(0.0f, pitch);
  float len = clip->length();
  if (playhead_ >= len) {
    // The overshoot carries into the next loop: 2.5 in a clip of length 2 becomes 0.5. An empty
    // clip ends even when looping, as fmod by 0 would give NaN.
    if (loop && len > 0)
      playhead_ = std::fmod(playhead_, len);
    else {
      playing_ = false;
      playhead_ = 0;
    }
  }
}

void AudioSource::Start() {
  if (playOnAwake) Play();
}

void AudioSource::OnEnable() { AudioSystem::Of(world()).sources_.push_back(this); }

void AudioSource::OnDisable() {
  // A switched-off voice falls silent, as players of other engines expect.
  playing_ = paused_ = false;
  // sources_ holds raw pointers, so the entry has to go before the component does.
  if (auto* sys = world().FindSystem<AudioSystem>()) {
    auto& v = sys->sources_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void AudioSystem::Record(const AudioSource& s, AudioRequest::Kind kind) {
  AudioRequest r{kind, s.gameObject()->name, s.clip ? s.clip->name() : "", s.volume, s.pitch, 0, s.loop};
  r.realTime = s.world().time().unscaledTime;
  requests_.push_back(std::move(r));
}

void AudioSystem::OnUpdate() {
  // Unscaled time keeps playheads moving when the game's time scale is 0.
  float dt = Time::unscaledDeltaTime();
  for (AudioSource* s : sources_) s->Advance(dt);
}

}  // namespace cf
