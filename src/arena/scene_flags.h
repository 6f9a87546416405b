// The two scene-wide input switches the board and the run controls read
// first: isStartGame (the player has started the level) and isBlockControl
// (all board and run input blocked; on the first level it stays set from
// the crowd's arrival until the first melee purchase). They belong to the
// scene's SceneController; this is where they are held, one set per
// scene: building a level scene resets them.
#pragma once

namespace cf {

struct SceneFlags {
  bool isStartGame = false;
  bool isBlockControl = false;

  static SceneFlags& Current() {
    static SceneFlags f;
    return f;
  }
};

}  // namespace cf
