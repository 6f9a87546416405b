/*
 * Gives the challenge battle its timed boosters, snow, falling stones and gift chests, and builds
 * the objects that carry them. A press on a booster button spends one from stock or asks for a
 * rewarded ad, whose grant changes the shared save and the manager's state. An opened chest sends
 * icons to GiftBoxManager, which turns each into a timed offer; flags in the save keep chests from
 * offering the same kind again meanwhile. Callbacks that run later hold a Ref and test it, since
 * its object may be gone by then. Stones and chests are pooled, so their Setup must undo the last
 * use.
 */
#include "challenge/challenge_boosters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "challenge/booster_manager.h"
#include "challenge/challenge_ads.h"
#include "challenge/challenge_pools.h"
#include "challenge/challenge_save.h"
#include "challenge/challenge_scene.h"
#include "challenge/enemy.h"
#include "challenge/gift_box_manager.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/snow_booster_manager.h"
#include "challenge/soldier_challenge.h"
#include "challenge/space_stone_manager.h"
#include "challenge/spot.h"
#include "core/data_manager.h"
#include "core/timer.h"
#include "platform/camera.h"
#include "platform/effects.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render_scene.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/ui_canvas.h"
#include "platform/ui_text.h"
#include "presentation/sound_manager.h"
#include "presentation/typed_pools.h"

namespace cf {

// ---- double gold and faster attacks ---------------------------------------------

void BoosterManager::btn_x2Coin() {
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  Ref<BoosterManager> self(this);
  ChallengeRewardedAd("challenge", "x2_coin", [self] {
    if (self) self->Done_x2Coin();
  });
}

void BoosterManager::btn_x2AtkSpeed() {
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  Ref<BoosterManager> self(this);
  ChallengeRewardedAd("challenge", "x2_atk", [self] {
    if (self) self->Done_x2Atk();
  });
}

void BoosterManager::Done_x2Coin() {
  // Each grant adds five minutes to the total and starts again from it: a second one bought with
  // 100 s of the first left runs for 600 s, not 400.
  timeAmount_gold += 300;
  // The old countdown has to stop first, or its end would set the factor back to 1 in the middle
  // of the new one.
  if (goldCountdown) StopCoroutine(goldCountdown);
  goldCountdown = StartCoroutine(IECountdown(true));
}

void BoosterManager::Done_x2Atk() {
  timeAmount_atk += 90;
  if (atkCountdown) StopCoroutine(atkCountdown);
  atkCountdown = StartCoroutine(IECountdown(false));
}

// Makes the soldiers on the front line set their attack speed again. It has to follow a change of
// multiBuff_atk, as it does at both ends of the countdown; empty spots are passed over.
void BoosterManager::UpdateSpeedSoldier() {
  if (IngameManager_challenge* m = IngameManager_challenge::ins())
    for (auto& sp : m->frontline)
      if (Spot* s = sp.get())
        if (Soldier_challenge* so = s->soldier.get()) so->SetAtkSpeed();
}

Coroutine BoosterManager::IECountdown(bool gold) {
  // A countdown runs the whole amount bought in this battle, however much of an earlier one had passed.
  const int amount = gold ? timeAmount_gold : timeAmount_atk;
  if (gold) {
    multiBuff_gold = 2;
  } else {
    multiBuff_atk = 1.3f;
    UpdateSpeedSoldier();
  }
  Text* txt = gold ? txt_timeCoin.get() : txt_timeAtk.get();
  // Counted against an end time: a chain of one-second waits would run
  // late by a frame each, seconds over a five-minute booster.
  const double end = Time::time() + double(amount);
  for (;;) {
    const double left = end - Time::time();
    // Rounds up, so the label shows the second still running: 89.4 s left reads 01:30. The tiny
    // subtraction keeps a rounding error just above a whole second from showing one too many.
    const int s = int(std::ceil(left - 1e-6));
    if (s <= 0) break;
    if (txt) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
      txt->text = buf;
    }
    // Sleeps just to the next whole second: with 89.4 s left it waits 0.4 s, then a full second
    // each time. A late frame shortens the next wait instead of adding up.
    co_await Wait(float(left - double(s - 1)));
  }
  if (txt) txt->text.clear();
  if (gold) {
    multiBuff_gold = 1;
  } else {
    multiBuff_atk = 1;
    UpdateSpeedSoldier();
  }
}

