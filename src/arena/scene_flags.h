// The two scene-wide input switches the board and the run controls read
// first: isStartGame (the player has started the level) and isBlockControl
// (all board and run input blocked; on the first level it stays set from
// the crowd's arrival until the first melee purchase). They belong to the
// scene's SceneController; this is where they are held, one set per
// scene: building a level scene resets them. A scene with a SceneController
// keeps them there; the accessors below read whichever the scene has.
#pragma once

#include "platform/world.h"

namespace cf {

struct SceneFlags {
  bool isStartGame = false;
  bool isBlockControl = false;

  // Used by scenes without a SceneController (a level entered straight on
  // its arena); one set per World, so a fresh world starts with fresh flags.
  static SceneFlags& Current() { return World::Current().Context<SceneFlags>(); }
  // The scene's values: its SceneController's when it has one, else Current().
  static bool IsStartGame();
  static bool IsBlockControl();
  static void SetBlockControl(bool on);
};

}  // namespace cf
