/*
 * Reuses effect players: Start fills the queue with inactive copies, GetPool takes one from the
 * front and ReturnPool puts it at the back. With isReturnPool set, Play also starts a timer, and
 * Update hands the player back when it runs out.
 */
#include "presentation/pool_collection.h"

#include "platform/time.h"

namespace cf {

void FxPlay::Play() {
  for (auto& r : ps)
    if (ParticleEmitter* e = r.get()) {
      e->gameObject()->SetActive(true);
      e->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
      e->Play();
    }
  if (isReturnPool) {
    isReturnTime = true;
    currentTime = 0;
  }
}

void FxPlay::Pause() {
  for (auto& r : ps)
    if (ParticleEmitter* e = r.get()) {
      e->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
      // An emitter on the player's own object must not switch it off: GetPool calls Pause just
      // after activating it.
      if (e->gameObject() != gameObject()) e->gameObject()->SetActive(false);
    }
}

void FxPlay::Update() {
  if (!isReturnTime) return;
  // Tested before adding: with timeReturn 1 and steps of 0.25, four updates reach 1 and the fifth
  // returns the player.
  if (currentTime >= timeReturn) {
    isReturnTime = false;
    if (PoolCollection* pool = PoolCollection::instanceOrNull()) pool->ReturnPool(this);
    return;
  }
  currentTime += Time::deltaTime();
}

FxPlay* PoolCollection::MakeCopy() {
  GameObject* go = Templates::Instantiate(template_, transform());
  FxPlay* fx = go ? go->GetComponent<FxPlay>() : nullptr;
  if (!fx) {
    if (go) Destroy(go);
    return nullptr;
  }
  go->SetActive(false);
  qFx.push_back(fx);
  return fx;
}

void PoolCollection::Start() {
  for (int i = 0; i < amountStart; ++i) MakeCopy();
}

FxPlay* PoolCollection::GetPool(Vec3 posSpawn) {
  while (!qFx.empty() && !qFx.front()) qFx.pop_front();
  // MakeCopy queues what it builds, so on success front() is the new copy.
  if (qFx.empty() && !MakeCopy()) return nullptr;
  FxPlay* fx = qFx.front().get();
  qFx.pop_front();
  fx->transform()->SetPosition(posSpawn);
  fx->gameObject()->SetActive(true);
  fx->Pause();
  fx->Play();
  return fx;
}

void PoolCollection::ReturnPool(FxPlay* objReturn) {
  if (!objReturn) return;
  objReturn->Pause();
  objReturn->gameObject()->SetActive(false);
  qFx.push_back(objReturn);
}

}  // namespace cf
