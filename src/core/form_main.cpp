/*
 * Runs the main menu: Show sets buttons, badges, tutorials and looping tweens from the save
 * record, then starts a coroutine that keeps the timed parts fresh. Brick changes reach the badges
 * through a listener held between OnEnable and OnDisable. Button handlers mostly open popups or
 * hand the call to the shop, arena or player. The extra coin offer and the win sequence run over
 * time, through callbacks and coroutines, so they look up or recheck their targets when they
 * resume.
 */
#include "core/form_main.h"

#include <cstdio>

#include "arena/arena.h"
#include "arena/army_shop.h"
#include "core/ad_service.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/game_manager.h"
#include "core/saturating.h"
#include "core/scene_controller.h"
#include "core/scene_kind.h"
#include "core/timer.h"
#include "meta/daily_mission_popups.h"
#include "meta/gift_popups.h"
#include "meta/lucky_spin.h"
#include "meta/meta_popups.h"
#include "meta/offline_earning_gate.h"
#include "challenge/popup_daily_challenge.h"
#include "meta/popup_end_level.h"
#include "meta/settings_popups.h"
#include "platform/device.h"
#include "platform/effects.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "presentation/currency_counter.h"
#include "presentation/feedback.h"
#include "presentation/fly_reward.h"
#include "presentation/sound_manager.h"
#include "presentation/util.h"
#include "runner/player.h"

namespace cf {
namespace {
// Gives a borrowed pointer, null without a manager or a record. Callers fetch it anew and do not
// store it, because the manager owns the record.
GameSave* Save() {
  DataManager* dm = DataManager::ins();
  return dm ? dm->gameSave.get() : nullptr;
}
void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}
bool IsActive(const Ref<GameObject>& go) { return go && go->activeSelf(); }

// The menu buttons and the feature each opens: a popup (by the template name
// its feature registers) or a scene.
struct FeatureButton {
  const char* object;
  const char* popup;  // nullptr: the button changes scene
  Scene scene;
};
// The object names must match those in the form's hierarchy, since HideAbsentFeatures finds the
// buttons by name. The scene value is read only where the popup is nullptr; in the other rows it
// is a filler.
constexpr FeatureButton kFeatureButtons[] = {
    {"btn_Settings", "PopupSetting", Scene::Main},
    {"btn_LuckySpin", "PopupLuckySpin", Scene::Main},
    {"btn_LevelRise", "PopupLevelRise", Scene::Main},
    {"btn_AllCharacter", "PopupAllCharacter", Scene::Main},
    {"obj_btnDailyChallenge", "PopupDailyChallenge", Scene::Main},
    {"obj_btnDailyMission", "PopupDailyMission", Scene::Main},
    {"obj_btnCollection", nullptr, Scene::Collection},
};

bool InBuild(const FeatureButton& b) {
  return b.popup ? Templates::Has(b.popup) : SceneManager::Find(SceneName(b.scene)) != nullptr;
}

// Searches depth first and returns the first match, testing a child before its own subtree. The
// starting transform itself is not tested.
GameObject* FindBelow(Transform* t, std::string_view name) {
  if (!t) return nullptr;
  for (Transform* ch : t->children()) {
    if (ch->gameObject()->name == name) return ch->gameObject();
    if (GameObject* g = FindBelow(ch, name)) return g;
  }
  return nullptr;
}
void Pulse(Transform* t, float scale, float seconds) {
  if (t) DOScale(t, scale, seconds).SetEase(Ease::Linear).SetLoops(-1, LoopType::BackAndForth);
}
}  // namespace

// Drops the fraction and shows only the minutes within the hour and the seconds: 125.9 gives
// "02:05", and zero or a negative remainder gives "00:00".
std::string FormMain::FormatCooldown(double remainingSeconds) {
  long long r = remainingSeconds > 0 ? (long long)remainingSeconds : 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", (r / 60) % 60, r % 60);
  return buf;
}

void FormMain::OnEnable() {
  // A non-zero id means the listener is registered, so enabling twice does not add a second one.
  // OnDisable puts the id back to 0, which lets the next enable register again.
  if (listener_) return;
  Ref<FormMain> self(this);
  // The callback holds a Ref and tests it before use, so a call that comes after the form is gone
  // does nothing. Only bricks matter here because the collection badge compares them with the
  // statues' needs.
  listener_ = DataManager::AddCurrencyListener([self](Currency c, int, bool) {
    if (c == Currency::Brick && self) self->CheckSignDailyMissionAndCollection();
  });
}

