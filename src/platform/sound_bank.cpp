#include "platform/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/json.h"
#include "platform/log.h"

namespace cf {
namespace {

[[gnu::always_inline]] inline float Osc(Wave w, float phase, float duty, uint32_t& rng) {
  switch (w) {
    case Wave::Square:
      return phase < duty ? 0.6f : -0.6f;
    case Wave::Saw:
      return 2 * phase - 1;
    case Wave::Sine:
      return std::sin(phase * 2 * kPi);
    case Wave::Triangle:
      return 1 - 4 * std::fabs(phase - 0.5f);
    case Wave::Noise:
      rng = rng * 1664525u + 1013904223u;
      return float(rng >> 8) / float(1 << 23) - 1.0f;
  }
  return 0;
}

// Runs `body(std::integral_constant<Wave, W>{})` for the wave `w`: each
// wave gets its own copy of a sample loop with the oscillator's switch
// folded away (the same arithmetic, so the same samples).
template <class Body>
void ForWave(Wave w, Body&& body) {
  switch (w) {
    case Wave::Square:
      return body(std::integral_constant<Wave, Wave::Square>{});
    case Wave::Saw:
      return body(std::integral_constant<Wave, Wave::Saw>{});
    case Wave::Sine:
      return body(std::integral_constant<Wave, Wave::Sine>{});
    case Wave::Triangle:
      return body(std::integral_constant<Wave, Wave::Triangle>{});
    case Wave::Noise:
      return body(std::integral_constant<Wave, Wave::Noise>{});
  }
}

bool ParseWave(const std::string& s, Wave& w) {
  static const std::pair<const char*, Wave> kNames[] = {{"square", Wave::Square},
                                                        {"saw", Wave::Saw},
                                                        {"sine", Wave::Sine},
                                                        {"triangle", Wave::Triangle},
                                                        {"noise", Wave::Noise}};
  for (auto& [n, v] : kNames)
    if (s == n) {
      w = v;
      return true;
    }
  return false;
}

}  // namespace

std::size_t EffectSampleCount(const SfxParams& p) {
  const float sr = float(AudioClip::kSampleRate);
  float total = std::max(0.0f, p.attack) + std::max(0.0f, p.sustain) + std::max(0.0f, p.decay);
  return std::size_t(total * sr);
}

std::size_t MusicSampleCount(const MusicParams& p) {
  const float sr = float(AudioClip::kSampleRate);
  float eighth = 30.0f / std::max(1.0f, p.bpm);
  std::size_t steps = std::max(p.melody.size(), p.bass.size() * 2);
  return steps * std::size_t(eighth * sr);
}

namespace {

// An effect's sample loop with its state (phase, held noise, generator) kept
// between calls, so samples made in pieces are the ones one pass makes.
class EffectVoice {
 public:
  EffectVoice(const SfxParams& p, unsigned seed) : p_(p), rng_(seed ? seed : 1) {}
  void Run(float* out, std::size_t from, std::size_t to) {
    const SfxParams& p = p_;
    const float sr = float(AudioClip::kSampleRate);
    uint32_t rng = rng_;
    float phase = phase_, noiseHold = noiseHold_;
    ForWave(p.wave, [&](auto wave) {
      constexpr Wave kWave = decltype(wave)::value;
      for (std::size_t i = from; i < to; ++i) {
        float t = float(i) / sr;
        float env;
        if (t < p.attack)
          env = t / p.attack;
        else if (t < p.attack + p.sustain)
          env = 1 + p.punch * (1 - (t - p.attack) / std::max(p.sustain, 1e-4f));
        else
          env = 1 - (t - p.attack - p.sustain) / std::max(p.decay, 1e-4f);
        float f = std::max(p.minFrequency, p.frequency + p.slide * t);
        if (p.vibratoDepth > 0) f *= 1 + p.vibratoDepth * std::sin(2 * kPi * p.vibratoSpeed * t);
        float prev = phase;
        phase += f / sr;
        if (phase >= 1) phase -= std::floor(phase);  // floor is 0 below 1: the same value, no call
        float s;
        if (kWave == Wave::Noise) {
          // Noise changes value once per period, so its frequency still colours it.
          if (phase < prev) noiseHold = Osc(Wave::Noise, 0, 0, rng);
          s = noiseHold;
        } else {
          s = Osc(kWave, phase, p.duty, rng);
        }
        out[i] = std::clamp(s * env * p.volume, -1.0f, 1.0f);
      }
    });
    rng_ = rng, phase_ = phase, noiseHold_ = noiseHold;
  }

