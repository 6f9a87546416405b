/*
 * Drives the collection screen and the reward popup, two views over the same save, collection and
 * ad service. The screen's buttons and labels are recomputed from the statue on display and the
 * brick balance, while its handlers pass the real work to the collection, the camera rig or a
 * rewarded ad. Both payouts follow one path: input is blocked, the currency is credited, icons fly
 * to a counter, and AfterPayout releases input once the counter is done. An object captured by a
 * late callback is held through a Ref and tested first, because it may be gone by then.
 */
#include "collection/form_collection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "collection/collection.h"
#include "collection/statue.h"
#include "core/ad_service.h"
#include "core/constant.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/game_save.h"
#include "core/scene_controller.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "presentation/currency_counter.h"
#include "presentation/fly_reward.h"
#include "presentation/util.h"

namespace cf {
namespace {

void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}

void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* x = t.get()) x->text = s;
}

void Block(bool on) {
  if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(on);
}

Statue* Current() {
  Collection* c = Collection::instanceOrNull();
  return c ? c->currentstatue.get() : nullptr;
}

// `icons` fly from the spawner to the counter; the counter waits for a
// whole burst of eight and rises over its spawn time, whatever the count,
// so every payout of these screens reads the same.
void FlyToCounter(FlyRewardSpawner* spawner, CurrencyCounter* counter, Transform* dest, int icons,
                  std::function<void()> done) {
  // Without the pieces of the animation, `done` still runs, at once. Both callers block input
  // beforehand and release it in `done`, so skipping it would leave the screen locked.
  if (!spawner || !counter || !dest) {
    Log::Warning("Collection: no spawner or counter to show the payout on");
    if (done) done();
    return;
  }
  spawner->StartFlyReward(icons, dest->position());
  // With a spawnTime of 0.1 and a flyTime of 0.5 the counter gets 1.3 and 0.8, for five coins as
  // much as for eight.
  const float spawn = spawner->spawnTime * float(FormCollection::kFlyIcons);
  counter->StartIncreaseGold(spawn + spawner->flyTime, spawn, std::move(done));
}

// The shared end of both payouts. It lifts the block set before the icons flew, even when no
// collection exists any more.
void AfterPayout() {
  Block(false);
  if (Collection* c = Collection::instanceOrNull()) c->CheckNotDoneStatueAndMoveCam();
}

}  // namespace

// --- the screen ---------------------------------------------------------

void FormCollection::RefreshUICurrentStatue() {
  Statue* s = Current();
  GameSave* save = Game().save();
  if (!s) {
    SetActive(obj_btnBuild, false);
    SetActive(obj_btnGetMoreBricks, false);
    return;
  }
  // A statue of 30 pieces at 12 has 18 remaining: with 17 bricks the ad button shows, with 18 the
  // Build button does. A missing save counts as no bricks.
  const int remaining = s->maxProgress - s->progress;
  const int bricks = save ? save->bricks : 0;
  if (remaining <= 0) {
    SetActive(obj_btnBuild, false);
    SetActive(obj_btnGetMoreBricks, false);
  } else if (bricks < remaining) {
    SetActive(obj_btnGetMoreBricks, true);
    SetText(txt_btnGetMoreBricks, "+ " + std::to_string(kBricksPerAd));
    SetActive(obj_btnBuild, false);
  } else {
    SetActive(obj_btnBuild, true);
    SetActive(obj_btnGetMoreBricks, false);
  }
  // The screen always names the statue on display and how far it is.
  SetText(txt_statueName, s->statueName);
  // The divisor is at least 1, so a statue without pieces cannot divide by zero. The result is
  // rounded, not cut: 2 of 3 reads 67%.
  const int pct = int(std::lround(100.0 * double(s->progress) / double(std::max(1, s->maxProgress))));
  SetText(txt_progress, "Complete " + std::to_string(pct) + "%");
}

