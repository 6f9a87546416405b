// The sound bank: every clip of the game is synthesised from parameters in
// content/sounds.json, so the game ships no audio files. Loading registers
// each clip with its length; its samples are made when a mixer first asks
// for them, or a piece at a time before (a windowed run's mixer makes a bit
// of the bank every frame); a headless run makes none, so start-up parses,
// not plays. Made in pieces or whole, a clip's samples are the same.
//
// Effects use an sfxr-style voice: one oscillator (square with duty, saw,
// sine, triangle or noise), an attack / sustain / decay envelope with an
// optional punch, a frequency slide and vibrato. Music tracks are short
// loops: a melody line of eighth notes and a bass line of quarter notes at a
// tempo, each with its own wave. Output is deterministic (noise comes from a
// generator seeded by the clip's name), so every backend agrees on clip
// lengths and the headless run stays reproducible.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace cf {

enum class Wave { Square, Saw, Sine, Triangle, Noise };

struct SfxParams {
  Wave wave = Wave::Square;
  float frequency = 440;                               // Hz at the start
  float slide = 0;                                     // Hz per second
  float minFrequency = 20;                             // the slide stops here
  float vibratoDepth = 0;                              // fraction of the frequency
  float vibratoSpeed = 0;                              // Hz
  float attack = 0.01f, sustain = 0.1f, decay = 0.1f;  // seconds
  float punch = 0;                                     // extra loudness at the start of the sustain, 0..1
  float duty = 0.5f;                                   // square waves
  float volume = 0.5f;
};

struct MusicParams {
  float bpm = 110;
  Wave wave = Wave::Triangle;
  Wave bassWave = Wave::Square;
  std::vector<float> melody;  // Hz per eighth note, 0 = rest
  std::vector<float> bass;    // Hz per quarter note, 0 = rest
  float volume = 0.3f;
};

std::vector<float> SynthesizeEffect(const SfxParams& p, unsigned seed = 1);
// How many samples the two synthesisers make, without making them.
std::size_t EffectSampleCount(const SfxParams& p);
std::size_t MusicSampleCount(const MusicParams& p);
std::vector<float> SynthesizeMusic(const MusicParams& p);

// "A4" = 440 Hz, "C#3", "Eb5"; "-" is a rest (0). False when malformed.
bool NoteFrequency(const std::string& note, float& hz);

class SoundBank {
 public:
  // What one track may hold: the notes of a line and its length.
  static constexpr std::size_t kMaxNotesPerLine = 1024;
  static constexpr double kMaxMusicSeconds = 180;

  // Parses the bank and registers every clip with AudioClips. Problems are
  // returned one per line ("content/sounds.json: effects.Jump.wave: unknown
  // wave 'sqare'") and logged; a bad entry is skipped, the rest still load.
  static std::vector<std::string> Load(const nlohmann::json& doc, const std::string& fileName);
  // `shownAs` names the file in the problems (default: the path).
  static std::vector<std::string> LoadFile(const std::string& path, const std::string& shownAs = "");
  // The game's sound table (the content folder's sounds.json); loads once per process.
  static void LoadContent(const std::string& path);
};

}  // namespace cf