 private:
  SfxParams p_;
  uint32_t rng_;
  float phase_ = 0, noiseHold_ = 0;
};

// A track made in time order, an eighth note's stretch at a time: in each
// stretch the melody's note is added, then the bass's, then the sum is
// clamped — per sample the very operations, in the same order, of making
// the melody line whole, then the bass line, then clamping. A pitch is
// rendered the first time it sounds and mixed in wherever it recurs. Noise
// lines share one generator across both lines in line order, so tracks with
// one are made in one pass instead.
class MusicMaker {
 public:
  explicit MusicMaker(const MusicParams& p) : p_(p) {
    const float sr = float(AudioClip::kSampleRate);
    float eighth = 30.0f / std::max(1.0f, p.bpm);
    steps_ = std::max(p.melody.size(), p.bass.size() * 2);
    stepLen_ = std::size_t(eighth * sr);
    lines_[0].notes = &p_.melody, lines_[0].lenSteps = 1, lines_[0].wave = p.wave, lines_[0].gain = p.volume;
    lines_[1].notes = &p_.bass, lines_[1].lenSteps = 2, lines_[1].wave = p.bassWave, lines_[1].gain = p.volume * 0.7f;
    for (Line& l : lines_) {
      const std::size_t len = l.lenSteps * stepLen_;
      l.env.resize(len);
      for (std::size_t i = 0; i < len; ++i) {
        float t = float(i) / float(len);
        l.env[i] = std::min(1.0f, t * 40) * (1 - t) * (1 - t * 0.3f);  // a plucked note
      }
    }
  }
  static bool Streams(const MusicParams& p) { return p.wave != Wave::Noise && p.bassWave != Wave::Noise; }

  // Goes on from where the last call stopped until `budget` is spent: the
  // notes a stretch needs are rendered first (a long one over several
  // calls), then the stretch is mixed. True when the track is complete.
  bool Run(std::vector<float>& out, std::size_t& budget) {
    while (next_ < steps_) {
      if (budget == 0) return false;
      for (Line& l : lines_) {
        const float hz = NoteNow(l);
        if (hz > 0 && !Rendered(l, hz) && !Render(l, hz, budget)) return false;
      }
      // The track grows a stretch at a time (zeros, then the lines added), so
      // its memory is first touched a stretch at a time too.
      out.resize((next_ + 1) * stepLen_, 0.0f);
      float* dst = out.data() + next_ * stepLen_;
      for (Line& l : lines_) {
        const float hz = NoteNow(l);
        if (hz <= 0) continue;
        const float* src = Rendered(l, hz)->data() + (next_ % l.lenSteps) * stepLen_;
        for (std::size_t i = 0; i < stepLen_; ++i) dst[i] += src[i];
      }
      for (std::size_t i = 0; i < stepLen_; ++i) dst[i] = std::clamp(dst[i], -1.0f, 1.0f);
      ++next_;
      budget -= std::min(budget, stepLen_);
    }
    return true;
  }