void FormCollection::RefreshUIButtonLeftRight() {
  Collection* c = Collection::instanceOrNull();
  CameraCollection* cc = c ? c->cameraCollection.get() : nullptr;
  if (!c || !cc || c->statues.empty()) {
    SetActive(obj_BtnLeft, false);
    SetActive(obj_BtnRight, false);
    return;
  }
  // The camera's index may lie outside the row, so the statue is looked up only after a range
  // check; without one the right arrow stays hidden.
  const int i = cc->currentIndexStatue, last = int(c->statues.size()) - 1;
  Statue* shown = i >= 0 && i <= last ? c->statues[std::size_t(i)].get() : nullptr;
  SetActive(obj_BtnLeft, i > 0);
  SetActive(obj_BtnRight, i < last && shown && shown->isDone);
}

// Unlike RefreshUICurrentStatue, this works on the statue passed in and ignores the brick balance:
// the button carries the pieces still to build, and shows only once idStatueUnlock has reached
// this statue's id.
void FormCollection::ShowInfoUICurrentStatue(const Statue* s) {
  if (!s) return;
  const int pct = int(std::lround(100.0 * double(s->progress) / double(std::max(1, s->maxProgress))));
  SetText(txt_progress, "Complete " + std::to_string(pct) + "%");
  GameSave* save = Game().save();
  const int remaining = s->maxProgress - s->progress;
  if (remaining > 0 && save && save->idStatueUnlock >= s->idStatue) {
    SetActive(obj_btnGetMoreBricks, true);
    SetText(txt_btnGetMoreBricks, std::to_string(remaining));
  } else {
    SetActive(obj_btnGetMoreBricks, false);
  }
}

void FormCollection::Btn_Left() {
  Publish(SoundCue{SoundEffect::ClickButton});
  Collection* c = Collection::instanceOrNull();
  // The target index is not checked here. The arrows are hidden at the ends of the row by
  // RefreshUIButtonLeftRight, which has to run after the index changes.
  if (CameraCollection* cc = c ? c->cameraCollection.get() : nullptr) cc->MoveToStatue(cc->currentIndexStatue - 1);
}

void FormCollection::Btn_Right() {
  Publish(SoundCue{SoundEffect::ClickButton});
  Collection* c = Collection::instanceOrNull();
  if (CameraCollection* cc = c ? c->cameraCollection.get() : nullptr) cc->MoveToStatue(cc->currentIndexStatue + 1);
}

void FormCollection::Btn_Build() {
  Publish(SoundCue{SoundEffect::ClickButton});
  if (Collection* c = Collection::instanceOrNull()) c->Build();
  // Hidden after the call, so both buttons end up hidden whatever Build did to them.
  SetActive(obj_btnBuild, false);
  SetActive(obj_btnGetMoreBricks, false);
}

void FormCollection::Btn_GetMoreBricks() {
  Publish(SoundCue{SoundEffect::ClickButton});
  // The ad may finish after the screen is gone. The bricks are then still credited and the payout
  // still runs; just the refresh is skipped.
  Ref<FormCollection> self(this);
  Game().ads().ShowRewardedAd("Collection", "get_more_bricks",
                              [self] {
                                Block(true);
                                // Credited before the refresh below, which compares the balance
                                // with the pieces left: with 12 to go and 5 bricks held, the ten
                                // new ones bring Build back.
                                if (DataManager* dm = DataManager::instanceOrNull())
                                  dm->ChangeCurrency(Currency::Brick, kBricksPerAd, "GetMoreBrick", true, false);
                                SceneController* sc = SceneController::instanceOrNull();
                                // Ten bricks are shown as eight icons, the size of a full burst.
                                const int icons = std::clamp(kBricksPerAd, 1, kFlyIcons);
                                if (self) self->RefreshUICurrentStatue();
                                FlyToCounter(sc ? sc->brickSpawner.get() : nullptr, sc ? sc->brick.get() : nullptr,
                                             sc ? sc->bricksTransform.get() : nullptr, icons, [] { AfterPayout(); });
                              },
                              {});
}

void FormCollection::Btn_Back() {
  Publish(SoundCue{SoundEffect::ClickButton});
  Game().ChangeScene(Scene::Main);
}

// --- the reward popup ---------------------------------------------------

int PopupRewardCollection::RewardMultiplier(int idStatue) {
  // Groups of 1, 2, 3, 4 … statues; the k-th group pays k times.
  int k = 1, last = 1;
  // `last` is the highest id of group k and runs 1, 3, 6, 10. For id 5 the loop goes from k=1,
  // last=1 to k=2, last=3 to k=3, last=6 and stops, giving 3. Any id of 1 or below gives 1.
  while (idStatue > last) {
    ++k;
    last += k;
  }
  return k;
}