// ---- snow -------------------------------------------------------------------------

namespace {
// Touches only the enemies standing in the lanes at this moment; one that joins later is not
// reached by this call.
void SetEnemyAnimSpeeds(float s) {
  if (IngameManager_challenge* m = IngameManager_challenge::ins())
    for (auto& lane : m->matrixEnemy)
      for (auto& e : lane)
        if (Enemy* en = e.get()) en->SetAnimSpeed(s);
}
}  // namespace

void SnowBoosterManager::ActiveSnow() {
  slowDown_multi = 0.5f;
  isActive = true;
  // Snow halves the animation speed on top of the game speed: at speedGame 2 the enemies animate
  // at 1 while it lasts and at 2 afterwards.
  SetEnemyAnimSpeeds(0.5f * ChallengeSave().speedGame);
  if (ParticleEmitter* fx = fx_snow.get()) {
    fx->gameObject()->SetActive(true);
    fx->Play();
  }
  Ref<SnowBoosterManager> self(this);
  Timer::Schedule(this, timeSlowDown, [self] {
    if (!self) return;
    self->isActive = false;
    self->slowDown_multi = 1;
    // speedGame is read afresh here, as it may have changed while the snow lasted.
    SetEnemyAnimSpeeds(ChallengeSave().speedGame);
    if (ParticleEmitter* fx = self->fx_snow.get()) fx->Stop();
  });
}

// ---- space stones -------------------------------------------------------------

void SpaceStoneManager::Attack(int amount, bool targetEnemy) {
  IngameManager_challenge* m = IngameManager_challenge::ins();
  // Clears the mark left by the last volley, so that a boss can lose its share once more in this
  // one.
  if (m)
    for (auto& lane : m->matrixEnemy)
      for (auto& e : lane)
        if (Enemy* en = e.get()) en->bossHitSpaceStone = false;
  // The direction is taken once for the whole volley, so its stones fall in parallel along the
  // light. Without a light they come down on a fixed slant.
  const Vec3 d = mainLight ? mainLight->forward() : Vec3{0, -1, 0.3f}.Normalized();
  Ref<SpaceStoneManager> self(this);
  // Stones start 0.1 s apart, so 20 of them leave over 1.9 s. Each picks its target when it
  // starts, not when Attack is called, and so sees the lanes as they are by then.
  for (int i = 0; i < amount; ++i)
    Timer::Schedule(this, 0.1f * float(i), [self, targetEnemy, d] {
      if (!self) return;
      // A random spot on the field, kept as the fallback when targetEnemy is set but no enemy is
      // found.
      Vec3 target{Random::Range(-6.9f, 6.9f), 0, Random::Range(-10.0f, 25.0f)};
      if (targetEnemy)
        if (IngameManager_challenge* mm = IngameManager_challenge::ins()) {
          // Looks for the enemy with the lowest z among the first two of each lane. Starting from
          // 100 means an enemy at z 100 or beyond is never chosen.
          Enemy* best = nullptr;
          float bestZ = 100;
          for (auto& lane : mm->matrixEnemy)
            for (std::size_t k = 0; k < lane.size() && k < 2; ++k)
              if (Enemy* e = lane[k].get(); e && e->transform()->position().z < bestZ)
                bestZ = e->transform()->position().z, best = e;
          // The stone is aimed 2 further along z than where the enemy stands now.
          if (best) target = best->transform()->position() + Vec3{0, 0, 2};
        }
      SpaceStone_ObjectPooling* pool = SpaceStone_ObjectPooling::ins();
      GameObject* go = pool ? pool->SpawnFromPool(0) : nullptr;
      if (SpaceStone* s = go ? go->GetComponent<SpaceStone>() : nullptr) {
        s->spaceStoneManager = self.get();
        s->Setup(target, d);
      }
    });
  // The last stone needs 0.9 s to land and the shake lasts 0.3 s, hence the 1.2 s: a volley of 20
  // puts the camera back at rest after 3.1 s. The max keeps an amount of 0 from shortening that.
  Timer::Schedule(this, 0.1f * float(std::max(0, amount - 1)) + 1.2f, [self] {
    if (self && self->cameraTrans) self->cameraTrans->SetPosition(kCameraRest);
  });
}

