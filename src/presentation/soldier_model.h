// The soldier's look: a capsule body with head, helmet, arms, legs and a
// weapon (a sword for melee, a gun for ranged), built from primitives under
// the unit. One colour and size step per level; the player's army is blue,
// the enemy's red. The model carries a ProceduralRig wired to its limbs, so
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

}  // namespace cf
