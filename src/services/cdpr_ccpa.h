// CDPR_CCPA: the first-run privacy consent popup.
//
// Init starts a country lookup (a POST with an empty form to the configured
// geolocation endpoint; only `regionName` of the answer is read). ShowPopup
// waits for it at most 3 s of game time, then shows the Californian panel
// (CCPA) when the region is exactly "California", else the European one
// (GDPR) — no network, an error reply, a body that is not the expected JSON
// or a lookup slower than 3 s all count as "not California". The answer is
// stored ("CDPR/CCPA": 1 agreed, 0 declined) and a later run skips the
// panels; "IsCalifornia" is rewritten on every run that reaches ShowPopup.
//
// The answer also settles DataConsent (platform/consent.h) — a stored answer
// already at Init, so a returning player's events of the first seconds are
// not held back — because until it is given, and after a "no thanks",
// nothing may leave the device. The panels are real screens on their own
// canvas above the game, persistent like the start-up managers. Their age box
// starts empty and Agree stays disabled until the player ticks it: an
// agreement is only ever the player's own act.
#pragma once

#include <optional>
#include <string_view>

#include "core/singleton.h"
#include "platform/coroutine.h"
#include "platform/ui.h"

namespace cf {

struct HttpResponse;

class CDPR_CCPA : public Singleton<CDPR_CCPA> {
 public:
  static constexpr const char* kKeyIsCalifornia = "IsCalifornia";
  static constexpr const char* kKeyAnswer = "CDPR/CCPA";
  static constexpr float kWaitDetectSeconds = 3.0f;
  // The lookup's limits: a geolocation answer is a few hundred bytes.
  static constexpr double kLookupTimeoutSeconds = 5.0;
  static constexpr std::size_t kLookupMaxBytes = 16 * 1024;
  // Where each panel's content starts before it moves in.
  static constexpr Vec2 kContentStart{0, -1000};
  static constexpr float kContentMoveSeconds = 0.5f;

  Ref<GameObject> GDPR, CCPA;
  Ref<Toggle> toggleAgeGDPR, toggleAgeCCPA;
  Ref<Toggle> toggleAge;
  Ref<RectTransform> transContentGDPR, transContentCCPA;
  bool isComplete = false;
  bool isAgree = false;
  bool isCalifornia = false;
  bool isDetectCountryDone = false;
  bool waitDetech = false;

  // The popup on its own persistent canvas (made once; later calls return it).
  static CDPR_CCPA* Create();

  void Init();
  void ShowPopup();
  void Btn_Agree();
  void BtnNoThanks();
  void Btn_Ruler2();

  // The lookup's answer as the popup reads it (public for tests of odd replies).
  void OnCountryAnswer(const HttpResponse& r);

 private:
  void DetectCountry();
  void Answer(bool agree);
  Coroutine IEShowPopup();
};

// The region lookup's answer read: whether its regionName names California;
// nullopt (with `why` when the text is not JSON) when it has no regionName text.
std::optional<bool> ReadRegionReply(std::string_view body, std::string& why);

}  // namespace cf
