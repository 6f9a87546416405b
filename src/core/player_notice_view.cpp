/*
 * Takes queued notices one by one and shows each by switching a panel on and off. The timer
 * doubles as the state: negative means idle, and from zero up it counts the seconds shown.
 */
#include "core/player_notice_view.h"

#include "platform/player_notice.h"
#include "platform/time.h"
#include "platform/ui_builder.h"

namespace cf {
namespace {
// Over the lower road, clear of the counters, the level label and the Start button.
constexpr UiLayout kBanner = UiLayout::Centre({0, -150}, {980, 200});
constexpr Color kBannerBack{0.10f, 0.14f, 0.28f, 0.92f};
constexpr float kBannerFont = 40.0f;
}  // namespace

void PlayerNoticeView::Update() {
  GameObject* p = panel.get();
  Text* t = text.get();
  if (!p || !t) return;
  if (shownFor_ >= 0) {
    shownFor_ += Time::unscaledDeltaTime();
    if (shownFor_ < kShowSeconds) return;
    // Hiding falls through to the queue check below, so a waiting notice appears in the same
    // frame.
    p->SetActive(false);
    shownFor_ = -1;
  }
  if (!PlayerNotice::pending()) return;
  t->text = PlayerNotice::Take();
  p->SetActive(true);
  shownFor_ = 0;
}

PlayerNoticeView* BuildPlayerNoticeView(Transform* canvas) {
  RectTransform* root = ui::AddNode(canvas, "PlayerNotice", UiLayout::Fill());
  Image* back = ui::AddImage(root->transform(), "obj_PlayerNotice", kBanner, "RoundedRect", kBannerBack);
  back->raycastTarget = false;
  Text* t = ui::AddText(back->transform(), "txt_Notice", UiLayout::Fill(20), "", kBannerFont);
  t->raycastTarget = false;
  // Only the panel is switched off; the view sits on the root, so its Update is not stopped along
  // with the panel.
  back->gameObject()->SetActive(false);
  PlayerNoticeView* v = root->gameObject()->AddComponent<PlayerNoticeView>();
  v->panel = back->gameObject();
  v->text = t;
  return v;
}

}  // namespace cf
