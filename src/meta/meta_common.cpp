#include "meta/meta_common.h"

#include "core/data_manager.h"
#include "core/popup_base.h"
#include "core/scene_controller.h"
#include "core/service_seams.h"
#include "platform/log.h"
#include "presentation/currency_counter.h"
#include "presentation/fly_reward.h"

namespace cf::meta {

GameSave* Save() {
  DataManager* dm = DataManager::instanceOrNull();
  return dm && dm->gameSave ? dm->gameSave.get() : nullptr;
}

void Credit(Currency currency, int amount, const char* event) {
  if (DataManager* dm = DataManager::instanceOrNull())
    dm->ChangeCurrency(currency, amount, event, true, false);
  else
    Log::Error(std::string("Lỗi null  'DataManager' : ") + event + " was not credited");
}

void BlockInput(bool on) {
  if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(on);
}

void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}

void Click() { ServiceSeams::PlaySound("ClickButton"); }
void Sound(const char* effect) { ServiceSeams::PlaySound(effect); }

void RewardedAd(const char* scene, const char* button, std::function<void()> onFinish, std::function<void()> onFail) {
  ServiceSeams::ShowRewardedAd(scene, button, std::move(onFinish), std::move(onFail));
}

void OpenDailyMission() {
  if (SceneController* sc = SceneController::instanceOrNull()) sc->ShowPopupDailyMission();
}
void CloseDailyMission() {
  if (SceneController* sc = SceneController::instanceOrNull())
    if (PopupBase* p = sc->current_popupDailyMission.get(); p && p->isShowing) p->Close();
}
void OpenClaimBrick(int missionId) {
  if (SceneController* sc = SceneController::instanceOrNull()) sc->ShowPopupClaimBrick(missionId);
}

void AdsForOpen() {
  ServiceSeams::HideBanner();
  ServiceSeams::ShowMRECsAds();
}

void AdsForClose() {
  ServiceSeams::HideMRECsAds();
  ServiceSeams::ShowBanner();
}

namespace {
void Fly(FlyRewardSpawner* spawner, CurrencyCounter* counter, Transform* to, int icons, int waitIcons, int riseIcons,
         std::function<void()> done) {
  if (!spawner || !counter || !to) {
    // The amount is credited already; without a counter to fly to, go on at once.
    if (counter) counter->StartDecreaseGold();
    if (done) done();
    return;
  }
  spawner->StartFlyReward(icons, to->position());
  counter->StartIncreaseGold(spawner->spawnTime * float(waitIcons) + spawner->flyTime,
                             spawner->spawnTime * float(riseIcons), std::move(done));
}
}  // namespace

void FlyGold(FlyRewardSpawner* spawner, int icons, std::function<void()> done) {
  SceneController* sc = SceneController::instanceOrNull();
  if (!spawner && sc) spawner = sc->rewardSpawner.get();
  Fly(spawner, sc ? sc->gold.get() : nullptr, sc ? sc->goldTransform.get() : nullptr, icons, icons, icons,
      std::move(done));
}

void FlyBricks(FlyRewardSpawner* spawner, int icons, int waitIcons, int riseIcons, std::function<void()> done) {
  SceneController* sc = SceneController::instanceOrNull();
  if (!spawner && sc) spawner = sc->brickSpawner.get();
  Fly(spawner, sc ? sc->brick.get() : nullptr, sc ? sc->bricksTransform.get() : nullptr, icons, waitIcons, riseIcons,
      std::move(done));
}

}  // namespace cf::meta
