/*
 * Asks the player for data consent, with one text for California and another for everywhere else.
 * Init applies a stored answer at once and starts the country lookup; ShowPopup waits for that
 * lookup or a time limit, then either reuses the stored answer or opens the matching panel. The
 * buttons lead to Answer, which stores the choice and passes it to DataConsent. Callers can watch
 * isComplete, which turns true when the question no longer holds up play, even if no panel could
 * be shown.
 */
#include "services/cdpr_ccpa.h"

#include "core/game_settings.h"
#include "core/timer.h"
#include "platform/consent.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/store.h"
#include "presentation/palette.h"

namespace cf {
namespace {

using namespace palette;

// ----- layout of the two panels (the look of the game's other popups) -----------
constexpr int kSortingOrder = 30000;  // above every game layer, below the ad screens
// Positions below are in the content panel's own space. Title and body hang from its top edge,
// while the age row and the buttons are placed from the bottom, so changing the height in kContent
// moves the two groups apart or together.
constexpr Color kPanel{0.10f, 0.14f, 0.28f, 0.97f};
constexpr Color kShade{0, 0, 0, 0.7f};
constexpr UiLayout kContent = UiLayout::Centre({0, 0}, {960, 1240});
constexpr UiLayout kTitle = UiLayout::At({0.5f, 1}, {0, -50}, {860, 140});
constexpr UiLayout kBody = UiLayout::At({0.5f, 1}, {0, -210}, {840, 560});
constexpr UiLayout kToggle = UiLayout::At({0, 0}, {70, 470}, {90, 90});
constexpr UiLayout kToggleLabel = UiLayout::At({0, 0}, {190, 470}, {700, 90});
constexpr UiLayout kAgree = UiLayout::At({0.5f, 0}, {0, 260}, {620, 160});
constexpr UiLayout kNoThanks = UiLayout::At({0.5f, 0}, {0, 130}, {420, 100});
constexpr UiLayout kPolicy = UiLayout::At({0.5f, 0}, {0, 30}, {520, 80});

struct PanelText {
  const char* name;
  const char* title;
  const char* body;
  const char* age;
};

constexpr PanelText kGdprText{
    "GDPR", "Your privacy",
    "We and our partners use data from this device to measure how the game is played and to show "
    "advertisements that suit you.\n\nAgree to allow it. With \"No thanks\" nothing leaves your device "
    "for analytics, and advertisements are not personalised.",
    "I am 16 years or older"};
constexpr PanelText kCcpaText{
    "CCPA", "Your privacy choices",
    "As a California resident you may refuse the sale or sharing of your personal information.\n\n"
    "Agree to share data for game analytics and personalised advertisements. With \"No thanks\" "
    "nothing is sold or shared, and advertisements are not personalised.",
    "I am 16 years or older"};

// Binds a button to a popup method through a Ref, so a click that outlives the popup does nothing.
std::function<void()> Call(CDPR_CCPA* p, void (CDPR_CCPA::*fn)()) {
  Ref<CDPR_CCPA> r(p);
  return [r, fn] {
    if (CDPR_CCPA* x = r.get()) (x->*fn)();
  };
}

// One panel: a shade over the whole screen and the content that moves in.
GameObject* BuildPanel(Transform* layer, CDPR_CCPA* popup, const PanelText& t, Ref<Toggle>& toggle,
                       Ref<RectTransform>& content) {
  RectTransform* root = ui::AddNode(layer, t.name, UiLayout::Fill());
  ui::AddImage(root->transform(), "img_Shade", UiLayout::Fill(), "", kShade);
  Image* panel = ui::AddImage(root->transform(), "transContent", kContent, "RoundedRect", kPanel);
  Transform* c = panel->transform();
  ui::AddText(c, "txt_Title", kTitle, t.title, 84, kGold);
  ui::AddText(c, "txt_Body", kBody, t.body, 44, Color::White(), TextAlignment::UpperLeft);
  // Consent is the player's own act: the age box starts empty and Agree
  // answers only once the player has ticked it.
  Button* agree =
      ui::AddButton(c, "Btn_Agree", kAgree, {"RoundedRect", kGreen, "Agree", 64}, Call(popup, &CDPR_CCPA::Btn_Agree));
  agree->interactable = false;
  // The toggle's callback holds the button by Ref because the two are separate objects and either
  // may be destroyed first.
  Ref<Button> agreeRef(agree);
  toggle = ui::AddToggle(c, "toggleAge", kToggle, false, [agreeRef](bool on) {
    if (Button* b = agreeRef.get()) b->interactable = on;
  });
  ui::AddText(c, "txt_Age", kToggleLabel, t.age, 44, Color::White(), TextAlignment::MiddleLeft);
  ui::AddButton(c, "BtnNoThanks", kNoThanks, {"RoundedRect", kGrey, "No thanks", 44},
                Call(popup, &CDPR_CCPA::BtnNoThanks));
  ui::AddButton(c, "Btn_Ruler2", kPolicy, {"RoundedRect", kBlue, "Privacy policy", 38},
                Call(popup, &CDPR_CCPA::Btn_Ruler2));
  // Handed back apart from the root because only the content slides in; the shade stays still over
  // the whole screen.
  content = panel->gameObject()->GetComponent<RectTransform>();
  root->gameObject()->SetActive(false);
  return root->gameObject();
}

// Puts the content back at its start before moving it, so every showing plays the full slide. It
// runs on real time and so still arrives when game time is stopped. False means there is nothing
// to show, and the caller must then let play continue.
bool ShowContent(RectTransform* content) {
  if (!content) return false;
  content->anchoredPosition = CDPR_CCPA::kContentStart;
  DOAnchorPos(content, {0, 0}, CDPR_CCPA::kContentMoveSeconds).SetEase(Ease::OutBack).SetRealtime();
  return true;
}

}  // namespace

CDPR_CCPA* CDPR_CCPA::Create() {
  // Repeated calls give back the existing popup, so the canvas and both panels are built once.
  if (CDPR_CCPA* p = instanceOrNull()) return p;
  BuildScope scope(World::Current());
  GameObject* canvas = ui::AddCanvas("CDPR_CCPA", kSortingOrder);
  DontDestroyOnLoad(canvas);
  auto* p = canvas->AddComponent<CDPR_CCPA>();
  // The panel layer is the popup's first child: an answer hides it whole.
  RectTransform* layer = ui::AddNode(canvas->transform(), "panels", UiLayout::Fill());
  p->GDPR = BuildPanel(layer->transform(), p, kGdprText, p->toggleAgeGDPR, p->transContentGDPR);
  p->CCPA = BuildPanel(layer->transform(), p, kCcpaText, p->toggleAgeCCPA, p->transContentCCPA);
  // Three levels are now hidden: this layer and the two panel roots under it. IEShowPopup has to
  // activate the layer and one root for a panel to appear.
  layer->gameObject()->SetActive(false);
  return p;
}

void CDPR_CCPA::Init() {
  try {
    // Both flags are reset before DetectCountry, because without a network that call answers
    // immediately and sets isDetectCountryDone itself. Resetting afterwards would erase the answer
    // and leave the popup waiting for its time limit.
    isComplete = false;
    isDetectCountryDone = false;
    if (RectTransform* c = transContentGDPR.get()) c->anchoredPosition = kContentStart;
    if (RectTransform* c = transContentCCPA.get()) c->anchoredPosition = kContentStart;
    // A returning player answered before: their choice holds from the first second of this run.
    KeyValueStore& store = Store::Get();
    if (store.HasKey(kKeyAnswer))
      DataConsent::Set(store.GetInt(kKeyAnswer) == 1 ? ConsentState::Granted : ConsentState::Refused);
    DetectCountry();
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi Init CDPR_CCPA:") + e.what());
  }
}

void CDPR_CCPA::DetectCountry() {
  if (!Device::IsNetworkAvailable()) {
    // Being offline is reported as a failed reply, so it takes the same path as a failed request
    // and ends the wait at once.
    OnCountryAnswer(HttpResponse{false, 0, "", "no network connection"});
    return;
  }
  Ref<CDPR_CCPA> self(this);
  Http::PostEmptyForm({Settings().geolocationUrl, kLookupTimeoutSeconds, kLookupMaxBytes},
                      [self](const HttpResponse& r) {
                        if (CDPR_CCPA* p = self.get()) p->OnCountryAnswer(r);
                      });
}

// Takes every outcome of the lookup. A failed request or an unreadable reply counts as not
// California, which leads to the GDPR panel.
void CDPR_CCPA::OnCountryAnswer(const HttpResponse& r) {
  if (!r.ok) {
    Log::Error("CDPR_CCPA: country lookup failed: " + r.error);
    isCalifornia = false;
  } else {
    std::string why;
    if (auto california = ReadRegionReply(r.body, why)) {
      isCalifornia = *california;
    } else {
      Log::Error("CDPR_CCPA: the country lookup answered without a regionName text" +
                 (why.empty() ? std::string() : ": " + why));
      isCalifornia = false;
    }
  }
  // Set on success and failure alike, since IEShowPopup waits for an outcome and not for a good
  // one.
  isDetectCountryDone = true;
}

// Tells three cases apart: a regionName of "California" gives true, "Texas" gives false, and a
// missing or non-text regionName gives no value. The search is case-sensitive and accepts the word
// anywhere in the text. ParseJson can fill why for a body it can't parse; for valid JSON without
// the field the caller logs its message with no reason added.
std::optional<bool> ReadRegionReply(std::string_view body, std::string& why) {
  auto doc = ParseJson(body, &why);
  const Json* region = doc && doc->is_object() && doc->contains("regionName") ? &(*doc)["regionName"] : nullptr;
  if (!region || !region->is_string()) return std::nullopt;
  return region->get_ref<const std::string&>().find("California") != std::string::npos;
}

void CDPR_CCPA::ShowPopup() { StartCoroutine(IEShowPopup()); }

Coroutine CDPR_CCPA::IEShowPopup() {
  // The time limit keeps a slow lookup from holding up the start. If it runs out first, the popup
  // goes on with the current value of isCalifornia.
  Timer::Schedule(this, kWaitDetectSeconds, [this] {
    Log::Warning("Detech location lau qua");
    waitDetech = true;
  });
  // Nothing below suspends again, so the stored region, the age toggle, the panel and its content
  // are all chosen in one pass from the same isCalifornia.
  co_await WaitUntil([this] { return isDetectCountryDone || waitDetech; });
  KeyValueStore& store = Store::Get();
  store.SetInt(kKeyIsCalifornia, isCalifornia ? 1 : 0);
  store.Save();
  // Btn_Agree serves both panels and reads only toggleAge, so this must point at the box on the
  // panel about to be shown.
  toggleAge = isCalifornia ? toggleAgeCCPA : toggleAgeGDPR;
  isComplete = false;
  GameObject* layer =
      gameObject()->transform()->childCount() > 0 ? gameObject()->transform()->GetChild(0)->gameObject() : nullptr;
  // The key's presence means the question was answered, and its value says how: 1 is agreement and
  // 0 refusal. Testing the value alone would confuse a refusal with never having been asked.
  if (store.HasKey(kKeyAnswer)) {
    isAgree = store.GetInt(kKeyAnswer) == 1;
    if (GameObject* g = GDPR.get()) g->SetActive(false);
    if (GameObject* c = CCPA.get()) c->SetActive(false);
    DataConsent::Set(isAgree ? ConsentState::Granted : ConsentState::Refused);
    isComplete = true;
    co_return;
  }
  if (layer) layer->SetActive(true);
  GameObject* panel = (isCalifornia ? CCPA : GDPR).get();
  if (panel) panel->SetActive(true);
  if (!panel || !ShowContent((isCalifornia ? transContentCCPA : transContentGDPR).get())) {
    // Without a panel nobody can answer; the question stays open (nothing is shared) and play goes on.
    Log::Error("Lỗi CDPR_CCPA: no consent panel to show");
    // No answer is stored here, so the next ShowPopup asks again.
    isComplete = true;
  }
}

// Both answers end here. The choice is saved and passed to DataConsent before isComplete is set,
// so code waiting on that flag finds the consent already in force.
void CDPR_CCPA::Answer(bool agree) {
  isAgree = agree;
  KeyValueStore& store = Store::Get();
  store.SetInt(kKeyAnswer, agree ? 1 : 0);
  store.Save();
  DataConsent::Set(agree ? ConsentState::Granted : ConsentState::Refused);
  isComplete = true;
  if (gameObject()->transform()->childCount() > 0)
    gameObject()->transform()->GetChild(0)->gameObject()->SetActive(false);
}

void CDPR_CCPA::Btn_Agree() {
  Toggle* age = toggleAge.get();
  // The button is already disabled while the box is empty; this check also covers direct calls and
  // a call made before IEShowPopup has chosen a toggle.
  if (!age || !age->isOn()) {
    Log::Warning("CDPR_CCPA: Agree needs the age box ticked first");
    return;
  }
  Answer(true);
}
// Refusing needs no age tick, so a player can always get past the panel.
void CDPR_CCPA::BtnNoThanks() { Answer(false); }
// Opening the policy is not an answer: the panel stays up and isComplete is unchanged.
void CDPR_CCPA::Btn_Ruler2() { Device::OpenURL(Settings().privacyPolicyUrl); }

}  // namespace cf
