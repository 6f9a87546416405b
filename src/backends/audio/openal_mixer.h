// OpenAL Soft playback: one AL source per AudioSource, following the
// logical state the simulation keeps (audio.h). A voice starts when its
// source's delay has run out, restarts when the source's play count moves
// (a new Play replaces the old clip), pauses and resumes with it, and is
// freed when the source leaves the scene. Clips become AL buffers once each;
// every frame the mixer also makes a slice of the clips not yet made.
// Without an audio device the mixer stays off and the game plays silent.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/object.h"

namespace cf {

class OpenAlMixer {
 public:
  OpenAlMixer();
  ~OpenAlMixer();
  OpenAlMixer(const OpenAlMixer&) = delete;
  OpenAlMixer& operator=(const OpenAlMixer&) = delete;

  bool ready() const { return device_ != nullptr; }
  // Also follows the world's suspension (a full-screen advertisement over
  // the app silences it, as a phone's ad activity does).
  void Sync(World& w);
  // The device's own suspension (window focus, page visibility).
  void SetSuspended(bool suspended);

 private:
  struct Voice {
    unsigned source = 0;
    uint32_t startedPlayCount = 0;
    bool alPaused = false;
    bool seen = false;
  };
  unsigned BufferFor(const AudioClipPtr& clip);
  void ApplySuspension();
  void* device_ = nullptr;
  void* context_ = nullptr;
  std::map<uint64_t, Voice> voices_;  // by the source's object id
  std::map<const AudioClip*, std::pair<AudioClipPtr, unsigned>> buffers_;
  bool suspended_ = false;       // by the device
  bool worldSuspended_ = false;  // by the world
  bool applied_ = false;         // what the AL context has now
};

}  // namespace cf
