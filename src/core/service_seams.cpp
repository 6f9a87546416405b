#include "core/service_seams.h"

#include <algorithm>

#include "platform/log.h"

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

void ServiceSeams::PlaySound(std::string_view effect) { Record("SoundObject.PlaySound " + std::string(effect)); }
void ServiceSeams::PlayMusic(std::string_view track) {
  S().track = std::string(track);
  S().voicePlaying = true;
  Record("PlayMusic " + std::string(track));
}
void ServiceSeams::ReloadMusic() { Record("SoundManager.ReloadMusic"); }
bool ServiceSeams::IsVoicePlaying() { return S().voicePlaying; }
void ServiceSeams::PauseVoice() {
  S().voicePlaying = false;
  Record("PauseVoice");
}
float ServiceSeams::ClipLength(std::string_view effect) { return effect == "Victory" ? 2.0f : 0.5f; }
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

void ServiceSeams::Pending(std::string_view call) { Record(std::string(call)); }

const std::deque<std::string>& ServiceSeams::calls() { return S().calls; }
bool ServiceSeams::Called(std::string_view call) {
  return std::any_of(S().calls.begin(), S().calls.end(), [&](const std::string& c) { return c == call; });
}
void ServiceSeams::Reset() {
  S() = SeamState{};
  isBlockMergeControl = false;
}

}  // namespace cf
