// The frame every popup of the main scene is built in: a shade over the
// screen, a dark rounded panel that stays above the bottom medium-rectangle
// ad, and the popup component on the root. Builders add their content to
// the panel; `Call` wraps a member handler so a destroyed popup is skipped.
#pragma once

#include <functional>
#include <string>

#include "core/popup_base.h"
#include "platform/ui.h"

namespace cf::meta {

inline constexpr Color kPanel{0.10f, 0.14f, 0.28f, 0.95f};
inline constexpr Color kShade{0, 0, 0, 0.6f};
// The panel stays below the currency counters (which some popups raise over
// the popup layer; they must not cover its close button) and above the
// bottom medium rectangle ad (the lower 790 units).
inline constexpr UiLayout kPanelLayout = UiLayout::At({0.5f, 1}, {0, -160}, {940, 960});

struct Shell {
  RectTransform* root;
  Transform* table;
};

template <class P>
Shell MakeShell(Transform* parent, const std::string& name, P*& popup, const UiLayout& panel = kPanelLayout) {
  RectTransform* rt = ui::AddNode(parent, name, UiLayout::Fill());
  ui::AddImage(rt->transform(), "img_Shade", UiLayout::Fill(), "", kShade);
  Image* table = ui::AddImage(rt->transform(), "table", panel, "RoundedRect", kPanel);
  popup = rt->gameObject()->AddComponent<P>();
  popup->rectTransform = rt;
  popup->tableTransform = table->transform();
  popup->tableRectTransform = table->gameObject()->template GetComponent<RectTransform>();
  rt->gameObject()->SetActive(false);
  return {rt, table->transform()};
}

template <class P>
std::function<void()> Call(P* p, void (P::*fn)()) {
  Ref<P> r(p);
  return [r, fn] {
    if (P* x = r.get()) (x->*fn)();
  };
}

}  // namespace cf::meta
