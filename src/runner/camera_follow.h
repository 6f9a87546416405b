// CameraFollow: keeps the main camera behind the crowd during the run.
//
// The crowd centre is the mean of the soldiers' world x and z at the height
// `posYCenter` (raised by the high-jump triggers: CrowdJumpHeight); an empty crowd leaves the
// last centre in place. In LateUpdate (after every motion of the frame) the
// camera closes a fixed fraction of its gap to a point behind the Player
// object along its backward direction; its orientation is never changed.
#pragma once

#include "core/singleton.h"
#include "platform/math.h"

namespace cf {

class ParticleEmitter;

class CameraFollow : public Singleton<CameraFollow> {
 public:
  // High and close behind, looking well ahead: the crowd sits in the lower
  // third and the gates and traps coming up fill the screen above it.
  Vec3 posOffset{0, 10, -1.5f};
  float time = 2.0f;
  float posYCenter = 0.0f;
  float sumX = 0, sumZ = 0;
  Vec3 centerpoint{};
  int count = 0;
  float distanceCenter = 6.0f;
  Quat rot{};
  Vec3 dir{};
  Ref<ParticleEmitter> dust;  // kicked up at the crowd's feet while it runs

  void Awake() override;
  void CalculateCenterOfCrowd();
  void LateUpdate() override;
};

}  // namespace cf
