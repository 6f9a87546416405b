/*
 * Runs the end of a level from result to payout to the next scene. Show works out the gold, counts
 * the win or loss and starts the bar; a button then pays, directly or after a rewarded ad, and
 * FlyRewardAndChangeScene flies the coins before the lucky box or the main scene follows. ReadBar
 * sets bonus from the indicator, and a claim multiplies it with goldEarned. Gold is credited
 * before the flight, so a missing spawner costs only the animation.
 */
#include "meta/popup_end_level.h"

#include <cmath>

#include "arena/arena.h"
#include "core/ad_service.h"
#include "core/constant.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/game_manager.h"
#include "core/game_save.h"
#include "core/saturating.h"
#include "core/scene_controller.h"
#include "core/timer.h"
#include "level/level_manager.h"
#include "meta/meta_popups.h"
#include "meta/mission_events.h"
#include "meta/settings_popups.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "presentation/currency_counter.h"
#include "presentation/fly_reward.h"
#include "presentation/sound_manager.h"
#include "presentation/util.h"

namespace cf {

GameSave* MetaSave() {
  DataManager* dm = DataManager::instanceOrNull();
  return dm && dm->gameSave ? dm->gameSave.get() : nullptr;
}

// A skip advances both counters as a win does and clears the retry and loss counts, which belong
// to the level left behind.
void SkipLevelCounters(GameSave& s) {
  SatAdd(s.level, 1);
  SatAdd(s.allLevelWin, 1);
  s.TrackRetryCurrentLevel = 0;
  s.amountLoseCurrentLevel = 0;
  if (DataManager* dm = DataManager::instanceOrNull()) dm->SaveData();
}

void FlyCoinsToGold(FlyRewardSpawner* spawner, std::function<void()> done) {
  SceneController* sc = SceneController::instanceOrNull();
  Gold* gold = sc ? sc->gold.get() : nullptr;
  if (!spawner || !gold || !sc->goldTransform) {
    // Nothing to show the payout on; the gold is credited, so go on at once.
    Log::Warning("Reward flight: no spawner or gold counter in this scene");
    if (done) done();
    return;
  }
  const int n = PopupEndLevel::kFlyCoins;
  spawner->StartFlyReward(n, sc->goldTransform->position());
  // With a spawnTime of 0.1 s and a flyTime of 0.5 s, eight coins give a spawn of 0.8 s and a
  // first argument of 1.3 s.
  float spawn = spawner->spawnTime * float(n);
  gold->StartIncreaseGold(spawn + spawner->flyTime, spawn, std::move(done));
}

void LoadMainScene() {
  if (GameManager* gm = GameManager::instanceOrNull())
    gm->ChangeScene(Scene::Main);
  else
    Log::Error("Lỗi null  'GameManager' : cannot load the next level");
}

namespace {
void PayGold(int amount, const char* event) {
  if (DataManager* dm = DataManager::instanceOrNull()) dm->ChangeCurrency(Currency::Gold, amount, event, true, false);
}
void SetText(const Ref<Text>& t, int amount) {
  if (Text* x = t.get()) x->text = Util::LargeNumberConvert(amount, TextColor::white);
}
void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}
}  // namespace

// Splits the bar into five equal zones around its centre, paying 2, 3, 5, 3, 2 from left to right
// while the lights count from 4 down to 0. On a width of 500, x = -200 gives 2 with light 4 and x
// = 20 gives 5 with light 2. The starting values cover the rightmost zone, any x outside the bar
// and a zero width.
float PopupEndLevel::BonusAt(float x, float w, int* light) {
  const float a = w / 5.0f;
  float b = 2;
  int l = 0;
  if (x >= -2.5f * a && x < -1.5f * a) {
    b = 2, l = 4;
  } else if (x >= -1.5f * a && x < -0.5f * a) {
    b = 3, l = 3;
  } else if (x >= -0.5f * a && x < 0.5f * a) {
    b = 5, l = 2;
  } else if (x >= 0.5f * a && x < 1.5f * a) {
    b = 3, l = 1;
  }
  if (light) *light = l;
  return b;
}

float PopupEndLevel::barWidth() const {
  RectTransform* bar = bonusBarRectTransform.get();
  return bar ? bar->sizeDelta.x : 0.0f;
}

void PopupEndLevel::Open(bool victory) {
  isVictory = victory;
  Show();
  Game().ads().HideBanner();
  Game().ads().ShowMRECsAds();
}