// directToLight is the way the light travels, so subtracting it starts the stone 50 units back
// towards the light. The stone grows for 0.8 s while the fall runs from 0.4 s to 0.9 s, so it is
// full size just before it lands, which matters because Impact scales its reach by that size.
void SpaceStone::Setup(Vec3 target, Vec3 directToLight) {
  targetMoveTo = target;
  Transform* t = transform();
  t->SetLocalScale({0.01f, 0.01f, 0.01f});
  t->SetPosition(target - directToLight.Normalized() * 50.0f);
  DOScale(t, 1.0f, 0.8f);
  falling_ = true;
  Ref<SpaceStone> self(this);
  DOMove(t, target, 0.5f).SetDelay(0.4f).SetEase(Ease::Linear).OnComplete([self] {
    if (self) self->Impact();
  });
}

// Only objects tagged Finish that carry an Enemy take the hit; other colliders, and null, are
// ignored.
void SpaceStone::HitEnemyOf(Collider* c) {
  if (!c || !c->gameObject()->CompareTag("Finish")) return;
  // A boss loses its share once per volley however many stones touch it (the enemy keeps that count).
  if (Enemy* e = c->gameObject()->GetComponent<Enemy>()) e->GetHit(1000000, true, true);
}

// Catches enemies the stone brushes on its way down. Once Impact has cleared falling_, touching
// the stone does nothing.
void SpaceStone::OnTriggerEnter(Collider* other) {
  if (falling_) HitEnemyOf(other);
}

void SpaceStone::Impact() {
  falling_ = false;
  const Transform* t = transform();
  // The reach follows the stone's current size: at full scale it is kRadius, at half scale half of
  // that.
  const float r = kRadius * t->lossyScale().x;
  // A fixed buffer avoids allocating on each landing. It also caps the sweep at 32 colliders; any
  // beyond that are not hit by it.
  std::array<Collider*, 32> touched{};
  // Searches the enemy layer alone and counts trigger volumes too. An enemy already met on the way
  // down can be found here again.
  const int n = Physics::OverlapSphereNonAlloc(t->position(), r, touched, 1u << challenge_layout::kEnemyLayer,
                                               QueryTriggers::Collide);
  for (int i = 0; i < n; ++i) HitEnemyOf(touched[std::size_t(i)]);
  Ref<SpaceStone> self(this);
  Timer::Schedule(this, 0.0f, [self] {
    if (!self) return;
    if (SpaceStoneManager* mgr = self->spaceStoneManager.get())
      if (Transform* cam = mgr->cameraTrans.get()) DOShakePosition(cam, 0.3f, 0.3f, 30, 90, true);
    if (VFX_ObjectPooling* fx = VFX_ObjectPooling::ins())
      if (GameObject* go = fx->SpawnFromPool(6)) go->transform()->SetPosition(self->targetMoveTo);
    if (SpaceStone_ObjectPooling* p = SpaceStone_ObjectPooling::ins()) p->EnQueueObj(0, self->gameObject());
  });
}

// ---- gift chests ----------------------------------------------------------------

void GiftBox::Setup() {
  transform()->SetEulerAngles({0, float(Random::Range(0, 360)), 0});
  received = false;
  if (GameObject* b = obj_box.get()) b->SetActive(true);
  if (GameObject* f = obj_fx.get()) f->SetActive(false);
  transform()->SetLocalScale({0, 0, 0});
  DOScale(transform(), 1.0f, 0.5f);
  // The hop ends up to 4 units to the left of where the chest stands now, so the caller has to
  // place it before calling Setup.
  DOJump(transform(), transform()->position() + Vec3{Random::Range(-4.0f, 0.0f), 0, 0}, 4, 1, 0.5f);
  Ref<GiftBox> self(this);
  Timer::Schedule(this, 2.0f, [self] {
    if (self) self->OpenGift();
  });
}

