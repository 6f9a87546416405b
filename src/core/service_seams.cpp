#include "core/service_seams.h"

#include <algorithm>

#include "arena/arena.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"

namespace cf {
namespace {
struct SeamState {
  std::deque<std::string> calls;
  std::string track;
  bool voicePlaying = false;
};
SeamState& S() {
  static SeamState s;
  return s;
}
void Record(std::string call) {
  Log::Info("Seam " + call);
  auto& c = S().calls;
  c.push_back(std::move(call));
  if (c.size() > ServiceSeams::kCallLimit) c.pop_front();
}
}  // namespace

bool ServiceSeams::isBlockMergeControl = false;

namespace {
int EffectIndex(std::string_view name) {
  for (int i = 0; i < kSoundEffectCount; ++i)
    if (SoundEffectName(i) == name) return i;
  return -1;
}
int TrackIndex(std::string_view name) {
  static const char* const kTracks[kBGMusicCount] = {"Menu", "Run1", "Run2", "Battle"};
  for (int i = 0; i < kBGMusicCount; ++i)
    if (name == kTracks[i]) return i;
  return -1;
}
}  // namespace

// Sound goes to the scene's SoundManager when there is one; the call is
// recorded either way so tests can read what the screens asked for.
void ServiceSeams::PlaySound(std::string_view effect) {
  Record("SoundObject.PlaySound " + std::string(effect));
  int i = EffectIndex(effect);
  if (i < 0) {
    Log::Error("Lỗi PlaySound: unknown effect '" + std::string(effect) + "'");
    return;
  }
  SoundManager::PlayEffect(SoundEffect(i));
}
void ServiceSeams::PlayMusic(std::string_view track) {
  S().track = std::string(track);
  S().voicePlaying = true;
  Record("PlayMusic " + std::string(track));
  int i = TrackIndex(track);
  if (i < 0) {
    Log::Error("Lỗi PlayMusic: unknown track '" + std::string(track) + "'");
    return;
  }
  SoundManager::PlayMusic(BGMusic(i));
}
void ServiceSeams::ReloadMusic() {
  Record("SoundManager.ReloadMusic");
  if (SoundManager* sm = SoundManager::instanceOrNull()) sm->ReloadMusic();
}
bool ServiceSeams::IsVoicePlaying() {
  if (SoundManager* sm = SoundManager::instanceOrNull())
    if (SoundObject* bg = sm->bgMusic.get()) return bg->playing();
  return S().voicePlaying;
}
void ServiceSeams::PauseVoice() {
  S().voicePlaying = false;
  Record("PauseVoice");
  if (SoundManager* sm = SoundManager::instanceOrNull())
    if (SoundObject* bg = sm->bgMusic.get()) bg->Pause();
}
float ServiceSeams::ClipLength(std::string_view effect) {
  // The length of the clip the effect's first description plays.
  if (SoundManager* sm = SoundManager::instanceOrNull()) {
    int i = EffectIndex(effect);
    if (i >= 0)
      if (SoundObject* so = sm->soundEffects[std::size_t(i)].get(); so && !so->listDataSound.empty())
        if (AudioClipPtr clip = AudioClips::Find(so->listDataSound[0].clip)) return clip->length();
  }
  return effect == "Victory" ? 2.0f : 0.5f;
}
const std::string& ServiceSeams::currentTrack() { return S().track; }

void ServiceSeams::ReloadBanner() { Record("MaxManager.ReloadBanner"); }
void ServiceSeams::ShowBanner() { Record("MaxManager.ShowBanner"); }
void ServiceSeams::HideBanner() { Record("MaxManager.HideBanner"); }
void ServiceSeams::ShowMRECsAds() { Record("MaxManager.ShowMRECsAds"); }
void ServiceSeams::HideMRECsAds() { Record("MaxManager.HideMRECsAds"); }
void ServiceSeams::ShowRewardedAd(const std::string& scene, const std::string& buttonName,
                                  std::function<void()> /*onFinish*/, std::function<void()> onFail) {
  Record("MaxManager.ShowRewardedAd " + scene + " " + buttonName);
  Log::Warning("MaxManager: no rewarded ad available for " + scene);
  if (onFail) onFail();
}

void ServiceSeams::Pending(std::string_view call) {
  Record(std::string(call));
  if (call == "Arena.StartBattle") {
    if (Arena* a = Arena::instanceOrNull())
      a->StartBattle();
    else
      Log::Error("Lỗi Arena.StartBattle: no arena in this scene");
  }
}

const std::deque<std::string>& ServiceSeams::calls() { return S().calls; }
bool ServiceSeams::Called(std::string_view call) {
  return std::any_of(S().calls.begin(), S().calls.end(), [&](const std::string& c) { return c == call; });
}
void ServiceSeams::Reset() {
  S() = SeamState{};
  isBlockMergeControl = false;
}

}  // namespace cf
