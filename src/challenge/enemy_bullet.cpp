/*
 * Throws a projectile along a raised path to the wall, where it hits at its landing x and then
 * deactivates its object.
 */
#include "challenge/enemy_bullet.h"

#include "challenge/challenge_save.h"
#include "challenge/wall.h"
#include "platform/tween.h"

namespace cf {

void EnemyBullet::Shoot() {
  const float wallZ = Wall::ins() ? Wall::ins()->transform()->position().z : -10.0f;
  target = {transform()->position().x, 2, wallZ};
  shot = true;
  const Vec3 from = transform()->position();
  const Vec3 mid = (from + target) * 0.5f + Vec3{0, 2, 0};
  oldPos = from;
  // A zero or negative speed counts as 1, keeping the division finite; at 2 the flight takes 0.2
  // s.
  const float speedGame = ChallengeSave().speedGame > 0 ? ChallengeSave().speedGame : 1.0f;
  Ref<EnemyBullet> self(this);
  PathOptions o;
  o.samplesPerSegment = 10;
  DOPath(transform(), {mid, target}, 0.4f / speedGame, o)
      .SetEase(Ease::Linear)
      .OnUpdate([self] {
        if (!self) return;
        if (Transform* c = self->childBullet.get()) {
          // A step under about 0.001 units gives no usable direction, so the child keeps its last
          // facing.
          if ((self->oldPos - self->transform()->position()).SqrLength() > 1e-6f) c->LookAt(self->oldPos);
        }
        self->oldPos = self->transform()->position();
      })
      .OnComplete([self] {
        if (!self) return;
        if (Wall* w = Wall::ins()) w->GetHit(self->damage, self->transform()->position().x);
        self->shot = false;
        self->gameObject()->SetActive(false);
      });
}

}  // namespace cf
