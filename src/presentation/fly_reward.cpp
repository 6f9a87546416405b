/*
 * Shows a burst of pooled icons around the spawner, then sends them to the destination in the same
 * order. The caller's action travels with the last icon, so it runs when that one lands; paths
 * that fly nothing run it directly.
 */
#include "presentation/fly_reward.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween.h"

namespace cf {

void FlyReward::FlyTween(Vec3 des, float flyTime, std::function<void()> action) {
  gameObject()->SetActive(true);
  Transform* t = myTransform ? myTransform.get() : transform();
  // The icon may be destroyed in flight, so the callback checks a handle instead of using this.
  Ref<FlyReward> self(this);
  DOMove(t, des, flyTime).SetEase(Ease::InExpo).SetRealtime().OnComplete([self, action] {
    if (self) self->CompleteFly(action);
  });
}

void FlyReward::CompleteFly(std::function<void()> action) {
  gameObject()->SetActive(false);
  if (action) action();
}

void FlyRewardSpawner::Awake() {
  if (!myTransform) myTransform = transform();
  part = {Vec2{1, 1}, Vec2{-1, 1}, Vec2{-1, -1}, Vec2{1, -1}};
}

// Draws points in the unit disc, scales them by 40 and redraws those nearer than about 4.5 units
// (the square root of 20). The signs are then replaced by the quadrant's: i = 5 gives part[1],
// upper left. Awake must have filled part, and i must not be negative.
Vec2 FlyRewardSpawner::BurstOffset(int i) const {
  Vec2 v;
  do {
    do {
      v = {Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
    } while (v.x * v.x + v.y * v.y > 1.0f);
    v = v * kBurstRadius;
  } while (v.x * v.x + v.y * v.y < kMinRadiusSquared);
  Vec2 sign = part[std::size_t(i % 4)];
  return {std::fabs(v.x) * sign.x, std::fabs(v.y) * sign.y};
}

void FlyRewardSpawner::StartFlyReward(int count, Vec3 des, std::function<void()> action) {
  if (!gameObject()->activeInHierarchy()) {
    Log::Warning("FlyRewardSpawner: inactive spawner, no icons flown");
    // A caller waiting to credit the payout still gets its callback.
    if (action) action();
    return;
  }
  StartCoroutine(IEStartFlyReward(count, des, std::move(action)));
}

Coroutine FlyRewardSpawner::IEStartFlyReward(int count, Vec3 des, std::function<void()> action) {
  listFRSpawned.erase(std::remove_if(listFRSpawned.begin(), listFRSpawned.end(), [](auto& r) { return !r; }),
                      listFRSpawned.end());
  Transform* parent = myTransform ? myTransform.get() : transform();
  while (int(listFRSpawned.size()) < count) {
    FlyReward* fr = Instantiate<FlyReward>(flyRewardTemplate, parent);
    if (!fr) {
      Log::Error("Lỗi FlyRewardSpawner: template '" + flyRewardTemplate.name + "' gives no FlyReward");
      // Icons made so far still fly; shown is cut to that number below.
      break;
    }
    fr->gameObject()->SetActive(false);
    listFRSpawned.push_back(fr);
  }
  int shown = std::min(count, int(listFRSpawned.size()));
  if (shown <= 0) {
    if (action) action();
    co_return;
  }
  for (int i = 0; i < shown; ++i) {
    if (FlyReward* fr = listFRSpawned[std::size_t(i)].get()) {
      Vec2 v = BurstOffset(i);
      fr->transform()->SetLocalPosition({v.x, v.y, 0});
      fr->gameObject()->SetActive(true);
    }
    co_await WaitRealtime(spawnTime);
  }
  // With the default times, ten icons take 0.5 s to appear, the last leaves at 0.95 s and lands at
  // 1.55 s.
  for (int i = 0; i < shown; ++i) {
    FlyReward* fr = listFRSpawned[std::size_t(i)].get();
    bool last = i == shown - 1;
    if (fr)
      fr->FlyTween(des, flyTime, last ? action : std::function<void()>{});
    else if (last && action)
      action();
    co_await WaitRealtime(spawnTime);
  }
}

}  // namespace cf