 private:
  struct Line {
    const std::vector<float>* notes = nullptr;
    std::size_t lenSteps = 1;
    Wave wave = Wave::Square;
    float gain = 0;
    std::vector<float> env;
    std::vector<std::pair<float, std::vector<float>>> rendered;
    // The note being rendered: its samples so far and its oscillator's phase.
    std::vector<float> partial;
    std::size_t partialAt = 0;
    float partialPhase = 0;
  };
  // The line's pitch in the current stretch (0: a rest or past its end).
  float NoteNow(const Line& l) const {
    const std::size_t k = next_ / l.lenSteps;
    return k < l.notes->size() && (*l.notes)[k] > 0 ? (*l.notes)[k] : 0.0f;
  }
  static const std::vector<float>* Rendered(const Line& l, float hz) {
    for (const auto& [h, samples] : l.rendered)
      if (h == hz) return &samples;
    return nullptr;
  }
  // Renders more of the note (from phase 0, as every note starts); true
  // once it is whole and kept.
  bool Render(Line& l, float hz, std::size_t& budget) {
    const float sr = float(AudioClip::kSampleRate);
    const std::size_t len = l.env.size();
    if (l.partial.size() != len) l.partial.assign(len, 0.0f), l.partialAt = 0, l.partialPhase = 0;
    const std::size_t to = std::min(len, l.partialAt + budget);
    uint32_t unused = 7;  // only noise draws from a generator
    float phase = l.partialPhase;
    ForWave(l.wave, [&](auto wave) {
      constexpr Wave kWave = decltype(wave)::value;
      for (std::size_t i = l.partialAt; i < to; ++i) {
        phase += hz / sr;
        if (phase >= 1) phase -= std::floor(phase);
        l.partial[i] = Osc(kWave, phase, 0.5f, unused) * l.env[i] * l.gain;
      }
    });
    budget -= to - l.partialAt;
    l.partialAt = to, l.partialPhase = phase;
    if (to < len) return false;
    l.rendered.emplace_back(hz, std::move(l.partial));
    l.partial.clear();
    return true;
  }

