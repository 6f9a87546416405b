// PoolCollection and FxPlay: a queue of particle players for one statue
// effect. GetPool places and restarts a player; a player that returns by
// itself goes back after `timeReturn` seconds of game time.
#pragma once

#include <deque>
#include <vector>

#include "core/singleton.h"
#include "platform/effects.h"
#include "platform/scene.h"

namespace cf {

class FxPlay : public Component {
 public:
  std::vector<Ref<ParticleEmitter>> ps;
  bool isReturnPool = false;
  float timeReturn = 1.0f;
  float currentTime = 0.0f;
  bool isReturnTime = false;

  void Play();
  void Pause();
  void Update() override;
};

class PoolCollection : public Singleton<PoolCollection> {
 public:
  std::deque<Ref<FxPlay>> qFx;
  int amountStart = 0;
  TemplateRef template_;

  void Start() override;
  FxPlay* GetPool(Vec3 posSpawn);
  void ReturnPool(FxPlay* objReturn);

 private:
  FxPlay* MakeCopy();
};

}  // namespace cf