void FormMain::OnDisable() {
  if (listener_) DataManager::RemoveCurrencyListener(listener_);
  listener_ = 0;
}

void FormMain::Show() {
  SceneController* sc = SceneController::ins();
  GameManager* gm = GameManager::ins();
  GameSave* s = Save();
  if (!sc || !gm || !s) return;

  // A flag that announces a popup is used up only by that popup opening: a
  // popup this build cannot show leaves the flag for a start that can.
  if (OfflineEarningOffered(*s) && sc->popups.Show<PopupOfflineEarning>()) TakeOfflineEarningTurn(*s);
  if (s->isFirstTimeUnlockLevelChallenge && s->allLevelWin > 6 && sc->popups.Show<PopupDailyChallenge>())
    s->isFirstTimeUnlockLevelChallenge = false;
  SetActive(obj_btnDailyChallenge, s->allLevelWin > 1);
  isExtraCoinOpened = false;
  if (Transform* e = extraCoinTransform.get()) e->SetLocalScale({1, 1, 1});
  if (Text* t = txt_Level.get()) t->text = "Level " + std::to_string(s->allLevelWin);
  if (!Device::IsNetworkAvailable() && !GameManager::isEditor() && s->level > 1)
    sc->popups.Show<PopupNoInternet>();
  SetActive(obj_BuyTutorial, false);
  SetActive(obj_MergeTutorial, false);
  if (handRTBuyTutorial) handRTBuyTutorial->gameObject()->SetActive(false);
  SetActive(obj_BtnLevelRise, s->allLevelWin > 3);
  UpdateLevelRiseAnimation();
  // At this win count the ranged buy button is hidden, leaving the hand to pulse between its own
  // scale and 1.2 while the buy tutorial shows.
  if (s->allLevelWin == 1) {
    SetActive(obj_BuyTutorial, true);
    SetActive(obj_BuyRangeButton, false);
    if (RectTransform* hand = handRTBuyTutorial.get()) {
      hand->gameObject()->SetActive(true);
      Pulse(hand->transform(), 1.2f, 0.5f);
    }
  }
  if (!SoundManager::IsVoicePlaying()) Publish(MusicCue{BGMusic::Menu});
  for (auto& fw : fireworks)
    if (fw) fw->gameObject()->SetActive(false);
  // The hand is placed at x -100 before the tween starts, so it swings between -100 and 150. Its y
  // and z are kept.
  if (Transform* hand = handTransform.get()) {
    Vec3 p = hand->localPosition();
    hand->SetLocalPosition({-100, p.y, p.z});
    DOLocalMoveX(hand, 150, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::BackAndForth);
  }
  // An angle of -360 is the same orientation as 0, so Beyond360 is needed to make the tween a full
  // turn instead of no movement. The reset to 0 makes each loop join up with the last.
  if (Transform* spin = spinImageTransform.get()) {
    spin->SetLocalEulerAngles({0, 0, 0});
    DOLocalRotate(spin, {0, 0, -360}, 1.0f, RotateMode::Beyond360).SetEase(Ease::Linear).SetLoops(-1);
  }
  if (!gm->isRemoveBannerAds && s->allLevelWin > 1) Game().ads().ReloadBanner();
  CheckForExtraCoin();
  // Must come after the SetActive calls above, which go by progress alone and can switch on a
  // button whose feature is absent.
  HideAbsentFeatures();
  StartCoroutine(IEUpdate());
}

void FormMain::HideAbsentFeatures() {
  for (const FeatureButton& b : kFeatureButtons)
    if (!InBuild(b))
      if (GameObject* go = FindBelow(transform(), b.object)) go->SetActive(false);
}

