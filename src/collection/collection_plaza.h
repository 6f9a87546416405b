// The statue garden as a place: a paved plaza in the colours of the land the
// player has reached (the theme of the save's level), closed behind the row
// by a crenellated wall with towers and banners, hedges and topiary between
// the plinths, torches, and the theme's trees and rocks beyond the wall
// fading into the fog. The plinths are carved: stepped base, a die with
// corner pilasters and a gold-framed plaque that carries the progress bar,
// and a cornice under the statue.
//
// All of it is static records (one StaticMeshBatch for the plaza, one per
// plinth), so the garden adds no objects that tick and only joins the
// renderer's instanced calls. Scenery is placed from a fixed seed: the
// garden looks the same on every visit.
#pragma once

#include "platform/math.h"

namespace cf {

struct WorldTheme;
class StaticMeshBatch;
class Transform;

namespace plaza {

inline constexpr float kPlinthTop = 0.5f;                // the statue stands here
inline constexpr float kPlinthHalf = 1.3f;               // half the die's width
inline constexpr float kPlaqueZ = -kPlinthHalf - 0.04f;  // the bar's face, just proud of the die

}  // namespace plaza

// The plaza under a row of statues from x = 0 to x = rowLength, statues at z = 0.
void BuildCollectionPlaza(Transform* parent, float rowLength, float spacing, const WorldTheme& theme);

// A carved plinth centred at `at` (its foot); its top is plaza::kPlinthTop above.
void AddCarvedPlinth(StaticMeshBatch& b, Vec3 at, const WorldTheme& theme);

}  // namespace cf
