// StartUp: the start-up sequence of the first scene, beside the GameManager
// whose switches and waits it reads (save, services, the loading bar, the
// first-open flow, the session events, then the main scene).
//
// It waits in game time and never ends before both the first-open flow and
// the loading bar have reported done, so the main scene comes no sooner than
// 6.7 s after the sequence begins. It belongs to the Loading scene: made
// anywhere else it starts nothing.
#pragma once

#include "core/game_manager.h"
#include "platform/coroutine.h"
#include "platform/object.h"

namespace cf {

class StartUp : public Component {
 public:
  void Start() override;

 private:
  Coroutine IEStart();
  Ref<GameManager> gm_;
};

}  // namespace cf
