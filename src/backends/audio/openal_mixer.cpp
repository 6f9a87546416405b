/*
 * Mirrors the simulation's audio sources into OpenAL voices. Sync marks the voices whose source
 * still exists, pushes gain, pitch and looping, moves each AL state to match the logical one, then
 * frees the unmarked voices. Buffers are made on first use and kept, with their clips, until the
 * mixer is destroyed. If the constructor fails, device_ stays null and Sync does nothing.
 */
#include "backends/audio/openal_mixer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <vector>

#include "platform/log.h"

namespace cf {

OpenAlMixer::OpenAlMixer() {
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    Log::Warning("Audio: no OpenAL device; playing without sound");
    return;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    Log::Warning("Audio: cannot create an OpenAL context; playing without sound");
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return;
  }
  device_ = dev;
  context_ = ctx;
}

OpenAlMixer::~OpenAlMixer() {
  if (!device_) return;
  // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
  // source.
  for (auto& [id, v] : voices_) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  for (auto& [k, b] : buffers_) alDeleteBuffers(1, &b.second);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenAlMixer::BufferFor(const AudioClipPtr& clip) {
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) return it->second.second;
  std::vector<int16_t> pcm(clip->samples().size());
  // Clamping first keeps loud samples from overflowing: 1.5 becomes 32767, while 0.5 truncates to
  // 16383.
  std::transform(clip->samples().begin(), clip->samples().end(), pcm.begin(),
                 [](float s) { return int16_t(std::clamp(s, -1.0f, 1.0f) * 32767.0f); });
  ALuint buf = 0;
  alGenBuffers(1, &buf);
  alBufferData(buf, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), AudioClip::kSampleRate);
  buffers_[clip.get()] = {clip, buf};  // the pointer keeps the clip alive while its buffer is in use
  return buf;
}

void OpenAlMixer::SetSuspended(bool s) {
  suspended_ = s;
  ApplySuspension();
}

void OpenAlMixer::ApplySuspension() {
  // Either cause is enough to suspend, and both must clear before sound returns.
  const bool s = suspended_ || worldSuspended_;
  if (!device_ || s == applied_) return;
  applied_ = s;
  if (s)
    alcSuspendContext(static_cast<ALCcontext*>(context_));
  else
    alcProcessContext(static_cast<ALCcontext*>(context_));
  alListenerf(AL_GAIN, s ? 0.0f : 1.0f);
}

void OpenAlMixer::Sync(World& w) {
  if (!device_) return;
  worldSuspended_ = w.suspended();
  ApplySuspension();
  AudioSystem& sys = AudioSystem::Of(w);
  for (auto& [id, v] : voices_) v.seen = false;
  for (AudioSource* s : sys.sources()) {
    // Both parts of the id form the key: index 2 with gen 5 gives 0x200000005, and another gen at
    // that index gets its own voice.
    uint64_t key = (uint64_t(s->id().index) << 32) | s->id().gen;
    Voice& v = voices_[key];
    v.seen = true;
    if (!v.source) alGenSources(1, &v.source);
    float gain = s->mute ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f) * sys.masterVolume;
    alSourcef(v.source, AL_GAIN, gain);
    alSourcef(v.source, AL_PITCH, std::clamp(s->pitch, 0.05f, 8.0f));
    alSourcei(v.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A play count already started is not started again, so a voice that has run to its end stays
    // silent until the count moves.
    bool wantStart = s->isPlaying() && s->pendingDelay() <= 0 && s->clip && v.startedPlayCount != s->playCount();
    if (wantStart) {
      // AL rejects a buffer change on a playing or paused source, so the stop comes first.
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, ALint(BufferFor(s->clip)));
      alSourcef(v.source, AL_SEC_OFFSET, s->time());
      alSourcePlay(v.source);
      v.startedPlayCount = s->playCount();
      v.alPaused = false;
    } else if (s->isPaused() && state == AL_PLAYING) {
      alSourcePause(v.source);
      v.alPaused = true;
    } else if (s->isPlaying() && v.alPaused) {
      // alPaused limits this to voices paused by the branch above, so one that merely ended is not
      // replayed.
      alSourcePlay(v.source);
      v.alPaused = false;
    } else if (!s->isPlaying() && !s->isPaused() && state == AL_PLAYING) {
      alSourceStop(v.source);
    }
  }
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    // Not marked in this pass, so its source is no longer listed.
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    it = voices_.erase(it);
  }
  // A little of the bank every frame: its clips are made before they are first
  // played (a whole track made in the frame that starts it is a hitch).
  AudioClips::MakeSome();
}

}  // namespace cf
