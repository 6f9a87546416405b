// PopupBase: the open and close of every popup, and what the host may ask of
// a popup kind before it opens.
//
// A popup opens by scaling its panel in with OutBack over 0.8 s and closes by
// scaling it out over 0.2 s, both in real time (popups open over a paused
// game). While a popup is open the board takes no drags, except in the
// wave-defence mode and on the collection screen, which have no board.
// Showing a popup that is open, or still closing, replays its opening from
// the start: a close still running must not deactivate it afterwards.
//
// The hooks below carry the host's extra steps for the kinds that take
// them; the kind's own popup overrides the one it needs.
#pragma once

#include "combat/soldier_types.h"
#include "platform/object.h"

namespace cf {

class RectTransform;
struct Statue;

class PopupBase : public Component {
 public:
  static constexpr float kOpenSeconds = 0.8f;
  static constexpr float kCloseSeconds = 0.2f;

  Ref<RectTransform> rectTransform;
  Ref<Transform> tableTransform;
  Ref<RectTransform> tableRectTransform;
  Ref<Transform> scaleTransform;
  bool isShowing = false;

  virtual void Show();
  virtual void ScaleDown() {}
  virtual void Close();

  // Host steps of some kinds (the end-level popup's isVictory, the new
  // character's Init, the brick claim's id, the statue reward).
  virtual void SetVictory(bool /*isVictory*/) {}
  virtual void Init(SoldierType /*type*/, int /*id*/) {}
  virtual void SetId(int /*id*/) {}
  virtual void ShowReward(const Statue* /*currentStatue*/) {}
};

}  // namespace cf
