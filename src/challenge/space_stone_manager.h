// SpaceStoneManager and SpaceStone: a rain of stones out of the sun's
// direction. Each stone grows, falls onto its target and kills what it
// touches (a boss loses 20 % of its health once per volley); the camera
// shakes at each impact and is put back after the volley.
//
// Touching is physics: the stone is a kinematic trigger sphere and every
// enemy carries a trigger volume tagged "Finish". Contacts found in the
// fixed steps of the fall hit at once; the landing itself happens in the
// tweens, after that frame's steps, so the stone asks the physics what its
// volume overlaps at the target before it leaves.
#pragma once

#include "core/game_context.h"
#include "platform/object.h"

namespace cf {

class SpaceStoneManager : public Component {
 public:
  static SpaceStoneManager* ins() { return ins_.get(); }
  static constexpr Vec3 kCameraRest{0, 23.8f, -28.94f};

  Ref<Transform> mainLight;
  Ref<Transform> cameraTrans;

  void Awake() override { ins_ = this; }
  void Attack(int amount, bool targetEnemy);

 private:
  static inline InstanceSlot<SpaceStoneManager> ins_;
};

class SpaceStone : public Component {
 public:
  Ref<SpaceStoneManager> spaceStoneManager;
  Vec3 targetMoveTo{};
  void Setup(Vec3 targetMoveTo, Vec3 directToLight);
  void OnTriggerEnter(Collider* other) override;

  // The blast's reach around the rock at full size (wider than the rock:
  // what stands beside the landing point is caught too).
  static constexpr float kRadius = 1.6f;

 private:
  void Impact();
  void HitEnemyOf(Collider* c);
  bool falling_ = false;
};

}  // namespace cf
