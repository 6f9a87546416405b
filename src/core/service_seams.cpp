/*
 * Turns calls named by text into calls on the scene's sound manager, ad manager, army shop, player
 * and arena. A request is logged and put in a bounded list before it is forwarded, and it is
 * forwarded only if its target exists, so the list shows what was asked for, not what took effect.
 * The list, the last track name and a voice flag sit in one process-wide state that outlives a
 * World, so a test that needs a clean start calls Reset first. Without a manager, queries and
 * rewarded ads are answered from that state, fixed clip lengths and rewardedAdAvailable.
 */
#include "core/service_seams.h"

#include <algorithm>

#include "arena/arena.h"
#include "arena/army_shop.h"
#include "runner/player.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "services/max_manager.h"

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
  // Calls come in one at a time, so one pop is enough: the 257th call pushes out the first.
  if (c.size() > ServiceSeams::kCallLimit) c.pop_front();
}
}  // namespace

bool ServiceSeams::isBlockMergeControl = false;
bool ServiceSeams::rewardedAdAvailable = false;

namespace {
int EffectIndex(std::string_view name) {
  for (int i = 0; i < kSoundEffectCount; ++i)
    if (SoundEffectName(i) == name) return i;
  return -1;
}
int TrackIndex(std::string_view name) {
  // The order must follow BGMusic, since PlayMusic casts the index straight to it: "Run2" is found
  // at 2, which is BGMusic::Run2.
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
  // Stored before the name is checked, so currentTrack also reports a name that has no track.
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
// The background voice answers when the manager has one; the flag set by PlayMusic and cleared by
// PauseVoice counts only without it.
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
    // An unknown name gives -1, which the cast to size_t would turn into a huge index.
    if (i >= 0)
      if (SoundObject* so = sm->soundEffects[std::size_t(i)].get(); so && !so->listDataSound.empty())
        if (AudioClipPtr clip = AudioClips::Find(so->listDataSound[0].clip)) return clip->length();
  }
  // Reached when any link is missing: manager, effect name, voice, description or clip.
  return effect == "Victory" ? 2.0f : 0.5f;
}
const std::string& ServiceSeams::currentTrack() { return S().track; }

// The ad manager has landed: calls are still recorded, and go to it when it exists.
void ServiceSeams::ReloadBanner() {
  Record("MaxManager.ReloadBanner");
  if (MaxManager* m = MaxManager::instanceOrNull()) m->ReloadBanner();
}
void ServiceSeams::ShowBanner() {
  Record("MaxManager.ShowBanner");
  if (MaxManager* m = MaxManager::instanceOrNull()) m->ShowBanner();
}
void ServiceSeams::HideBanner() {
  Record("MaxManager.HideBanner");
  if (MaxManager* m = MaxManager::instanceOrNull()) m->HideBanner();
}
void ServiceSeams::ShowMRECsAds() {
  Record("MaxManager.ShowMRECsAds");
  if (MaxManager* m = MaxManager::instanceOrNull()) m->ShowMRECsAds();
}
void ServiceSeams::HideMRECsAds() {
  Record("MaxManager.HideMRECsAds");
  if (MaxManager* m = MaxManager::instanceOrNull()) m->HideMRECsAds();
}
void ServiceSeams::ShowRewardedAd(const std::string& scene, const std::string& buttonName,
                                  std::function<void()> onFinish, std::function<void()> onFail) {
  Record("MaxManager.ShowRewardedAd " + scene + " " + buttonName);
  // The manager takes over both callbacks, and rewardedAdAvailable plays no part.
  if (MaxManager* m = MaxManager::instanceOrNull()) {
    m->ShowRewardedAd(scene, buttonName, std::move(onFinish), std::move(onFail));
    return;
  }
  if (rewardedAdAvailable) {
    // Runs before ShowRewardedAd returns, as onFail does below, so callers must have their state
    // ready.
    if (onFinish) onFinish();
    return;
  }
  Log::Warning("MaxManager: no rewarded ad available for " + scene);
  if (onFail) onFail();
}

void ServiceSeams::ShowInterstitial(std::string_view placement) {
  Record("MaxManager.ShowInterstitial" + (placement.empty() ? std::string() : " " + std::string(placement)));
  if (MaxManager* m = MaxManager::instanceOrNull()) m->ShowInterstitial(std::string(placement), {}, false);
}

void ServiceSeams::Pending(std::string_view call) {
  Record(std::string(call));
  // The buy buttons and their faces: the arena's shop, when the scene has one.
  if (call == "Btn_BuyMelee" || call == "Btn_BuyRanger" || call == "ArmyPurchase.UpdatePrices") {
    // Without a shop the call is recorded and goes no further.
    if (ArmyShop* shop = ArmyShop::ins()) {
      if (call == "Btn_BuyMelee")
        shop->Btn_BuyMelee();
      else if (call == "Btn_BuyRanger")
        shop->Btn_BuyRanger();
      else
        shop->UpdatePriceBuyArmyObject();
    }
    return;
  }
  // The whole text must match; a call such as "MissionEvents.OnEventMission 1 5" matches neither
  // test from here on and is only recorded.
  if (call == "Player.StartRun") {
    if (Player* p = Player::instanceOrNull())
      p->StartRun();
    else
      Log::Error("Lỗi Player.StartRun: no Player in this scene");
  }
  if (call == "Arena.StartBattle") {
    if (Arena* a = Arena::instanceOrNull())
      a->StartBattle();
    else
      Log::Error("Lỗi Arena.StartBattle: no arena in this scene");
  }
}

const std::deque<std::string>& ServiceSeams::calls() { return S().calls; }
// Compares whole entries, arguments included: the entry "PlayMusic Run2" is not matched by
// "PlayMusic" alone.
bool ServiceSeams::Called(std::string_view call) {
  return std::any_of(S().calls.begin(), S().calls.end(), [&](const std::string& c) { return c == call; });
}
void ServiceSeams::Reset() {
  // Assigns into the same object, so references from calls() and currentTrack() stay valid but now
  // read empty.
  S() = SeamState{};
  isBlockMergeControl = false;
  rewardedAdAvailable = false;
}

}  // namespace cf