void FormMain::Start() {
  SceneController* sc = SceneController::ins();
  GameSave* s = Save();
  if (!sc || !s) return;
  if (s->allLevelWin > 3 && s->starRate < 0) sc->popups.Show<PopupRateGame>();
  // Below two wins both buttons are hidden and nothing else is set up, so the brick counter is not
  // switched on here and the badges are not worked out.
  if (s->allLevelWin < 2) {
    SetActive(obj_btnCollection, false);
    SetActive(obj_btnDailyMission, false);
    return;
  }
  SetActive(obj_btnCollection, true);
  SetActive(obj_btnDailyMission, true);
  if (Brick* b = sc->brick.get()) b->gameObject()->SetActive(true);
  CheckSignDailyMissionAndCollection();
  // Repeated from Show because the collection and mission buttons have just been switched on again
  // without regard to whether their features are present.
  HideAbsentFeatures();
}

// Refreshes once at once and then after each wait. The wait uses real time, so the cooldown text
// keeps moving even when game time is slowed or stopped.
Coroutine FormMain::IEUpdate() {
  for (;;) {
    UpdateUI();
    co_await WaitRealtime(kRefreshSeconds);
  }
}

void FormMain::UpdateUI() {
  DataManager* dm = DataManager::instanceOrNull();
  GameSave* s = dm ? dm->gameSave.get() : nullptr;
  if (!s) return;
  // Both sides are local epoch seconds, so the difference is the time left. The spin opens only
  // once it drops below 0; at exactly 0 the cooldown still shows, as "00:00".
  double remaining = double(dm->spinResetTimestamp.ToLocalEpochSeconds()) - Clock::LocalEpochSeconds();
  bool spinable = remaining < 0;
  SetActive(obj_Spinable, spinable);
  SetActive(obj_Cooldown, !spinable);
  if (!spinable)
    if (Text* t = txt_Time.get()) t->text = FormatCooldown(remaining);
  // The tutorial object's active state serves as the latch: it is switched off in the same step,
  // so later refreshes skip this block and the fight button gets its pulse only once.
  if (s->newestMeleeId > 1 && IsActive(obj_MergeTutorial)) {
    SetActive(obj_MergeTutorial, false);
    SetActive(obj_FightButton, true);
    Pulse(obj_FightButton ? obj_FightButton->transform() : nullptr, 1.2f, 1.0f);
  }
}

void FormMain::ShowTutorial(Transform* from, Transform* to) {
  if (!from || !to) {
    Log::Error("Lỗi ShowTutorial: missing board cell");
    return;
  }
  ShowTutorial(from->position(), to->position());
}

// Places the anchor at the start cell and uses the horizontal distance on a 1080 by 1920 canvas
// for both the arrow's width and the hand's travel: from x 300 to x 520 gives 220. The vertical
// difference is not used, so the two cells should lie on one row. Arrow fill and hand share the
// same duration, ease and loop type, which keeps them in step.
void FormMain::ShowTutorial(Vec3 from, Vec3 to) {
  Vec2 p = PositionConverter::WorldToCanvasCameraExpand(from, 1080, 1920);
  Vec2 q = PositionConverter::WorldToCanvasCameraExpand(to, 1080, 1920);
  if (RectTransform* anchor = mergeTutorialRT.get()) anchor->anchoredPosition = p;
  float width = q.x - p.x;
  if (RectTransform* arrow = arrowRTMergeTutorial.get()) arrow->sizeDelta.x = width;
  if (Image* img = arrowImageMergeTutorial.get()) {
    img->fillAmount = 0;
    DOFillAmount(img, 1.0f, 2.0f).SetEase(Ease::OutQuart).SetLoops(-1, LoopType::Restart);
  }
  if (RectTransform* hand = handRTMergeTutorial.get())
    DOLocalMoveX(hand->transform(), width, 2.0f).SetEase(Ease::OutQuart).SetLoops(-1, LoopType::Restart);
}