void GiftBox::OpenGift() {
  // Gifts are handed out once per Setup: whichever call comes first wins, and the timer's own call
  // then does nothing.
  if (received) return;
  received = true;
  if (GameObject* b = obj_box.get()) b->SetActive(false);
  if (GameObject* f = obj_fx.get()) {
    f->SetActive(true);
    if (auto* p = f->GetComponentInChildren<ParticleEmitter>()) p->Play();
  }
  SoundManager::PlayEffect(SoundEffect::KeyAndChest);
  Ref<GiftBox> self(this);
  Timer::Schedule(this, 0.6f, [self] {
    if (!self) return;
    IngameManager_challenge* m = IngameManager_challenge::ins();
    if (m && !m->level.giftConfig.empty()) {
      // Chests step through the level's gift lists in turn. With three lists, index 2 uses the
      // last one and wraps to 0; an index of 7 is first clamped to 2, so it cannot read past the
      // end.
      const int g = std::clamp(m->giftIndex, 0, int(m->level.giftConfig.size()) - 1);
      const auto& kinds = m->level.giftConfig[std::size_t(g)].typeGift;
      if (GiftBoxManager* gm = GiftBoxManager::ins())
        for (std::size_t i = 0; i < kinds.size() && i < 5; ++i)
          gm->GiftMove(self->transform()->position(), int(i), kinds[i]);
      m->giftIndex = g + 1 >= int(m->level.giftConfig.size()) ? 0 : g + 1;
    }
    // The opened chest stays a second longer for its effect. Left to open by itself, it goes back
    // to the pool 3.6 s after Setup: 2 s closed, 0.6 s opening, 1 s more.
    Timer::Schedule(self.get(), 1.0f, [self] {
      if (self)
        if (GiftBox_ObjectPooling* p = GiftBox_ObjectPooling::ins()) p->EnQueueObj(0, self->gameObject());
    });
  });
}

void GiftBoxManager::Start() {
  for (const Ref<GameObject>* b : {&obj_chest, &obj_btnSnow, &obj_btnSpaceStone})
    if (GameObject* g = b->get()) g->SetActive(false);
  GameSave& s = ChallengeSave();
  // The flags live in the save but the countdowns that clear them do not outlast the scene. A flag
  // left set would block that kind of offer for the whole battle.
  s.snow_offering = s.spaceStone_offering = s.offeringMoney = false;
  // Has to come after the hiding above, because it shows the buttons of boosters still in stock.
  UpdateBoosterAmount();
}

void GiftBoxManager::ResetSlots() {
  for (auto& g : obj_giftMove) g.reset();
  chooseGift.fill(0);
}

void GiftBoxManager::UpdateBoosterAmount() {
  const GameSave& s = ChallengeSave();
  // With nothing in stock this switches to the ad mark but leaves the button as it is, since a
  // running offer may be showing it. Whoever uses the last booster or ends the offer hides the
  // button.
  auto face = [](int amount, const Ref<GameObject>& btn, const Ref<GameObject>& ads, const Ref<Text>& txt) {
    if (amount <= 0) {
      if (GameObject* a = ads.get()) a->SetActive(true);
      if (Text* t = txt.get()) t->text.clear();
    } else {
      if (Text* t = txt.get()) t->text = "x" + std::to_string(amount);
      if (GameObject* b = btn.get()) b->SetActive(true);
      if (GameObject* a = ads.get()) a->SetActive(false);
    }
  };
  face(s.snowBoosterAmount, obj_btnSnow, obj_adsSnow, txt_snowAmount);
  face(s.spaceStoneAmount, obj_btnSpaceStone, obj_adsSpaceStone, txt_spaceStoneAmout);
}

