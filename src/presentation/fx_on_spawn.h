// FxOnSpawn: the IObjectPooler hook of pooled effects and projectiles.
//
// On spawn it plays the effect's particle systems; with a time above 0 it
// hands itself back to its pool (and goes inactive) after that many seconds
// of game time — projectiles pass their flight time. With 0 it stays out for
// good, the way the one-shot effects have always behaved, so their pool
// grows by one copy per spawn beyond its first copies.
#pragma once

#include <functional>
#include <vector>

#include "platform/coroutine.h"
#include "platform/effects.h"
#include "presentation/object_pooler.h"

namespace cf {

class FxOnSpawn : public Component, public IObjectPooler {
 public:
  std::vector<Ref<ParticleEmitter>> fxs;

  void OnSpawnObject(PoolReturn OnComplete, float timePlayFx) override;

 private:
  CoroutineHandle pending_;
};

}  // namespace cf
