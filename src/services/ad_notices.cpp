/*
 * Builds the two hidden advertisement notices on a scene's canvas and makes them findable by kind.
 * BuildOne records each new notice in g_current, and Find reads it back from there. Activating a
 * notice is all a caller does to show it: OnEnable starts the timer that hides it again.
 */
#include "services/ad_notices.h"

#include "core/timer.h"
#include "platform/ui_builder.h"

namespace cf {
namespace {

constexpr UiLayout kNotice = UiLayout::Centre({0, -300}, {860, 170});
constexpr Color kNoticeBack{0, 0, 0, 0.78f};
constexpr float kNoticeFont = 46.0f;

// One slot for each Kind, indexed by the enum's value, so a new Kind needs a larger array.
// Building again overwrites the slot, and Find gives nullptr once the notice held there is gone.
Ref<AdNotice> g_current[2];

GameObject* BuildOne(Transform* canvas, const char* name, const char* text, AdNotice::Kind kind) {
  Image* back = ui::AddImage(canvas, name, kNotice, "RoundedRect", kNoticeBack);
  // A notice informs; touches pass through it to the screen below.
  back->raycastTarget = false;
  Text* t = ui::AddText(back->transform(), "txt_Notice", UiLayout::Fill(16), text, kNoticeFont);
  t->raycastTarget = false;
  AdNotice* n = back->gameObject()->AddComponent<AdNotice>();
  n->kind = kind;
  g_current[int(kind)] = n;
  back->gameObject()->SetActive(false);
  return back->gameObject();
}

}  // namespace

void AdNotice::OnEnable() {
  // Every showing restarts the 2 s (deactivation stopped the previous timer).
  Timer::ScheduleRealtime(this, kShowSeconds, [this] { gameObject()->SetActive(false); });
}

GameObject* AdNotice::Find(Kind kind) {
  AdNotice* n = g_current[int(kind)].get();
  return n ? n->gameObject() : nullptr;
}

AdNotices BuildAdNotices(Transform* canvas) {
  AdNotices out;
  out.obj_WaittingAds = BuildOne(canvas, "obj_WaittingAds", "Loading advertisement...", AdNotice::Kind::WaittingAds);
  out.obj_RewardAdsNotAvailable =
      BuildOne(canvas, "obj_RewardAdsNotAvailable", "No video available right now. Please try again later.",
               AdNotice::Kind::RewardAdsNotAvailable);
  return out;
}

}  // namespace cf
