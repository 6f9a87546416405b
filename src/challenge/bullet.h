// Bullet: one shooter's projectile. Set up, it books its damage on the
// target's predicted health (and lets a boss react to the incoming shot),
// then flies at the target's chest until it is within 0.1 and hits. After
// a lost battle shots still fly but deal nothing. Projectiles come from the
// projectile pool under the shooter's kind; one with a trail waits 1 s with
// the trail cleared before it goes back, so no streak jumps across the field.
#pragma once

#include <cstdint>

#include "platform/object.h"

namespace cf {

class Enemy;
class Soldier_challenge;
class TrailRenderer;

class Bullet : public Component {
 public:
  Ref<Enemy> enemy;
  Ref<Soldier_challenge> soldier;
  float damage = 0;
  bool waitSetup = true;
  Ref<TrailRenderer> particleSys;
  bool canDamege = true;
  bool crit = false;
  int posTar = 0;
  int poolKey = 0;         // the kind it returns under
  uint32_t enemyLife = 0;  // the target's life when the shot was fired

  void Setup(Enemy* enemy, float damage, Soldier_challenge* soldier, bool crit, int posTar, bool calculateFake);
  void Update() override;

 private:
  void Hit();
  void ReturnToPool();
  bool returning_ = false;
};

}  // namespace cf
