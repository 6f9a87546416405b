// The look of the wave-defence mode in the project's low-poly style, built
// from primitives at run time: the enemies (one recognisable silhouette per
// kind: size, colour, armour and weapon) and the bosses (twice as tall, with
// a mark of their power); the field and the wall are challenge_dressing.h.
// Repeated parts are plain primitives, so the renderer draws every enemy's
// torso and every head in one instanced call per mesh kind.
#pragma once

#include "challenge/challenge_content.h"
#include "platform/object.h"

namespace cf {

// An enemy or boss body under `parent`, facing +Z, feet at the origin; the
// root holds a ProceduralRig wired to its limbs. `hand` (may be null) gets
// the transform a thrown projectile sits on.
GameObject* BuildEnemyModel(Transform* parent, const ChallengeLook& look, bool boss, Transform** hand = nullptr);

}  // namespace cf
