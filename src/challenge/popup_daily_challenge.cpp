/*
 * Shows one of four faces on a panel in the main scene: the lock, the free play, the play for an
 * advertisement, or the countdown. UpdateStatusChallenge picks the face from the saved level, day
 * and play count, so it has to run whenever one of these may have changed; Open and the
 * advertisement button both call it. The two play buttons raise the saved count, and the free one
 * changes the scene at once. The countdown is a coroutine that only the last face starts. The
 * builder wires the nodes into the component and leaves the popup inactive until Open.
 */
#include "challenge/popup_daily_challenge.h"

#include <cmath>
#include <cstdio>

#include "challenge/challenge_ads.h"
#include "challenge/challenge_save.h"
#include "core/day_time.h"
#include "core/game_context.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "presentation/palette.h"
#include "presentation/sound_manager.h"

namespace cf {
namespace {

using namespace palette;

constexpr Color kPanel{0.10f, 0.14f, 0.28f, 0.95f};
constexpr Color kShade{0, 0, 0, 0.6f};
// Above the bottom medium rectangle ad.
constexpr UiLayout kPanelLayout = UiLayout::At({0.5f, 1}, {0, -160}, {940, 900});
// The title leaves the top-right corner to the close button.
constexpr UiLayout kTitle = UiLayout::At({0.5f, 1}, {-50, -40}, {720, 130});
constexpr UiLayout kSubtitle = UiLayout::At({0.5f, 1}, {0, -175}, {860, 120});
// The lock, free, advertisement and countdown nodes share this rectangle, so no two of them should
// be active together.
constexpr UiLayout kFace = UiLayout::At({0.5f, 0}, {0, 60}, {860, 520});
constexpr UiLayout kPlay = UiLayout::At({0.5f, 0}, {0, 60}, {620, 180});
constexpr UiLayout kFaceText = UiLayout::At({0.5f, 0}, {0, 280}, {800, 90});
constexpr UiLayout kAdIcon = UiLayout::At({1, 0.5f}, {-30, 0}, {110, 110});
constexpr UiLayout kClose = UiLayout::At({1, 1}, {-20, -20}, {110, 110});

void Active(const Ref<GameObject>& g, bool on) {
  if (GameObject* x = g.get()) x->SetActive(on);
}

}  // namespace

// Splits the seconds by division and remainder: 3725 gives 1 hour, 62 % 60 = 2 minutes and 5
// seconds, "01:02:05".
std::string PopupDailyChallenge::Clock(int s) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

void PopupDailyChallenge::Open() {
  Show();
  UpdateStatusChallenge();
}

void PopupDailyChallenge::UpdateStatusChallenge() {
  GameSave& s = ChallengeSave();
  // The old countdown is stopped before a face is chosen, so that repeated refreshes never leave
  // two coroutines writing the same text.
  if (countdown_) StopCoroutine(countdown_);
  countdown_ = {};
  // A locked player leaves before the day check, so neither the count nor the stored day is
  // touched below the unlock level.
  if (s.level < kUnlockLevel) {
    Active(obj_lock, true);
    Active(obj_freeBtn, false);
    Active(obj_adsBtn, false);
    Active(obj_reset, false);
    return;
  }
  Active(obj_lock, false);
  const int today = DayNumber();
  // Only a later day resets the count; setting the device's clock back leaves the plays used as
  // they are. The new day is stored with the reset, so the next refresh on the same day keeps the
  // count.
  if (s.dayOff < today) {
    s.countPlayedChallengeInDay = 0;
    s.dayOff = today;
    SaveChallengeRecord();
  }
  const int c = s.countPlayedChallengeInDay;
  // One counter covers both kinds of play. With two free and two paid, 0 and 1 show the free
  // button, 2 and 3 the advertisement button with "0/2" and "1/2", and 4 or more the countdown.
  if (c < kFreePlays) {
    if (Text* t = txt_freeChanceLeft.get()) t->text = "Free chance left: " + std::to_string(kFreePlays - c);
    Active(obj_freeBtn, true);
    Active(obj_adsBtn, false);
    Active(obj_reset, false);
  } else if (c < kFreePlays + kAdPlays) {
    Active(obj_freeBtn, false);
    Active(obj_adsBtn, true);
    Active(obj_reset, false);
    if (Text* t = txt_adsDailyMission.get()) t->text = std::to_string(c - kFreePlays) + "/" + std::to_string(kAdPlays);
  } else {
    Active(obj_freeBtn, false);
    Active(obj_adsBtn, false);
    Active(obj_reset, true);
    countdown_ = StartCoroutine(demGio());
  }
}

Coroutine PopupDailyChallenge::demGio() {
  // A name before :: is looked up without regard to functions, so this is the clock type and not
  // the popup's own Clock method, which the loop below calls.
  const LocalDateTime now = Clock::Now();
  // The hour and minute fields hold seconds, so the sum is the seconds since midnight: 14:30:05
  // gives 50400 + 1800 + 5 = 52205, which leaves 34195, shown as "09:29:55".
  hour = now.hour * 3600;
  minute = now.minute * 60;
  second = now.second;
  total = hour + minute + second;
  // Against an end time, so the count does not fall behind by a frame a second.
  const double end = Time::time() + double(86400 - total);
  for (;;) {
    const double left = end - Time::time();
    // Rounds up, then waits just until the next whole second. With 10.4 left it shows 11 and waits
    // 0.4; with 10.0 left it shows 10 and waits 1. The small subtraction keeps a rounding error
    // above a whole number from showing one second too many.
    const int s = int(std::ceil(left - 1e-6));
    if (s <= 0) break;
    if (Text* t = txt_countTime.get()) t->text = Clock(s);
    co_await Wait(float(left - double(s - 1)));
  }
}

void PopupDailyChallenge::Btn_GoToChallengeLevel() {
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  Game().ChangeScene(Scene::NewChallenge);
  // The handler does not check the limit itself; it relies on UpdateStatusChallenge showing this
  // button only while free plays remain.
  ChallengeSave().countPlayedChallengeInDay += 1;
  SaveChallengeRecord();
}

void PopupDailyChallenge::Btn_GoToChallengeLevel_ads() {
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  // The callback captures nothing of the popup, so it does not depend on the popup still being
  // there when the advertisement pays.
  ChallengeRewardedAd("LevelChallenge", "Btn_GoToLvChallenge", [] { Game().ChangeScene(Scene::NewChallenge); });
  ChallengeSave().countPlayedChallengeInDay += 1;
  SaveChallengeRecord();
  // A refused advertisement leaves the popup up: it shows what is left.
  UpdateStatusChallenge();
}

GameObject* BuildPopupDailyChallenge(Transform* parent) {
  RectTransform* rt = ui::AddNode(parent, "PopupDailyChallenge", UiLayout::Fill());
  ui::AddImage(rt->transform(), "img_Shade", UiLayout::Fill(), "", kShade);
  Image* panel = ui::AddImage(rt->transform(), "table", kPanelLayout, "RoundedRect", kPanel);
  auto* p = rt->gameObject()->AddComponent<PopupDailyChallenge>();
  p->rectTransform = rt;
  p->tableTransform = panel->transform();
  p->tableRectTransform = panel->gameObject()->GetComponent<RectTransform>();
  Transform* t = panel->transform();
  Ref<PopupDailyChallenge> r(p);
  // Turns a member function into a button handler. The handler holds a Ref and looks the popup up
  // at each press, so a press after the popup is destroyed does nothing.
  auto call = [r](void (PopupDailyChallenge::*fn)()) {
    return [r, fn] {
      if (PopupDailyChallenge* x = r.get()) (x->*fn)();
    };
  };
  ui::AddText(t, "txt_title", kTitle, "DAILY CHALLENGE", 70, kGold);
  ui::AddText(t, "txt_subtitle", kSubtitle, "Hold the wall against endless waves", 44, Color::White());
  ui::AddButton(t, "Btn_Close", kClose, {"Circle", kRed, "X", 56}, call(&PopupDailyChallenge::Btn_Close));

  RectTransform* lock = ui::AddNode(t, "obj_lock", kFace);
  ui::AddImage(lock->transform(), "img_lock", UiLayout::Centre({0, 60}, {200, 200}), "Lock", kGrey);
  ui::AddText(lock->transform(), "txt_lock", UiLayout::At({0.5f, 0}, {0, 20}, {800, 100}),
              "Unlocks at level " + std::to_string(PopupDailyChallenge::kUnlockLevel), 56, Color::White());
  p->obj_lock = lock->gameObject();

  RectTransform* free = ui::AddNode(t, "obj_freeBtn", kFace);
  p->txt_freeChanceLeft = ui::AddText(free->transform(), "txt_freeChanceLeft", kFaceText, "", 52, Color::White());
  ui::AddButton(free->transform(), "Btn_GoToChallengeLevel", kPlay, {"RoundedRect", kGreen, "PLAY", 72},
                call(&PopupDailyChallenge::Btn_GoToChallengeLevel));
  p->obj_freeBtn = free->gameObject();

  RectTransform* ads = ui::AddNode(t, "obj_adsBtn", kFace);
  p->txt_adsDailyMission = ui::AddText(ads->transform(), "txt_adsDailyMission", kFaceText, "0/2", 52, Color::White());
  Button* adBtn =
      ui::AddButton(ads->transform(), "Btn_GoToChallengeLevel_ads", kPlay, {"RoundedRect", kPurple, "PLAY", 72},
                    call(&PopupDailyChallenge::Btn_GoToChallengeLevel_ads));
  Image* icon = ui::AddImage(adBtn->transform(), "obj_iconAds", kAdIcon, "Play", Color::White());
  // The icon lies over the button, so it must not take the touch meant for it.
  icon->raycastTarget = false;
  p->obj_iconAds = icon->gameObject();
  p->obj_adsBtn = ads->gameObject();

  RectTransform* reset = ui::AddNode(t, "obj_reset", kFace);
  ui::AddText(reset->transform(), "txt_reset", UiLayout::At({0.5f, 0}, {0, 300}, {800, 90}), "Come back tomorrow", 52,
              Color::White());
  p->txt_countTime =
      ui::AddText(reset->transform(), "txt_countTime", UiLayout::At({0.5f, 0}, {0, 120}, {800, 150}), "", 110, kGold);
  p->obj_reset = reset->gameObject();
  rt->gameObject()->SetActive(false);
  return rt->gameObject();
}

}  // namespace cf
