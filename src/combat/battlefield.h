// Battlefield: what a fighting unit needs of the field it stands on.
//
// A unit in its fight state looks for the nearest living opponent in the
// other army and turns its health bar to the camera of the battle. Those are
// the only things combat needs of the arena, so they sit here and the arena
// is built on top (Arena derives from Battlefield): combat stays below the
// arena and never includes it. The scene's battlefield is the arena held by
// the game context (Arena.ins).
#pragma once

#include <vector>

#include "platform/object.h"

namespace cf {

class Camera;
class SoldierBase;

class Battlefield : public Component {
 public:
  std::vector<Ref<SoldierBase>> soldiersInArena;  // the player's army, in the order placed
  std::vector<Ref<SoldierBase>> enemyInArena;

  const std::vector<Ref<SoldierBase>>& OpponentsOf(bool enemy) const { return enemy ? soldiersInArena : enemyInArena; }
  // The main camera the units' health bars turn to (null headless).
  virtual Camera* BattleCamera() = 0;

  // The battlefield of the current scene, or null.
  static Battlefield* Current();
};

}  // namespace cf
