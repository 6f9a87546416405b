// The challenge field as a place, in the theme of the land the player has
// reached: a battlefield of packed earth with five paved lanes between raised
// kerbs (chevrons on the paving point at the wall), the castle wall as a
// fortification (stone courses, battlements, arrow slits, banners, round
// towers at both ends), a paved bailey behind it where the shooters stand on
// stone platforms, fences and torches along the field's edges, the theme's
// trees and rocks beside it, and the enemy camp in the distance: a dark
// gatehouse wall with a portal for each lane, tents and fires.
//
// Look only: no colliders, no components that tick, nothing drawn from the
// game's random stream. The unmoving parts are one StaticMeshBatch; the wall
// is built from mesh objects under the Wall's own object so it shakes when
// hit. Lane positions and depths come from the scene builder.
#pragma once

#include "platform/object.h"

namespace cf {

struct ChallengeFieldPlan {
  const float* laneX = nullptr;  // five lane centres
  float wallZ = 0, frontlineZ = 0, spawnZ = 0;
  float wallWidth = 15.0f;
  int level = 1;  // the normal mode's level: its theme dresses the field
};

// The field, the bailey, the platforms, the scenery and the camp under
// `parent`, and the fortified wall across the lanes as a root object of its
// own, returned: it becomes the Wall's object. The theme goes into the
// world's render settings now and into the scene's light on the first frame
// (its direction is left as the scene set it: the space stones fall out of
// the sun).
GameObject* BuildChallengeDressing(Transform* parent, const ChallengeFieldPlan& plan);

}  // namespace cf