void PopupEndLevel::Show() {
  // Without this, a repeated call would count the same win or loss twice.
  if (isShowing) return;
  PopupBase::Show();
  Game().ads().ShowMRECsAds();
  SetActive(noThanksButtonObj, false);
  GameSave* s = MetaSave();
  if (!s) {
    Log::Error("Lỗi PopupEndLevel.Show: no save record; paying nothing");
    return;
  }
  if (!Device::IsNetworkAvailable() && !GameManager::isEditor() && s->allLevelWin >= 2)
    if (PopupHost* h = Game().popups()) h->Show<PopupNoInternet>();

  SetActive(victoryTitleObj, isVictory);
  SetActive(loseTitleObj, !isVictory);
  if (Image* bg = earnGoldBG.get()) bg->gameObject()->SetActive(isVictory);

  // Worked out before the win is counted below: allLevelWin 1 gives REWARD_BASE, 4 gives three
  // steps more. The 64-bit arithmetic keeps a large count from overflowing before Saturate32
  // narrows it.
  goldEarned = Saturate32(int64_t(Constant::REWARD_BASE) + (int64_t(s->allLevelWin) - 1) * Constant::REWARD_STEP);

  const float w = barWidth();
  if (Transform* ind = indicatorTransform.get()) {
    indicatorTween.Kill();
    Vec3 p = ind->localPosition();
    ind->SetLocalPosition({-w / 2, p.y, p.z});
    // The speed is in crossings per second: 0.8 makes one crossing last 1.25 s. A zero or negative
    // speed falls back to 1 s, which avoids a division by zero.
    float oneWay = indicatorSpeed > 0 ? 1.0f / indicatorSpeed : 1.0f;
    indicatorTween =
        DOLocalMoveX(ind, w / 2, oneWay).SetEase(Ease::Linear).SetLoops(-1, LoopType::BackAndForth).SetRealtime();
  }
  if (reader_) StopCoroutine(reader_);
  reader_ = StartCoroutine(IEUpdateMultiReward());

  if (isVictory) {
    SetText(goldEarnedTMP, goldEarned);
    Publish(MissionProgress{2, 1});
    SatAdd(s->level, 1);
    SatAdd(s->allLevelWin, 1);
    s->TrackRetryCurrentLevel = 0;
    s->amountLoseCurrentLevel = 0;
    if (DataManager* dm = DataManager::instanceOrNull()) dm->SaveData();
    SetActive(victory_btn, true);
    SetActive(lose_btn, false);
  } else {
    SoundManager::PauseVoice();
    Publish(SoundCue{SoundEffect::Lose});
    // As after a win: the menu track once the end sound has finished.
    Timer::Schedule(this, SoundManager::ClipLength(SoundEffect::Lose), [] { Publish(MusicCue{BGMusic::Menu}); });
    if (!Game().inChallenge()) {
      Arena* arena = Arena::instanceOrNull();
      damagePercent = 0;
      if (arena && arena->totalEnemyHPBase > 0) {
        damagePercent =
            float(arena->totalEnemyHPBase - arena->GetCurrentTotalEnemyHP()) / float(arena->totalEnemyHPBase);
        damagePercent = std::clamp(damagePercent, 0.0f, 1.0f);
      } else {
        // A battle without an enemy army to measure pays nothing rather than a guess.
        Log::Error("Lỗi PopupEndLevel: no arena with enemy health to measure the damage");
      }
      // Destroying 0.4 of the enemy health turns a reward of 500 into about 200; the bar's
      // multiplier then applies to that.
      goldEarned = CoinsFrom(double(damagePercent) * double(goldEarned));
      SetActive(victory_btn, false);
      SetActive(lose_btn, true);
    } else {
      SetActive(victory_btn, true);
      SetActive(lose_btn, false);
    }
    SetText(goldEarnedTMP, goldEarned);
    SatAdd(s->amountLoseCurrentLevel, 1);
  }
  // The reader was started before a loss scaled goldEarned, so the labels are read again with the
  // final sum.
  ReadBar();

  // allLevelWin already includes a win counted above, so the third win is the first to bring the
  // interstitial.
  if (s->allLevelWin >= 3) {
    if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(0.5f);
    Game().ads().ShowInterstitial("", {}, false);
  }
  Ref<GameObject> noThanks = noThanksButtonObj;
  Timer::ScheduleRealtime(this, kNoThanksDelay, [noThanks] { SetActive(noThanks, true); });
}

void PopupEndLevel::ReadBar() {
  Transform* ind = indicatorTransform.get();
  if (!ind) return;
  int light = 0;
  bonus = BonusAt(ind->localPosition().x, barWidth(), &light);
  TurnOnLight(light);
  int amount = CoinsFrom(double(bonus) * double(goldEarned));
  SetText(goldInClaimButton, amount);
  SetText(goldInLoseLevel, amount);
}

// Never finishes by itself: ClaimButton, FlyRewardAndChangeScene and Close stop it through
// reader_.
Coroutine PopupEndLevel::IEUpdateMultiReward() {
  for (;;) {
    ReadBar();
    co_await WaitRealtime(kReadStep);
  }
}

void PopupEndLevel::TurnOnLight(int index) {
  for (int i = 0; i < int(obj_Light.size()); ++i) SetActive(obj_Light[std::size_t(i)], i == index);
}

