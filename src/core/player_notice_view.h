// The player-notice banner: shows the queued PlayerNotice messages one at a
// time near the top of the screen, each for kShowSeconds of real time (a
// popup that stops game time must not freeze it). It informs and takes no
// touches, so it never blocks play. Every scene the player plays in (a scene
// controller with counters) builds one; a notice posted while loading waits for it.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace cf {

class PlayerNoticeView : public Component {
 public:
  static constexpr float kShowSeconds = 4.0f;
  Ref<GameObject> panel;
  Ref<Text> text;

  void Update() override;

 private:
  float shownFor_ = -1;  // < 0 while nothing is showing
};

PlayerNoticeView* BuildPlayerNoticeView(Transform* canvas);

}  // namespace cf
