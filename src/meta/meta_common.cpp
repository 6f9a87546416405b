/*
 * Looks up the game context's services anew at each call and caches none of them. Crediting and
 * showing a payout are separate steps: Credit changes the amount, then FlyGold or FlyBricks picks
 * a spawner and a counter and hands them to Fly. The flow goes on in `done`, so a caller that
 * blocked input has to unblock it there.
 */
#include "meta/meta_common.h"

#include "core/ad_service.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/popup_host.h"
#include "core/scene_controller.h"
#include "meta/daily_mission_popups.h"
#include "platform/event_bus.h"
#include "platform/log.h"
#include "presentation/currency_counter.h"
#include "presentation/fly_reward.h"

namespace cf::meta {

GameSave* Save() { return Game().save(); }

// The event name serves twice: it goes along with the currency change, and it names the lost
// payment in the log when there is no DataManager.
void Credit(Currency currency, int amount, const char* event) {
  if (DataManager* dm = Game().data())
    dm->ChangeCurrency(currency, amount, event, true, false);
  else
    Log::Error(std::string("Lỗi null  'DataManager' : ") + event + " was not credited");
}

void BlockInput(bool on) {
  if (SceneController* sc = Game().sceneController()) sc->BlockInput(on);
}

void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}

void Click() { Publish(SoundCue{SoundEffect::ClickButton}); }
void Sound(SoundEffect effect) { Publish(SoundCue{effect}); }

void RewardedAd(const char* scene, const char* button, std::function<void()> onFinish, std::function<void()> onFail) {
  Game().ads().ShowRewardedAd(scene, button, std::move(onFinish), std::move(onFail));
}

void OpenDailyMission() {
  if (PopupHost* h = Game().popups()) h->Show<PopupDailyMission>();
}
// Find may give nothing, and a popup that was found may be hidden, so Close runs only on one that
// is showing.
void CloseDailyMission() {
  if (PopupHost* h = Game().popups())
    if (PopupDailyMission* p = h->Find<PopupDailyMission>(); p && p->isShowing) p->Close();
}
void OpenClaimBrick(int missionId) {
  if (PopupHost* h = Game().popups()) h->Show<PopupClaimBrick>(missionId);
}

void AdsForOpen() {
  Game().ads().HideBanner();
  Game().ads().ShowMRECsAds();
}

void AdsForClose() {
  Game().ads().HideMRECsAds();
  Game().ads().ShowBanner();
}

namespace {
// With 8 icons waiting and rising, spawnTime 0.06 and flyTime 0.7, the counter waits 0.06 x 8 +
// 0.7 = 1.18 seconds and then rises over 0.48.
void Fly(FlyRewardSpawner* spawner, CurrencyCounter* counter, Transform* to, int icons, int waitIcons, int riseIcons,
         std::function<void()> done) {
  if (!spawner || !counter || !to) {
    // The amount is credited already; without a counter to fly to, go on at once.
    if (counter) counter->StartDecreaseGold();
    if (done) done();
    return;
  }
  spawner->StartFlyReward(icons, to->position());
  // `done` is handed to the counter and not to the spawner, so the caller continues on the
  // counter's timing.
  counter->StartIncreaseGold(spawner->spawnTime * float(waitIcons) + spawner->flyTime,
                             spawner->spawnTime * float(riseIcons), std::move(done));
}
}  // namespace

// Without a scene controller the counter and target are null, which sends Fly down its immediate
// path.
void FlyGold(FlyRewardSpawner* spawner, int icons, std::function<void()> done) {
  SceneController* sc = Game().sceneController();
  if (!spawner && sc) spawner = sc->rewardSpawner.get();
  Fly(spawner, sc ? sc->gold.get() : nullptr, sc ? sc->goldTransform.get() : nullptr, icons, icons, icons,
      std::move(done));
}

void FlyBricks(FlyRewardSpawner* spawner, int icons, int waitIcons, int riseIcons, std::function<void()> done) {
  SceneController* sc = Game().sceneController();
  if (!spawner && sc) spawner = sc->brickSpawner.get();
  Fly(spawner, sc ? sc->brick.get() : nullptr, sc ? sc->bricksTransform.get() : nullptr, icons, waitIcons, riseIcons,
      std::move(done));
}

}  // namespace cf::meta