void PopupEndLevel::ClaimButton() {
  Publish(SoundCue{SoundEffect::ClickButton});
  indicatorTween.Pause();
  // Sampling stops and the bar is read once more with the indicator paused, so the bonus paid
  // after the ad matches the amount on the button.
  if (reader_) StopCoroutine(reader_);
  reader_ = {};
  ReadBar();
  Ref<PopupEndLevel> self(this);
  Game().ads().ShowRewardedAd(
      POPUP_ENDLEVEL, MULTI_GOLD,
      [self] {
        if (!self) return;
        int amount = CoinsFrom(double(self->bonus) * double(self->goldEarned));
        PayGold(amount, MULTIREWARD_ENDGAME);
        Publish(MissionEvents::GoldEarned(amount));
        self->FlyRewardAndChangeScene();
      },
      [self] {
        // No reward was earned, so the bar moves on and the player can press again at another
        // multiplier.
        if (!self) return;
        self->indicatorTween.Play();
        self->reader_ = self->StartCoroutine(self->IEUpdateMultiReward());
      });
}

void PopupEndLevel::NoThanksButton() {
  Publish(SoundCue{SoundEffect::ClickButton});
  Log::Info("Claim: " + std::to_string(goldEarned));
  indicatorTween.Pause();
  PayGold(goldEarned, CLAIM_ENDGAME);
  Publish(MissionEvents::GoldEarned(goldEarned));
  FlyRewardAndChangeScene();
}

void PopupEndLevel::Btn_SkipLevel() {
  Publish(SoundCue{SoundEffect::ClickButton});
  Ref<PopupEndLevel> self(this);
  Game().ads().ShowRewardedAd(POPUP_LOSE, BTN_SKIP_LEVEL,
                              [self] {
                                if (!self) return;
                                if (GameSave* s = MetaSave()) SkipLevelCounters(*s);
                                // The bar stops only once the ad has paid off, so the empty
                                // failure callback has nothing to resume.
                                self->indicatorTween.Pause();
                                PayGold(self->goldEarned, CLAIM_ENDGAME);
                                self->FlyRewardAndChangeScene();
                              },
                              {});
}

void PopupEndLevel::FlyRewardAndChangeScene() {
  if (reader_) StopCoroutine(reader_);
  reader_ = {};
  // Blocks further presses during the flight, when another claim would pay a second time. The
  // lucky-box path lifts the block again; the other path leaves for the main scene.
  if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(true);
  Ref<PopupEndLevel> self(this);
  FlyCoinsToGold(rewardSpawner.get(), [self] {
    GameSave* s = MetaSave();
    SceneController* sc = SceneController::instanceOrNull();
    if (s && s->keyCollected > 2 && sc) {
      // Close also restores the time scale, which the other branch does itself because it never
      // closes the popup.
      if (self) self->Close();
      sc->popups.Show<PopupLuckyBox>();
      sc->BlockInput(false);
    } else {
      LoadMainScene();
      Time::SetTimeScale(1.0f);
    }
  });
}

void PopupEndLevel::Close() {
  indicatorTween.Kill();
  if (reader_) StopCoroutine(reader_);
  reader_ = {};
  PopupBase::Close();
  Game().ads().ShowBanner();
  Time::SetTimeScale(1.0f);
}

void PopupLose::Show() {
  PopupBase::Show();
  Game().ads().ShowMRECsAds();
  Game().ads().HideBanner();
  GameSave* s = MetaSave();
  if (!s) return;
  SatAdd(s->amountLoseCurrentLevel, 1);
  // The loss just counted is included: from three wins on, losses 2, 4 and 6 on a level bring the
  // ad and odd ones do not. A win or a skip starts the count again at 0.
  if (s->allLevelWin >= 3 && s->amountLoseCurrentLevel % 2 == 0) {
    if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(0.5f);
    Game().ads().ShowInterstitial(PopupEndLevel::REVIVE, {}, false);
  }
}

void PopupLose::Btn_TryAgain() {
  LoadMainScene();
  Publish(SoundCue{SoundEffect::ClickButton});
}

void PopupLose::Btn_SkipLevel() {
  Publish(SoundCue{SoundEffect::ClickButton});
  Ref<PopupLose> self(this);
  Game().ads().ShowRewardedAd(PopupEndLevel::POPUP_LOSE, PopupEndLevel::BTN_SKIP_LEVEL,
                              [self] {
                                GameSave* s = MetaSave();
                                if (s) SkipLevelCounters(*s);
                                SceneController* sc = SceneController::instanceOrNull();
                                // No gold is paid here, so there is no flight to wait for. Two
                                // keys lead to the main scene, three to the lucky box; without a
                                // save or scene controller the main scene loads as well.
                                if (!s || s->keyCollected <= 2 || !sc) {
                                  LoadMainScene();
                                } else {
                                  if (self) self->Close();
                                  sc->popups.Show<PopupLuckyBox>();
                                  sc->BlockInput(false);
                                }
                              },
                              {});
}

}  // namespace cf
