// PopupBase: the open and close of every popup.
//
// A popup opens by scaling its panel in with OutBack over 0.8 s and closes by
// scaling it out over 0.2 s, both in real time (popups open over a paused
// game). While a popup is open the board takes no drags, except in the
// wave-defence mode and on the collection screen, which have no board.
// Showing a popup that is open, or still closing, replays its opening from
// the start: a close still running must not deactivate it afterwards.
//
// The popup host opens a kind through its Open: a kind without arguments
// uses this one; a kind with arguments declares its own Open(args…), which
// keeps them and calls Show().
#pragma once

#include "platform/object.h"

namespace cf {

class RectTransform;

class PopupBase : public Component {
 public:
  static constexpr float kOpenSeconds = 0.8f;
  static constexpr float kCloseSeconds = 0.2f;

  Ref<RectTransform> rectTransform;
  Ref<Transform> tableTransform;
  Ref<RectTransform> tableRectTransform;
  Ref<Transform> scaleTransform;
  bool isShowing = false;

  void Open() { Show(); }
  virtual void Show();
  virtual void ScaleDown() {}
  virtual void Close();
};

}  // namespace cf
