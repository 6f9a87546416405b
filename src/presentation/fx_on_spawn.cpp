#include "presentation/fx_on_spawn.h"

#include "core/timer.h"

namespace cf {

void FxOnSpawn::OnSpawnObject(PoolReturn OnComplete, float timePlayFx) {
  for (auto& fx : fxs)
    if (ParticleEmitter* e = fx.get()) e->Play();
  if (timePlayFx == 0) return;
  // The handle and the pool's callback fit the timer's own record: a volley
  // schedules one of these per projectile.
  Ref<GameObject> self(gameObject());
  pending_ = Timer::Schedule(this, timePlayFx, [self, done = std::move(OnComplete)] {
    if (done) done();
    if (self) self->SetActive(false);
  });
}

}  // namespace cf
