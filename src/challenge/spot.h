// Spot: one frontline slot in front of a lane. It holds at most one shooter
// and hands it its lane; the board input finds a slot from the collider it
// carries (layer "ChallengeSpot").
#pragma once

#include "combat/soldier_types.h"
#include "platform/object.h"

namespace cf {

class Soldier_challenge;

class Spot : public Component {
 public:
  int id = 0;  // the lane in front of it, 0..4
  Ref<Soldier_challenge> soldier;

  void SetSoldier(Soldier_challenge* newSoldier, SoldierType soldierType);
};

}  // namespace cf