void FormMain::CheckSignDailyMissionAndCollection() {
  GameSave* s = Save();
  GameManager* gm = GameManager::instanceOrNull();
  if (!s) return;
  bool missionDot = false;
  // Progress counts down, so a mission is complete at 0 or below, and the dot shows while at least
  // one complete mission has its reward unclaimed.
  for (const SaveMission& m : s->saveMission)
    if (m.progressMission <= 0 && !m.isGotReward) {
      missionDot = true;
      break;
    }
  SetActive(obj_signDailymission, missionDot);
  // Overrules the dot worked out above: once the completion reward is claimed, the button is
  // dimmed and shows no dot.
  if (s->isClaimMissionCompleteReward) {
    SetActive(obj_signDailymission, false);
    if (CanvasGroup* g = cg_btnDailyMission.get()) g->alpha = 0.5f;
  }
  // Must outlive the reference below, which binds to it when there is no GameManager. The empty
  // table then makes every lookup fail, so the collection dot stays off.
  const std::vector<int> none;
  const std::vector<int>& maxBlocks = gm ? gm->maxBlocks : none;
  // A record with more statues than the table knows must not read past it.
  auto needs = [&](std::size_t i, int& out) {
    if (i >= maxBlocks.size()) return false;
    out = maxBlocks[i];
    return true;
  };
  bool collectionDot = false;
  int need = 0;
  // With no statue saved yet, the first table entry decides. Otherwise any unfinished statue can
  // light the dot: with needs of 50 and 80 and the first one done, 60 bricks show nothing and 80
  // show the dot.
  if (s->SaveStatues.empty()) {
    collectionDot = needs(0, need) && s->bricks >= need;
  } else {
    for (std::size_t i = 0; i < s->SaveStatues.size(); ++i)
      if (!s->SaveStatues[i].isDone && needs(i, need) && s->bricks >= need) {
        collectionDot = true;
        break;
      }
  }
  SetActive(obj_signCollection, collectionDot);
}

// Reward i falls due at kLevelRiseStep times i + 1 wins, so if the step were 5 the second reward
// would be due at 10. The button pulses while a due reward is uncollected. A new tween is made
// only when none is active, so repeated calls do not stack pulses, and Rewind takes the button
// back to its starting scale.
void FormMain::UpdateLevelRiseAnimation() {
  GameSave* s = Save();
  if (!s) return;
  bool pending = false;
  for (std::size_t i = 0; i < s->levelRewardCollected.size(); ++i)
    if (s->allLevelWin >= kLevelRiseStep * int(i + 1) && !s->levelRewardCollected[i]) {
      pending = true;
      break;
    }
  SetActive(obj_DotBtnLevelRise, pending);
  if (pending && !levelRiseTweener.active()) {
    if (GameObject* btn = obj_BtnLevelRise.get())
      levelRiseTweener =
          DOScale(btn->transform(), 1.1f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::BackAndForth);
  } else if (!pending && levelRiseTweener.active()) {
    levelRiseTweener.Rewind();
  }
}

// The offer is worth one soldier of each type at current prices: 120 and 150 give 270. The sum is
// stored as well as shown, so Btn_ExtraCoin pays the figure on the button.
void FormMain::SetExtraCoinReward() {
  DataManager* dm = DataManager::instanceOrNull();
  if (!dm) return;
  rewardExtraCoin = dm->GetSoldierPrice(SoldierType::Melee) + dm->GetSoldierPrice(SoldierType::Range);
  if (Text* t = txt_extraGold.get()) t->text = Util::LargeNumberConvert(rewardExtraCoin, TextColor::white);
}

void FormMain::CheckForExtraCoin() {
  DataManager* dm = DataManager::ins();
  if (!dm) return;
  const GameSave& s = *dm->gameSave;
  Transform* offer = extraCoinTransform.get();
  // Applies only when neither soldier is affordable: with prices of 100 and 120, 99 gold brings
  // the offer up and 100 hides it.
  if (s.gold < dm->GetSoldierPrice(SoldierType::Melee) && s.gold < dm->GetSoldierPrice(SoldierType::Range) &&
      s.allLevelWin > 2) {
    // The first time after Show the offer appears at once; later calls bring it back through the
    // delayed coroutine. The pulse is started only here, as it loops without end.
    if (!isExtraCoinOpened) {
      SetExtraCoinReward();
      if (offer) {
        offer->gameObject()->SetActive(true);
        Pulse(offer, 1.2f, 1.0f);
      }
      isExtraCoinOpened = true;
    } else if (!isReshowing) {
      // Set before the coroutine starts, so calls made during the delay do not queue further
      // reshows.
      isReshowing = true;
      StartCoroutine(IEReshowExtraCoin());
    }
  } else if (offer) {
    offer->gameObject()->SetActive(false);
  }
}

