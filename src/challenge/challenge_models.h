// The look of the wave-defence mode in the project's low-poly style, built
// from primitives at run time: the enemies (one recognisable silhouette per
// kind: size, colour, armour and weapon), the bosses (twice as tall, with a
// mark of their power), the field of five lanes, the wall with its bar and
// the projectiles. Repeated parts are plain primitives, so the renderer
// draws every enemy's torso, every head, every lane stripe in one
// instanced call per mesh kind.
#pragma once

#include "challenge/challenge_content.h"
#include "platform/object.h"

namespace cf {

// An enemy or boss body under `parent`, facing +Z, feet at the origin; the
// root holds a ProceduralRig wired to its limbs. `hand` (may be null) gets
// the transform a thrown projectile sits on.
GameObject* BuildEnemyModel(Transform* parent, const ChallengeLook& look, bool boss, Transform** hand = nullptr);

// The ground, the five lanes from the wall to the spawn line and the
// scenery beside them. Lane x positions and the z range come from the caller.
void BuildChallengeField(Transform* parent, const float laneX[5], float zNear, float zFar);

// The wall across the lanes at z (its root is the Wall's object).
GameObject* BuildWallModel(Transform* parent, float z, float width);

}  // namespace cf