  MusicParams p_;
  std::size_t steps_ = 0, stepLen_ = 0, next_ = 0;
  Line lines_[2];
};

// Every line whole, one after the other (the form noise lines need).
std::vector<float> SynthesizeMusicInOnePass(const MusicParams& p) {
  const float sr = float(AudioClip::kSampleRate);
  float eighth = 30.0f / std::max(1.0f, p.bpm);
  std::size_t steps = std::max(p.melody.size(), p.bass.size() * 2);
  std::size_t stepLen = std::size_t(eighth * sr), n = steps * stepLen;
  std::vector<float> out(n, 0.0f);
  uint32_t rng = 7;
  auto voice = [&](const std::vector<float>& notes, std::size_t lenSteps, Wave w, float gain) {
    const std::size_t len = lenSteps * stepLen;
    // A line repeats a handful of pitches and every note starts at phase 0,
    // so a pitch sounds the same wherever it falls: it is rendered once and
    // mixed in at each place (the same arithmetic, so the same samples).
    // Noise draws from one generator across the line and is rendered in order.
    std::vector<float> env(len);
    for (std::size_t i = 0; i < len; ++i) {
      float t = float(i) / float(len);
      env[i] = std::min(1.0f, t * 40) * (1 - t) * (1 - t * 0.3f);  // a plucked note
    }
    std::vector<std::pair<float, std::vector<float>>> rendered;
    std::vector<float> noise;
    for (std::size_t k = 0; k < notes.size(); ++k) {
      if (notes[k] <= 0) continue;
      const std::size_t start = k * len;
      if (start >= n) break;
      const std::size_t count = std::min(len, n - start);
      const std::vector<float>* note = nullptr;
      if (w == Wave::Noise) {
        noise.resize(count);
        float phase = 0;
        for (std::size_t i = 0; i < count; ++i) {
          phase += notes[k] / sr;
          if (phase >= 1) phase -= std::floor(phase);
          noise[i] = Osc(w, phase, 0.5f, rng) * env[i] * gain;
        }
        note = &noise;
      } else {
        for (const auto& [hz, samples] : rendered)
          if (hz == notes[k]) note = &samples;
        if (!note) {
          std::vector<float> samples(len);
          ForWave(w, [&](auto wave) {
            constexpr Wave kWave = decltype(wave)::value;
            float phase = 0;
            for (std::size_t i = 0; i < len; ++i) {
              phase += notes[k] / sr;
              if (phase >= 1) phase -= std::floor(phase);
              samples[i] = Osc(kWave, phase, 0.5f, rng) * env[i] * gain;
            }
          });
          rendered.emplace_back(notes[k], std::move(samples));
          note = &rendered.back().second;
        }
      }
      float* dst = out.data() + start;
      const float* src = note->data();
      for (std::size_t i = 0; i < count; ++i) dst[i] += src[i];
    }
  };
  voice(p.melody, 1, p.wave, p.volume);
  voice(p.bass, 2, p.bassWave, p.volume * 0.7f);
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  return out;
}

}  // namespace

std::vector<float> SynthesizeEffect(const SfxParams& p, unsigned seed) {
  std::vector<float> out(EffectSampleCount(p));
  EffectVoice(p, seed).Run(out.data(), 0, out.size());
  return out;
}

std::vector<float> SynthesizeMusic(const MusicParams& p) {
  if (!MusicMaker::Streams(p)) return SynthesizeMusicInOnePass(p);
  std::vector<float> out;
  out.reserve(MusicSampleCount(p));
  std::size_t all = SIZE_MAX;
  MusicMaker(p).Run(out, all);
  return out;
}

bool NoteFrequency(const std::string& note, float& hz) {
  if (note == "-") {
    hz = 0;
    return true;
  }
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (note.size() < 2) return false;
  char l = note[0];
  if (l < 'A' || l > 'G') return false;
  int semi = kSemis[l - 'A'];
  std::size_t i = 1;
  if (note[i] == '#')
    semi += 1, ++i;
  else if (note[i] == 'b')
    semi -= 1, ++i;
  if (i + 1 != note.size() || note[i] < '0' || note[i] > '8') return false;
  int octave = note[i] - '0';
  int midi = 12 * (octave + 1) + semi;
  hz = 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
  return true;
}

std::vector<std::string> SoundBank::Load(const nlohmann::json& doc, const std::string& file) {
  std::vector<std::string> problems;
  auto bad = [&](const std::string& path, const std::string& why) {
    problems.push_back(file + ": " + path + ": " + why);
  };
  if (!doc.is_object()) {
    bad("(root)", "needs an object with \"effects\" and \"music\"");
    return problems;
  }
  auto num = [&](const nlohmann::json& o, const char* key, float& v, const std::string& path, float lo, float hi) {
    if (!o.contains(key)) return true;
    if (!o[key].is_number()) {
      bad(path + "." + key, "needs a number");
      return false;
    }
    float x = o[key].get<float>();
    if (!(x >= lo && x <= hi)) {
      bad(path + "." + key, "out of range [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
      return false;
    }
    v = x;
    return true;
  };
  auto wave = [&](const nlohmann::json& o, const char* key, Wave& w, const std::string& path) {
    if (!o.contains(key)) return true;
    if (!o[key].is_string() || !ParseWave(o[key].get<std::string>(), w)) {
      bad(path + "." + key, "unknown wave " + o[key].dump() + " (square, saw, sine, triangle, noise)");
      return false;
    }
    return true;
  };
  // Tracks are registered before effects, so a mixer making the bank ahead
  // makes them first: a track made in the frame that first plays it is the
  // hitch, an effect is a few thousand samples.
  std::vector<AudioClipPtr> effects;
  if (doc.contains("effects") && doc["effects"].is_object()) {
    for (auto& [name, e] : doc["effects"].items()) {
      std::string path = "effects." + name;
      if (!e.is_object()) {
        bad(path, "needs an object");
        continue;
      }
      SfxParams p;
      bool ok =
          wave(e, "wave", p.wave, path) && num(e, "frequency", p.frequency, path, 20, 20000) &&
          num(e, "slide", p.slide, path, -20000, 20000) && num(e, "minFrequency", p.minFrequency, path, 1, 20000) &&
          num(e, "vibratoDepth", p.vibratoDepth, path, 0, 1) && num(e, "vibratoSpeed", p.vibratoSpeed, path, 0, 100) &&
          num(e, "attack", p.attack, path, 0, 5) && num(e, "sustain", p.sustain, path, 0, 10) &&
          num(e, "decay", p.decay, path, 0, 10) && num(e, "punch", p.punch, path, 0, 1) &&
          num(e, "duty", p.duty, path, 0.05f, 0.95f) && num(e, "volume", p.volume, path, 0, 1);
      if (ok && p.attack + p.sustain + p.decay <= 0) {
        bad(path, "attack + sustain + decay must be above 0");
        ok = false;
      }
      if (!ok) continue;
      unsigned seed = unsigned(std::hash<std::string>{}(name)&0x7fffffff) | 1u;
      auto voice = std::make_shared<EffectVoice>(p, seed);
      const std::size_t count = EffectSampleCount(p);
      effects.push_back(std::make_shared<AudioClip>(
          name, count, AudioClip::Maker([voice, count](std::vector<float>& s, std::size_t& budget) {
            const std::size_t at = s.size(), to = std::min(count, at + std::max<std::size_t>(budget, 1));
            s.resize(to);
            voice->Run(s.data(), at, to);
            budget -= std::min(budget, to - at);
            return to >= count;
          })));
    }
  } else {
    bad("effects", "needs an object of named effects");
  }
  if (doc.contains("music") && doc["music"].is_object()) {
    for (const auto& item : doc["music"].items()) {
      // Named, not a structured binding: clang 14 (the web toolchain) cannot capture those.
      const std::string name = item.key();
      const nlohmann::json& m = item.value();
      std::string path = "music." + name;
      if (!m.is_object()) {
        bad(path, "needs an object");
        continue;
      }
      MusicParams p;
      bool ok = num(m, "bpm", p.bpm, path, 30, 300) && num(m, "volume", p.volume, path, 0, 1) &&
                wave(m, "wave", p.wave, path) && wave(m, "bassWave", p.bassWave, path);
      auto notes = [&](const char* key, std::vector<float>& out) {
        if (!m.contains(key)) return true;
        if (!m[key].is_array()) {
          bad(path + "." + key, "needs an array of notes like \"A4\" or \"-\"");
          return false;
        }
        if (m[key].size() > kMaxNotesPerLine) {
          bad(path + "." + key,
              std::to_string(m[key].size()) + " notes, over the limit of " + std::to_string(kMaxNotesPerLine));
          return false;
        }
        for (std::size_t i = 0; i < m[key].size(); ++i) {
          float hz;
          const auto& v = m[key][i];
          if (!v.is_string() || !NoteFrequency(v.get<std::string>(), hz)) {
            bad(path + "." + key + "[" + std::to_string(i) + "]", "not a note: " + v.dump());
            return false;
          }
          out.push_back(hz);
        }
        return true;
      };
      ok = ok && notes("melody", p.melody) && notes("bass", p.bass);
      if (ok && p.melody.empty() && p.bass.empty()) {
        bad(path, "needs a melody or a bass line");
        ok = false;
      }
      // Every clip is synthesised into memory at start-up: the track's length bounds what it costs.
      const double seconds = double(std::max(p.melody.size(), p.bass.size() * 2)) * 30.0 / double(p.bpm);
      if (ok && seconds > kMaxMusicSeconds) {
        bad(path, "lasts " + std::to_string(int(seconds)) + " s, over the limit of " +
                      std::to_string(int(kMaxMusicSeconds)) + " s");
        ok = false;
      }
      if (!ok) continue;
      if (MusicMaker::Streams(p)) {
        auto maker = std::make_shared<MusicMaker>(p);
        AudioClips::Register(std::make_shared<AudioClip>(
            name, MusicSampleCount(p),
            AudioClip::Maker([maker](std::vector<float>& s, std::size_t& budget) { return maker->Run(s, budget); })));
      } else {
        AudioClips::Register(std::make_shared<AudioClip>(name, MusicSampleCount(p),
                                                         AudioClip::Generator([p] { return SynthesizeMusic(p); })));
      }
    }
  } else {
    bad("music", "needs an object of named tracks");
  }
  for (AudioClipPtr& c : effects) AudioClips::Register(std::move(c));
  for (const auto& pr : problems) Log::Error(pr);
  return problems;
}

std::vector<std::string> SoundBank::LoadFile(const std::string& path, const std::string& shownAs) {
  const std::string name = shownAs.empty() ? path : shownAs;
  std::string why;
  auto text = ReadTextFile(path, &why, kMaxContentFileBytes);
  std::optional<Json> doc;
  if (text) doc = ParseJson(*text, &why);
  if (!doc) {
    std::string line = name + ": " + (text ? "not valid JSON: " : "") + why + "; the game plays without sound";
    Log::Error(line);
    return {line};
  }
  return Load(*doc, name);
}

void SoundBank::LoadContent(const std::string& path) {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  LoadFile(path, "content/sounds.json");
}

}  // namespace cf