Coroutine FormMain::IEReshowExtraCoin() {
  co_await Wait(kReshowSeconds);
  isReshowing = false;
  // Prices can change during the wait, so the reward is worked out again before the offer appears.
  SetExtraCoinReward();
  if (Transform* offer = extraCoinTransform.get()) offer->gameObject()->SetActive(true);
}

void FormMain::Btn_ExtraCoin() {
  Publish(SoundCue{SoundEffect::ClickButton});
  SceneController* sc = SceneController::ins();
  DataManager* dm = DataManager::ins();
  if (!sc || !dm) return;
  // Input stays blocked from the press until FinishExtraCoin or the failure callback lifts it. A
  // new exit from the success callback has to release it too while the scene still exists.
  sc->BlockInput(true);
  // Copied at the press, because a reshow during the advertisement can rewrite rewardExtraCoin.
  const int reward = rewardExtraCoin;
  Ref<FormMain> self(this);
  Ref<SceneController> scene(sc);
  // The whole grant is the advertisement's success, as for every rewarded
  // placement: an ad that is unavailable, closed early or fails to show pays
  // nothing and leaves the offer as it was.
  Game().ads().ShowRewardedAd(
      "Btn_ExtraCoin", "ExtraCoin",
      [self, scene, reward] {
        // The counter catches up when the icons land, so its text is not reloaded here.
        if (DataManager* d = DataManager::instanceOrNull())
          d->ChangeCurrency(Currency::Gold, reward, "ExtraCoin", true, false);
        // Progress is reported in thousands of gold, so 2500 gives 2.5. The float divisor keeps
        // the fraction.
        Publish(MissionProgress{1, reward / 1000.0f});
        SceneController* c = scene.get();
        // The gold is already paid by now, so leaving the scene during the advertisement costs the
        // player only the animation.
        if (!self || !c) return;
        FlyRewardSpawner* spawner = c->rewardSpawner.get();
        Gold* gold = c->gold.get();
        // Without all the pieces of the animation its end callback would not come, so the offer is
        // closed and input released directly.
        if (!spawner || !gold || !c->goldTransform) {
          self->FinishExtraCoin();
          return;
        }
        spawner->StartFlyReward(kExtraCoinIcons, c->goldTransform->position());
        // The time to spawn all icons; adding one flight gives the moment the last one lands. With
        // 10 icons at 0.1 s each and a 0.5 s flight, that is 1.0 s and 1.5 s.
        float spawn = spawner->spawnTime * kExtraCoinIcons;
        gold->StartIncreaseGold(spawn + spawner->flyTime, spawn, [self] {
          if (self) self->FinishExtraCoin();
        });
      },
      [scene] {
        // Nothing was paid: only the blocker held since the press goes.
        if (SceneController* c = scene.get()) c->BlockInput(false);
      });
}

void FormMain::FinishExtraCoin() {
  if (Transform* offer = extraCoinTransform.get()) offer->gameObject()->SetActive(false);
  if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(false);
  // The balance has changed, so the shop's buy buttons are refreshed, but only while the battle
  // panel is open.
  if (IsActive(obj_Battle))
    if (ArmyShop* shop = ArmyShop::ins()) shop->UpdatePriceBuyArmyObject();
}

void FormMain::EnterBattle() {
  SetActive(obj_Battle, true);
  GameSave* s = Save();
  // Assigned on each entry and not just set, so a block left from the first level is cleared on
  // later ones. Without a record control is not blocked.
  if (SceneController* sc = SceneController::ins()) sc->isBlockControl = s && s->allLevelWin == 1;
}

void FormMain::CollectKey() {
  GameSave* s = Save();
  if (!s) return;
  // The saturating add keeps a full counter from wrapping round. Two keys fill the first two slots
  // and leave the third empty; counts above 3 show all slots full.
  SatAdd(s->keyCollected, 1);
  for (int i = 0; i < 3; ++i) {
    SetActive(obj_Keys[std::size_t(i)], i < s->keyCollected);
    SetActive(obj_EmptyKeys[std::size_t(i)], i >= s->keyCollected);
  }
  if (Transform* panel = collectedKeysTransform.get()) {
    TweenHandle h = DOLocalMoveX(panel, 0, 1.5f);
    if (showKeysCurve) h.SetEase(showKeysCurve);
  }
}

