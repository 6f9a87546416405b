/*
 * Each activation starts a timer that returns the object to its pool, unless component or pool has
 * gone by then.
 */
#include "presentation/auto_enqueue_vfx.h"

#include "core/timer.h"
#include "presentation/typed_pools.h"

namespace cf {

void AutoEnqueue_VFX::OnEnable() {
  Timer::Schedule(this, timeEnQueue, [self = Ref<AutoEnqueue_VFX>(this)] {
    if (!self) return;
    if (VFX_ObjectPooling* pool = VFX_ObjectPooling::ins()) pool->EnQueueObj(self->id, self->gameObject());
  });
}

}  // namespace cf
