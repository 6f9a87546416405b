// Audio sources and clips: what the game asks to hear.
//
// An AudioSource is one voice: it plays one clip at a time (a new Play
// replaces whatever it was playing), with volume, pitch, loop, a start delay,
// pause and resume. The simulation keeps only the logical state — whether
// the voice is playing and where its playhead is, advanced in real time by
// the AudioSystem — so the headless run and the windowed run agree on
// `isPlaying()` frame for frame. Backends are observers: the desktop and web
// mixers follow each source's state; the headless backend records requests.
//
// Clips are PCM made at start-up by the synthesiser (sound_bank.h); a clip's
// length is known without any audio device, which game timings rely on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/world.h"

namespace cf {

// A clip's samples may be given, or made on demand (the synthesised bank:
// the headless run never asks for a sample). A made-on-demand clip is made
// whole on first use, or a piece at a time beforehand: a windowed run's
// mixer makes a little of the bank every frame (AudioClips::MakeSome), so
// its sounds are there before they are first played and no frame makes a
// whole track. The length is known without the samples.
class AudioClip {
 public:
  static constexpr int kSampleRate = 22050;
  using Generator = std::function<std::vector<float>()>;
  // Goes on making `samples` where the last call stopped (appending; room
  // for the clip's length is reserved before the first call), spends about
  // `budget` samples' work (taking it off `budget`) and says whether the
  // clip is complete.
  using Maker = std::function<bool(std::vector<float>& samples, std::size_t& budget)>;
  AudioClip(std::string name, std::vector<float> samples)
      : name_(std::move(name)), count_(samples.size()), samples_(std::move(samples)), made_(true) {}
  // `generator` must make exactly `sampleCount` samples.
  AudioClip(std::string name, std::size_t sampleCount, Generator generator);
  AudioClip(std::string name, std::size_t sampleCount, Maker maker)
      : name_(std::move(name)), count_(sampleCount), maker_(std::move(maker)) {}
  const std::string& name() const { return name_; }
  float length() const { return float(count_) / float(kSampleRate); }
  const std::vector<float>& samples() const;  // mono, -1..1; made now if they are not yet
  bool samplesMade() const { return made_; }
  // Makes about `budget` samples' more work of the clip (taken off
  // `budget`); true once it is complete.
  bool MakeSome(std::size_t& budget) const;

 private:
  std::string name_;
  std::size_t count_ = 0;
  mutable std::vector<float> samples_;
  mutable Maker maker_;
  mutable bool made_ = false, started_ = false;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Named clips of the running app (filled at start-up from content/sounds.json).
class AudioClips {
 public:
  // What a mixer makes of the bank per frame: half a million instructions
  // at most (a tenth of a millisecond or so); the shipped bank takes about
  // 330 frames, done before the main screen's music is wanted.
  static constexpr std::size_t kMakeBudgetPerFrame = 4096;
  static void Register(AudioClipPtr clip);
  // Makes about `budget` samples' work of the clips not yet made, in the
  // order they were registered; true when every clip is made.
  static bool MakeSome(std::size_t budget = kMakeBudgetPerFrame);
  static AudioClipPtr Find(std::string_view name);
  static std::vector<std::string> Names();
  static void Clear();
};

// One request a source made, as the headless backend keeps them.
struct AudioRequest {
  enum Kind { Play, Stop, Pause, UnPause } kind;
  std::string source;  // object name
  std::string clip;
  float volume = 1, pitch = 1, delay = 0;
  bool loop = false;
  double realTime = 0;
};

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  void Play() { PlayDelayed(0); }
  // Starts after `delay` seconds of real time; replaces what was playing.
  void PlayDelayed(float delay);
  void Stop();
  void Pause();
  void UnPause();
  // True from Play (the delay included) until a one-shot clip ends or Stop.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  // Seconds into the clip (0 while the delay runs).
  float time() const { return playhead_; }
  float pendingDelay() const { return delay_; }
  // Bumps on every Play, so a mixer knows to restart its voice.
  uint32_t playCount() const { return playCount_; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  void Advance(float realDt);
  bool playing_ = false, paused_ = false;
  float delay_ = 0, playhead_ = 0;
  uint32_t playCount_ = 0;
};

class AudioSystem : public System {
 public:
  static AudioSystem& Of(World& w) { return w.GetSystem<AudioSystem>(); }
  int order() const override { return 50; }
  void OnUpdate() override;

  const std::vector<AudioSource*>& sources() const { return sources_; }
  // Requests since the last Clear (the headless backend's record).
  const std::vector<AudioRequest>& requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }
  void Record(const AudioSource& s, AudioRequest::Kind kind);

  // Master volume the app applies on top (the web page suspends it when hidden).
  float masterVolume = 1.0f;

 private:
  friend class AudioSource;
  std::vector<AudioSource*> sources_;
  std::vector<AudioRequest> requests_;
};

}  // namespace cf