void GiftBoxManager::GiftMove(Vec3 posWorld, int index, TypeGift t) {
  const GameSave& s = ChallengeSave();
  // Gold is refused only while its offer runs. Snow and stones are refused while in stock too,
  // because their button is then already on screen.
  if (t == TypeGift::gold && s.offeringMoney) return;
  if (t == TypeGift::snow && (s.snow_offering || s.snowBoosterAmount > 0)) return;
  if (t == TypeGift::spaceStone && (s.spaceStone_offering || s.spaceStoneAmount > 0)) return;
  const Ref<GameObject>& icon = t == TypeGift::gold   ? obj_chestMini
                                : t == TypeGift::snow ? icon_snowMini
                                                      : icon_spaceStoneMini;
  if (index >= 0 && index < 5) obj_giftMove[std::size_t(index)] = icon.get();
  GameObject* button = (t == TypeGift::gold ? obj_chest : t == TypeGift::snow ? obj_btnSnow : obj_btnSpaceStone).get();
  if (GameObject* i = icon.get()) {
    i->SetActive(true);
    auto* rt = i->GetComponent<RectTransform>();
    Camera* cam = Camera::main();
    if (rt && cam) {
      // From the chest on screen to its button, in one arc.
      const Vec2 half = CanvasSpace::Current().size * 0.5f;
      const Vec2 from = CanvasSpace::WorldToCanvasCentred(*cam, posWorld);
      // Both ends are measured from the canvas centre, which is why half the canvas size comes off
      // the button's position. Without a button the icon rises and falls on the spot.
      Vec2 to = from;
      if (button)
        if (auto* brt = button->GetComponent<RectTransform>()) to = brt->WorldCenter() - half;
      rt->anchoredPosition = from;
      Ref<RectTransform> r(rt);
      DOFloat(
          0.0f, 1.0f, 0.8f,
          [r, from, to](float k) {
            if (!r) return;
            const Vec2 p = from + (to - from) * k;
            // The term 4k(1-k) is 0 at both ends and 1 halfway, so the path bulges 200 units above
            // the straight line at k 0.5 and 150 at k 0.25.
            r->anchoredPosition = {p.x, p.y + 200.0f * 4 * k * (1 - k)};
          },
          i)
          .SetEase(Ease::InCubic)
          .SetRealtime();
    }
  }
  Ref<GiftBoxManager> self(this);
  // Runs in real time like the flight above and for the same 0.8 s, so the offer opens as the icon
  // arrives whatever the game speed.
  Timer::ScheduleRealtime(this, 0.8f, [self, t, icon] {
    if (!self) return;
    if (GameObject* i = icon.get()) i->SetActive(false);
    self->OpenOffer(t);
  });
}

void GiftBoxManager::OpenOffer(TypeGift t) {
  GameSave& s = ChallengeSave();
  CoroutineHandle& h = t == TypeGift::gold ? chestCountdown : t == TypeGift::snow ? snowCountdown : spaceStoneCountdown;
  // An earlier countdown of the same kind would otherwise run out first and close the new offer
  // early.
  if (h) StopCoroutine(h);
  if (t == TypeGift::gold) {
    if (GameObject* b = obj_chest.get()) b->SetActive(true);
    const int unit = ModeGameManager::ins() ? ModeGameManager::ins()->goldSpawnOneSoldier : 100;
    // btn_chest works out the same product when it pays, so the two must change together. At a
    // price of 100 the chest shows 400.
    if (Text* tx = txt_coinChestAmount.get()) tx->text = std::to_string(4 * unit);
  } else if (t == TypeGift::snow) {
    if (GameObject* b = obj_btnSnow.get()) b->SetActive(true);
    s.snow_offering = true;
  } else {
    if (GameObject* b = obj_btnSpaceStone.get()) b->SetActive(true);
    s.spaceStone_offering = true;
  }
  h = StartCoroutine(IEOffer(t));
}

Coroutine GiftBoxManager::IEOffer(TypeGift t) {
  GameSave& s = ChallengeSave();
  if (t == TypeGift::gold) s.offeringMoney = true;
  Ref<Image> fill = t == TypeGift::gold   ? img_cooldownChest
                    : t == TypeGift::snow ? img_cooldownSnow
                                          : img_cooldownSpaceStone;
  TweenHandle& th = t == TypeGift::gold ? chestFill : t == TypeGift::snow ? snowFill : spaceStoneFill;
  // A fill tween left from an earlier offer would write to the same image and fight the new one.
  th.Kill();
  if (Image* img = fill.get()) {
    img->fillAmount = 1;
    th = DOFloat(
             1.0f, 0.0f, kOfferSeconds,
             [fill](float v) {
               if (fill) fill->fillAmount = v;
             },
             img->gameObject())
             .SetEase(Ease::InQuad);
  }
  co_await Wait(kOfferSeconds);
  // The save is fetched again after the wait instead of using the reference taken before it.
  GameSave& s2 = ChallengeSave();
  if (t == TypeGift::gold) {
    if (GameObject* b = obj_chest.get()) b->SetActive(false);
    s2.offeringMoney = false;
  } else if (t == TypeGift::snow) {
    // A booster in stock keeps its button when the offer ends; gold has no stock, so its chest is
    // hidden without a check.
    if (s2.snowBoosterAmount <= 0)
      if (GameObject* b = obj_btnSnow.get()) b->SetActive(false);
    s2.snow_offering = false;
  } else {
    if (s2.spaceStoneAmount <= 0)
      if (GameObject* b = obj_btnSpaceStone.get()) b->SetActive(false);
    s2.spaceStone_offering = false;
  }
}