void FormMain::Win() { StartCoroutine(IEWin()); }

Coroutine FormMain::IEWin() {
  SoundManager::PauseVoice();
  Publish(SoundCue{SoundEffect::Victory});
  // Runs on its own timer beside the waits below, so the menu music returns when the victory clip
  // ends, whether or not the popup is already open.
  Timer::Schedule(this, SoundManager::ClipLength(SoundEffect::Victory), [] { Publish(MusicCue{BGMusic::Menu}); });
  co_await Wait(time_1stFW);
  for (std::size_t i = 0; i < fireworks.size() && i < 2; ++i)
    if (ParticleEmitter* fw = fireworks[i].get()) {
      fw->gameObject()->SetActive(true);
      fw->Play();
    }
  PlayVictoryConfetti();
  co_await Wait(time_Popup);
  if (SceneController* sc = SceneController::ins()) sc->popups.Show<PopupEndLevel>(true);
}

// A missing player is only logged; the start buttons still go and the music still changes.
void FormMain::Btn_Start() {
  if (Player* p = Player::instanceOrNull())
    p->StartRun();
  else
    Log::Error("Lỗi Player.StartRun: no Player in this scene");
  SceneController* sc = SceneController::ins();
  if (sc && sc->brick) sc->brick->gameObject()->SetActive(false);
  SetActive(obj_btnStart, false);
  SetActive(obj_StartGame, false);
  GameSave* s = Save();
  int wins = s ? s->allLevelWin : 1;
  // The two run tracks alternate by win count: 3 wins play Run2 and 4 play Run1. Without a record
  // the count is taken as 1, which gives Run2.
  Publish(MusicCue{wins % 2 != 0 ? BGMusic::Run2 : BGMusic::Run1});
}

// The arena is started before the battle panel is hidden. If there is no arena, the error is
// logged and the music, panel and sound steps still run.
void FormMain::Btn_Fight() {
  Publish(SoundCue{SoundEffect::ClickButton});
  if (Arena* a = Arena::instanceOrNull())
    a->StartBattle();
  else
    Log::Error("Lỗi Arena.StartBattle: no arena in this scene");
  Publish(MusicCue{BGMusic::Battle});
  SetActive(obj_Battle, false);
  Publish(SoundCue{SoundEffect::Fight});
}

void FormMain::Btn_LevelRise() {
  Publish(SoundCue{SoundEffect::ClickButton});
  if (SceneController* sc = SceneController::ins()) sc->popups.Show<PopupLevelRise>();
}
void FormMain::Btn_LuckySpin() {
  Publish(SoundCue{SoundEffect::ClickButton});
  if (SceneController* sc = SceneController::ins()) sc->popups.Show<PopupLuckySpin>();
}
void FormMain::Btn_Settings() {
  Publish(SoundCue{SoundEffect::ClickButton});
  if (SceneController* sc = SceneController::ins()) sc->popups.Show<PopupSetting>();
}
void FormMain::Btn_AllCharacter() {
  Publish(SoundCue{SoundEffect::ClickButton});
  if (SceneController* sc = SceneController::ins()) sc->popups.Show<PopupAllCharacter>();
}
void FormMain::Btn_TxtLevel_Cheat() {
  GameManager* gm = GameManager::ins();
  if (gm && gm->isCheat)
    if (SceneController* sc = SceneController::ins()) sc->popups.Show<PopupCheat>();
}
// Goes through the game context's popup host and not the SceneController, so it also needs no
// scene controller to be present.
void FormMain::Btn_LevelChallenge() {
  if (PopupHost* h = Game().popups()) h->Show<PopupDailyChallenge>();
}
void FormMain::Btn_DailyMission() {
  if (SceneController* sc = SceneController::ins()) sc->popups.Show<PopupDailyMission>();
}
void FormMain::Btn_Collection() {
  if (GameManager* gm = GameManager::ins()) gm->ChangeScene(Scene::Collection);
}
void FormMain::Btn_BuyMelee() {
  if (ArmyShop* shop = ArmyShop::ins()) shop->Btn_BuyMelee();
}
void FormMain::Btn_BuyRanger() {
  if (ArmyShop* shop = ArmyShop::ins()) shop->Btn_BuyRanger();
}

}  // namespace cf
