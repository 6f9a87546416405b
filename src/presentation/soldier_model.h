// The soldier's look: a capsule body with head, helmet, arms, legs and a
// weapon, built from primitives under the unit. Melee carry sword and round
// shield under a round helmet, ranged a long gun under a pointed hood; armour
// piles on with the level (shoulder guards, belt, breastplate, cape, crown)
// with one colour and size step per level; the player's army is blue, the
// enemy's red with horned helmets and pale green faces. The model carries a ProceduralRig wired to its limbs, so
// whoever owns the unit only has to feed the rig a state.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace cf {

class ProceduralRig;

enum class Team { Player, Enemy };

struct SoldierLook {
  int type = 0;   // SoldierType: 0 Melee, 1 Range
  int level = 1;  // 1..10
  Team team = Team::Player;
  Color body;
  Color trim;  // arms and legs
  Color helmet;
  Color weapon;
  float scale = 1.0f;
};

// The default look of a type and level (levels outside 1..10 are clamped).
SoldierLook DefaultSoldierLook(int type, int level, Team team);

// Builds the model under `parent` (feet at the parent's origin, facing +Z)
// and returns its root, which holds the ProceduralRig.
GameObject* BuildSoldierModel(Transform* parent, const SoldierLook& look);

// A free soldier waiting on the road stands grey, with no level badge, until
// captured: `free` false gives it back its own colours.
void SetSoldierModelFree(GameObject* unit, bool free);
// Whether the unit may show its level badge while it stands (the crowd
// waiting at the start of the road shows none; on the board every unit does).
void SetSoldierBadgeShown(GameObject* unit, bool shown);

}  // namespace cf