void GiftBoxManager::btn_chest() {
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  Ref<GiftBoxManager> self(this);
  // The grant pays even if the offer ran out while the ad was playing. It leaves offeringMoney
  // alone, so no new gold offer comes until the countdown ends.
  ChallengeRewardedAd("challenge", "get_offer_chest_money", [self] {
    if (!self) return;
    if (GameObject* b = self->obj_chest.get()) b->SetActive(false);
    const int unit = ModeGameManager::ins() ? ModeGameManager::ins()->goldSpawnOneSoldier : 100;
    // The payout is added to goldPaid as well as to the player's gold, and both use the price at
    // the time of the grant.
    if (ModeGameManager* m = ModeGameManager::ins()) m->goldPaid += 4 * unit;
    if (DataManager* dm = DataManager::instanceOrNull()) dm->ChangeCurrency(Currency::Gold, 4 * unit, "", false, false);
  });
}

namespace {
// One press does one of two things: with stock it spends a booster and sets it off, without it
// asks for an ad that adds one to the stock. The ad's grant does not set the booster off; that
// takes another press.
void UseOrBuy(GiftBoxManager& gm, bool snow) {
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  GameSave& s = ChallengeSave();
  int& amount = snow ? s.snowBoosterAmount : s.spaceStoneAmount;
  if (amount > 0) {
    amount -= 1;
    if (snow) {
      if (SnowBoosterManager* m = SnowBoosterManager::ins()) m->ActiveSnow();
    } else if (SpaceStoneManager* m = SpaceStoneManager::ins()) {
      m->Attack(20, false);
    }
    if (amount <= 0)
      if (GameObject* b = (snow ? gm.obj_btnSnow : gm.obj_btnSpaceStone).get()) b->SetActive(false);
    // Written at once, so a booster already spent does not come back after a restart.
    SaveChallengeRecord();
    gm.UpdateBoosterAmount();
    return;
  }
  Ref<GiftBoxManager> self(&gm);
  ChallengeRewardedAd("challenge", snow ? "get_snow" : "get_spacestone", [self, snow] {
    if (!self) return;
    GameSave& sv = ChallengeSave();
    (snow ? sv.snowBoosterAmount : sv.spaceStoneAmount) += 1;
    // The booster now belongs to the player, so the offer ends here. The stopped coroutine no
    // longer reaches its own clean-up, which is why the fill and the flag are reset by hand.
    CoroutineHandle& h = snow ? self->snowCountdown : self->spaceStoneCountdown;
    if (h) self->StopCoroutine(h);
    h = {};
    (snow ? self->snowFill : self->spaceStoneFill).Kill();
    if (Image* img = (snow ? self->img_cooldownSnow : self->img_cooldownSpaceStone).get()) img->fillAmount = 0;
    (snow ? sv.snow_offering : sv.spaceStone_offering) = false;
    SaveChallengeRecord();
    self->UpdateBoosterAmount();
  });
}
}  // namespace

void GiftBoxManager::btn_Snow() { UseOrBuy(*this, true); }
void GiftBoxManager::btn_spaceSpaceStone() { UseOrBuy(*this, false); }

// ---- wiring ---------------------------------------------------------------------

