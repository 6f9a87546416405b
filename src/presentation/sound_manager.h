// SoundManager and SoundObject: every sound of the game.
//
// A SoundObject is one voice with a few descriptions (Data_Sound); playing a
// description gives the voice its clip, loudness (scaled by the player's
// music volume for loops, sound volume otherwise), pitch, delay and looping,
// replacing whatever the voice was doing. The manager owns the background
// voice (tracks indexed by BGMusic), 34 effect voices indexed by SoundEffect
// and a music player of its own. Voices and tracks come from
// content/sounds.json; the clips are synthesised by the audio runtime.
//
// The manager hears the game's sound and music cues (SoundCue, MusicCue on
// the World's bus); the statics below answer sensibly when the scene has no
// manager (a test of one screen): nothing plays, nothing is playing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/content_report.h"
#include "core/singleton.h"
#include "platform/audio.h"
#include "platform/coroutine.h"
#include "presentation/sound_rules.h"

namespace cf {

class SoundObject : public Component {
 public:
  int id = 0;
  float delay = -1.0f;
  bool playOnAwake = false;
  bool playRandom = false;
  std::vector<Data_Sound> listDataSound;
  Ref<AudioSource> audioSource;

  void Awake() override;
  void Start() override;

  void PlaySound(int id, float pitch = -1.0f);
  void Pause();
  void UnPause();
  void Enable();
  void Disable();

  // What the voice was last told to do (read by tests and the driver).
  const std::string& clip() const { return clip_; }
  const SoundPlan& plan() const { return plan_; }
  // Heard now: playing (its delay over), not paused, and loud enough.
  bool playing() const;
  int playCount() const { return audioSource ? int(audioSource->playCount()) : 0; }

 private:
  // Gives the player the clip and the plan; starts it when the plan says so.
  bool Apply(const Data_Sound& d, const SoundPlan& plan);
  std::string clip_;
  SoundPlan plan_;
};

class SoundManager : public Singleton<SoundManager> {
 public:
  Data_Sound dataMusic;
  std::vector<Ref<SoundObject>> listSound;
  Ref<SoundObject> bgMusic;
  std::array<Ref<SoundObject>, kSoundEffectCount> soundEffects{};

  void Awake() override;
  void ReloadMusic();
  void PauseAllSound();
  void UnPauseAllSound();
  void EnableAllSound();
  void DisableAllSound();
  void ReloadListAllSound();

  // Plays effect E (its description 0) / track T, when a manager exists.
  static void PlayEffect(SoundEffect e);
  static void PlayMusic(BGMusic t);
  static void ReloadMusicIfAny();
  static void PauseVoice();  // pauses the background voice
  static bool IsVoicePlaying();
  // Seconds of the clip effect E plays (the win sequence waits for Victory);
  // without a manager or clip, 2 s for Victory and 0.5 s for the rest.
  static float ClipLength(SoundEffect e);

  // The manager's own music player.
  Ref<SoundObject> musicPlayer;
};

struct SoundTable {
  std::array<std::vector<Data_Sound>, kSoundEffectCount> effects;
  std::array<Data_Sound, kBGMusicCount> tracks;
  Data_Sound dataMusic;
};
SoundTable ParseSoundTable(const nlohmann::json& j, ContentReport& report);
SoundTable LoadSoundTable(const std::string& path, ContentReport& report);

// Builds the manager with its voices from a table (the main scene and tests).
SoundManager* CreateSoundManager(const SoundTable& table);

}  // namespace cf
