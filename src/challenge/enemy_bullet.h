// EnemyBullet: the projectile of a ranged boss, thrown in an arc onto the
// wall at chest height. It aims at the wall straight ahead of where it is
// thrown, every throw: a boss reused in another lane throws at its own
// lane, not at the lane of its first life, as a player would expect.
#pragma once

#include "platform/object.h"

namespace cf {

class EnemyBullet : public Component {
 public:
  bool shot = false;
  float damage = 0;
  float speed = 0;
  Vec3 oldPos{};
  Vec3 target{};
  Ref<Transform> childBullet;

  void Shoot();
};

}  // namespace cf