void RegisterChallengeBoosterTemplates() {
  // The names registered here are the ones the pools in BuildChallengeBoosters list, so a rename
  // has to be made in both.
  Templates::Register("ChallengeGiftBox", [](Transform* parent) {
    GameObject* go = GameObject::Create("ChallengeGiftBox", parent);
    auto* g = go->AddComponent<GiftBox>();
    GameObject* box = GameObject::Create("obj_box", go->transform());
    CreatePrimitive("Chest", PrimitiveMesh::Box, box->transform(), {0, 0.45f, 0}, {1.2f, 0.9f, 0.8f},
                    {0.75f, 0.45f, 0.2f, 1});
    CreatePrimitive("Lid", PrimitiveMesh::Box, box->transform(), {0, 1.0f, 0}, {1.3f, 0.25f, 0.9f},
                    {1.0f, 0.8f, 0.2f, 1})
        ->emission = 0.4f;
    GameObject* fx = GameObject::Create("obj_fx", go->transform());
    auto* p = fx->AddComponent<ParticleEmitter>();
    p->playOnAwake = true;
    p->startColor = {1.0f, 0.9f, 0.3f, 1};
    p->rateOverTime = 0;
    // A single burst of 30 at the start and no steady stream, so each Play gives one puff.
    p->bursts = {{0.0f, 30}};
    p->startSpeed = 4;
    p->startSize = 0.25f;
    p->startLifetime = 0.7f;
    fx->SetActive(false);
    g->obj_box = box;
    g->obj_fx = fx;
    return go;
  });
  Templates::Register("ChallengeSpaceStone", [](Transform* parent) {
    GameObject* go = GameObject::Create("ChallengeSpaceStone", parent);
    go->AddComponent<SpaceStone>();
    // Moved by its tween; the body only lets the trigger meet the enemies' volumes.
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    auto* blast = go->AddComponent<SphereCollider>();
    blast->isTrigger = true;
    // The same radius Impact sweeps with, so at full size the trigger and the landing reach
    // equally far.
    blast->SetRadius(SpaceStone::kRadius);
    auto* mr = CreatePrimitive("Stone", PrimitiveMesh::Sphere, go->transform(), {0, 0, 0}, {1.6f, 1.4f, 1.6f},
                               {1.0f, 0.45f, 0.1f, 1});
    mr->emission = 0.8f;
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.3f;
    trail->startWidth = 1.0f;
    trail->startColor = {1.0f, 0.6f, 0.2f, 0.8f};
    trail->endColor = {1.0f, 0.2f, 0.1f, 0};
    return go;
  });
}

// Creates the four managers and the two pools. The pools are not returned; code reaches them
// through their ins(). The stone manager's camera and light and the gift manager's buttons are not
// set here, and the methods above skip whichever is absent.
ChallengeBoosters BuildChallengeBoosters() {
  ChallengeBoosters out;
  out.booster = GameObject::Create("BoosterManager")->AddComponent<BoosterManager>();
  GameObject* snow = GameObject::Create("SnowBoosterManager");
  auto* sm = snow->AddComponent<SnowBoosterManager>();
  GameObject* fx = GameObject::Create("fx_snow", snow->transform());
  fx->transform()->SetPosition({0, 16, 10});
  auto* p = fx->AddComponent<ParticleEmitter>();
  // The snow stays off until ActiveSnow plays it, then loops until the timer there stops it.
  p->playOnAwake = false;
  p->looping = true;
  p->duration = 10;
  p->rateOverTime = 120;
  p->startSpeed = 3;
  p->startSize = 0.25f;
  p->startLifetime = 4;
  p->gravityModifier = 0.2f;
  p->startColor = {1, 1, 1, 0.9f};
  sm->fx_snow = p;
  out.snow = sm;
  out.spaceStone = GameObject::Create("SpaceStoneManager")->AddComponent<SpaceStoneManager>();
  out.gifts = GameObject::Create("GiftBoxManager")->AddComponent<GiftBoxManager>();
  GameObject* gp = GameObject::Create("GiftBox_ObjectPooling");
  // Key 0 has to match the key the chests and stones pass when they go back to their pools.
  gp->AddComponent<GiftBox_ObjectPooling>()->pools = {{0, {"ChallengeGiftBox"}, 2}};
  GameObject* sp = GameObject::Create("SpaceStone_ObjectPooling");
  sp->AddComponent<SpaceStone_ObjectPooling>()->pools = {{0, {"ChallengeSpaceStone"}, 4}};
  return out;
}

}  // namespace cf
