// Reward icons that burst around a spawner and fly one after the other to a
// currency counter.
//
// A spawner keeps the icons it made and reuses them for later bursts, so a
// generous payout does not build a new tree every time. The burst goes round
// the four quadrants (upper right, upper left, lower left, lower right) so
// even a small one reads as a spray rather than a clump. Everything here
// runs in real time: payouts happen under popups that may pause the game.
//
// Positions are those of the spawner's space: for a HUD spawner that is the
// canvas, and the destination is the counter's position in it.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/coroutine.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace cf {

class FlyReward : public Component {
 public:
  Ref<Transform> myTransform;

  void Awake() override {
    if (!myTransform) myTransform = transform();
  }
  void FlyTween(Vec3 des, float flyTime, std::function<void()> action);
  void CompleteFly(std::function<void()> action);
};

class FlyRewardSpawner : public Component {
 public:
  TemplateRef flyRewardTemplate;
  Ref<Transform> myTransform;
  float spawnTime = 0.05f;
  float flyTime = 0.6f;
  std::vector<Ref<FlyReward>> listFRSpawned;
  std::array<Vec2, 4> part{};

  static constexpr float kBurstRadius = 40.0f;
  static constexpr float kMinRadiusSquared = 20.0f;

  void Awake() override;
  void StartFlyReward(int count, Vec3 des, std::function<void()> action = {});
  Coroutine IEStartFlyReward(int count, Vec3 des, std::function<void()> action);

  // A random burst offset for icon i: inside the radius, outside the small
  // dead centre, in quadrant i mod 4.
  Vec2 BurstOffset(int i) const;
};

}  // namespace cf