int PopupRewardCollection::BaseReward(int boughtWithGold) {
  // Computed in 64 bits and then capped, so a large count saturates instead of wrapping. A
  // negative count is read as 0, which leaves the flat 200.
  const int64_t r = int64_t(Constant::PRICE_STEP) * std::max(0, boughtWithGold) + 200;
  return int(std::min<int64_t>(r, std::numeric_limits<int32_t>::max()));
}

void PopupRewardCollection::Show() {
  Game().ads().ShowMRECsAds();
  PopupBase::Show();
}

// ShowReward follows Show and rearms the popup, so the same instance can be opened again for the
// next statue.
void PopupRewardCollection::Open(const Statue* currentStatue) {
  Show();
  ShowReward(currentStatue);
}

void PopupRewardCollection::ShowReward(const Statue* s) {
  // The one place that clears the flag, which is why each reward shown can be paid out once.
  paying_ = false;
  GameSave* save = Game().save();
  // Added in 64 bits, since two large counters could overflow an int, then clamped back into the
  // range BaseReward takes.
  const int64_t bought = save ? int64_t(save->countBuyMeleeGold) + int64_t(save->countBuyRangerGold) : 0;
  reward = BaseReward(int(std::clamp<int64_t>(bought, 0, std::numeric_limits<int32_t>::max())));
  const int id = s ? s->idStatue : 1;
  // A third of the largest balance, so the tripled payout still fits.
  const int64_t cap = std::numeric_limits<int32_t>::max() / 3;
  // With nothing bought the base is 200, so statue 5 pays 600, or 1800 after the ad. The cap is
  // 715827882, and three times that is 2147483646, just inside an int.
  realReward = int(std::min<int64_t>(int64_t(reward) * RewardMultiplier(id), cap));
  SetText(txt_GoldEarned, Util::LargeNumberConvert(realReward, TextColor::white));
  SetText(txt_Goldx3, Util::LargeNumberConvert(3 * realReward, TextColor::white));
}

// Both buttons end here. The flag is set before anything else happens, so a second call during the
// animation does nothing.
void PopupRewardCollection::Pay(int amount, int icons) {
  if (paying_) return;
  paying_ = true;
  Block(true);
  // The gold is credited before the coins fly; the animation only shows it, and losing the popup
  // midway costs the player nothing.
  if (DataManager* dm = DataManager::instanceOrNull())
    dm->ChangeCurrency(Currency::Gold, amount, "reward_Collection", true, false);
  SceneController* sc = SceneController::instanceOrNull();
  // The popup's own spawner is preferred, with the scene controller's as the fallback. If neither
  // exists, FlyToCounter finishes at once.
  FlyRewardSpawner* spawner = rewardSpawner ? rewardSpawner.get() : sc ? sc->rewardSpawner.get() : nullptr;
  Ref<PopupRewardCollection> self(this);
  FlyToCounter(spawner, sc ? sc->gold.get() : nullptr, sc ? sc->goldTransform.get() : nullptr, icons, [self] {
    // Runs outside the check on `self`, so input is released even if the popup has been destroyed.
    AfterPayout();
    if (self) self->Close();
  });
}

void PopupRewardCollection::Btn_ClaimX3() {
  Publish(SoundCue{SoundEffect::ClickButton});
  // Stops an ad from opening during a payout. The flag is not set here but in Pay, so an ad that
  // gives no reward leaves both buttons working.
  if (paying_) return;
  Ref<PopupRewardCollection> self(this);
  Game().ads().ShowRewardedAd("collection", "claim_x3_gold",
                              [self] {
                                if (self) self->Pay(3 * self->realReward, kFlyCoinsAd);
                              },
                              {});
}

void PopupRewardCollection::Btn_NoThanks() {
  Publish(SoundCue{SoundEffect::ClickButton});
  Pay(realReward, kFlyCoins);
}

// Undoes Show: the MREC ad it put up is taken down and the banner is shown again.
void PopupRewardCollection::Close() {
  Game().ads().ShowBanner();
  Game().ads().HideMRECsAds();
  PopupBase::Close();
}

}  // namespace cf
