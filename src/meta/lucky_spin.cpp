/*
 * Runs the lucky wheel, from loading its table to paying the piece it lands on. The result is
 * drawn before the wheel moves, and the animation is then aimed at it. A free spin needs the
 * cooldown to be over and starts a new one, while an ad spin ignores it; both go through
 * StartSpinning, then the landing step, Pay and FinishSpin. From start to finish spinning_ bars
 * another spin and input is blocked, so every path must reach FinishSpin or lift the block itself.
 * Wheel amounts are set when the popup opens and paid as shown.
 */
#include "meta/lucky_spin.h"

#include <algorithm>
#include <optional>

#include "core/constant.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/scene_controller.h"
#include "meta/meta_common.h"
#include "meta/mission_events.h"
#include "platform/device.h"
#include "platform/event_bus.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "presentation/fly_reward.h"
#include "presentation/util.h"

namespace cf {
namespace {

// Amounts of the two brick and two card pieces, in the order they appear in brickPieces and
// cardPieces. The loader insists on exactly two of each to match, and its messages quote these
// numbers, so change them together.
constexpr int kBrickAmounts[2] = {5, 10};
constexpr int kCardAmounts[2] = {2, 5};

// Used whole when the content file has any error. It meets the loader's own rules: two bricks, two
// cards, and four gold pieces with four factors.
LuckySpinTable DefaultSpin() {
  using T = spinRewardType;
  LuckySpinTable t;
  t.pieces = {T::Gold, T::Brick, T::Gold, T::MeleeCard, T::Gold, T::Brick, T::Gold, T::MeleeCard};
  t.rewardPercents = {0.25f, 0.5f, 0.75f, 1.0f};
  return t;
}

// A "Card" in the content has no soldier type yet. It is held as MeleeCard, and StartSpinning
// draws melee or ranged for the card pieces on each spin.
std::optional<spinRewardType> PieceKind(const std::string& s) {
  if (s == "Gold") return spinRewardType::Gold;
  if (s == "Brick") return spinRewardType::Brick;
  if (s == "Card") return spinRewardType::MeleeCard;
  return std::nullopt;
}

// Negative once the moment has passed. Both sides are local time, so moving the device clock
// changes the result.
double SecondsUntil(const LocalDateTime& t) { return double(t.ToLocalEpochSeconds()) - Clock::LocalEpochSeconds(); }

}  // namespace

const char* SpinRewardTypeName(spinRewardType t) {
  switch (t) {
    case spinRewardType::Gold:
      return "Gold";
    case spinRewardType::MeleeCard:
      return "MeleeCard";
    case spinRewardType::RangeCard:
      return "RangeCard";
    case spinRewardType::Brick:
      return "Brick";
  }
  return "Gold";
}

// Collects as many problems as it can in one pass instead of stopping at the first. Any failure
// drops the whole file for the built-in wheel, so a half-valid table is never returned.
LuckySpinTable LoadLuckySpin(const std::string& path, ContentReport& r) {
  if (r.file.empty()) r.file = "content/lucky_spin.json";
  Json j = ReadContentJson(path, r);
  LuckySpinTable t;
  if (!j.is_null()) {
    if (!j.is_object() || !j.contains("pieces") || !j["pieces"].is_array()) {
      r.Fail("pieces", "must be an array of \"Gold\", \"Brick\" and \"Card\" in wheel order");
    } else {
      const Json& a = j["pieces"];
      int bricks = 0, cards = 0;
      for (std::size_t i = 0; i < a.size(); ++i) {
        auto k = a[i].is_string() ? PieceKind(a[i].get<std::string>()) : std::nullopt;
        if (!k) {
          r.Fail("pieces[" + std::to_string(i) + "]", "must be \"Gold\", \"Brick\" or \"Card\"");
          // Skips the bad entry but goes on, so later mistakes are reported in the same run.
          continue;
        }
        bricks += *k == spinRewardType::Brick;
        cards += *k == spinRewardType::MeleeCard;
        t.pieces.push_back(*k);
      }
      if (bricks != 2) r.Fail("pieces", "needs exactly two \"Brick\" pieces (5 and 10 bricks)");
      if (cards != 2) r.Fail("pieces", "needs exactly two \"Card\" pieces (2 and 5 cards)");
    }
    if (!j.is_object() || !j.contains("rewardPercents") || !j["rewardPercents"].is_array()) {
      r.Fail("rewardPercents", "must be an array with one factor per gold piece");
    } else {
      for (const Json& v : j["rewardPercents"]) {
        if (!v.is_number() || v.get<double>() <= 0) {
          r.Fail("rewardPercents", "every factor must be a number above 0");
          break;
        }
        t.rewardPercents.push_back(float(v.get<double>()));
      }
      // Each gold piece needs its own factor. The count is compared only if nothing failed before,
      // since a rejected piece or factor would make the numbers differ and add a misleading error.
      auto golds = std::size_t(std::count(t.pieces.begin(), t.pieces.end(), spinRewardType::Gold));
      if (r.ok() && (golds == 0 || golds != t.rewardPercents.size()))
        r.Fail("rewardPercents", "has " + std::to_string(t.rewardPercents.size()) + " factors for " +
                                     std::to_string(golds) + " gold pieces");
    }
    if (j.is_object()) {
      if (j.contains("roundCount") && ReadInt(j, "roundCount", "", r, t.roundCount) && t.roundCount < 1)
        r.Fail("roundCount", "the wheel turns at least once");
      // Read through a double because the field is a float; starting from the field's value keeps
      // the default when the key is absent.
      double d = t.duration;
      if (j.contains("duration") && ReadNumber(j, "duration", "", r, d) && d <= 0)
        r.Fail("duration", "must be above 0");
      t.duration = float(d);
      double f = t.time_RewardCardFadeOut;
      if (j.contains("time_RewardCardFadeOut") && ReadNumber(j, "time_RewardCardFadeOut", "", r, f) && f < 0)
        r.Fail("time_RewardCardFadeOut", "must not be negative");
      t.time_RewardCardFadeOut = float(f);
    }
  }
  if (!r.ok()) {
    Log::Error("Lucky spin: using the built-in wheel");
    return DefaultSpin();
  }
  return t;
}

// Loaded on first use and kept for the rest of the run, so later edits to the file are not picked
// up.
const LuckySpinTable& LuckySpinData() {
  static std::optional<LuckySpinTable> t;
  if (!t) {
    ContentReport r;
    t = LoadLuckySpin(ContentPath("lucky_spin.json"), r);
  }
  return *t;
}

void Piece::SetAmount(int value) {
  amount = value;
  if (Text* t = amountTMP.get()) t->text = Util::LargeNumberConvert(value, TextColor::white);
}

int PopupLuckySpin::BestReward(int boughtWithGold) {
  // 800 for a new save and 610 more for every soldier bought with gold.
  return 2 * (Constant::PRICE_STEP * boughtWithGold + 4 * Constant::PRICE_BASE);
}

// Piece i sits at i * 360 / n degrees, so turning the wheel back by the result's angle brings that
// piece to zero. With 5 rounds, result 3 and 8 pieces the angle is 1800 - 135 = 1665; the piece's
// own 135 added makes 1800, five full turns. An empty wheel gives 0 instead of dividing by zero.
float PopupLuckySpin::StopAngle(int rounds, int r, int n) {
  return n > 0 ? float(rounds) * 360.0f - float(r) * 360.0f / float(n) : 0.0f;
}

// Every piece is equally likely, whatever its kind or amount. The upper bound is exclusive, as the
// result is used directly as an index.
int PopupLuckySpin::DrawResult(int n) { return Random::Range(0, n); }

spinRewardType PopupLuckySpin::DrawCardKind() {
  return Random::Range(0, 2) == 0 ? spinRewardType::MeleeCard : spinRewardType::RangeCard;
}

// Hides rewards left from an earlier spin and redraws the amounts, as purchases since the last
// opening raise the gold prizes.
void PopupLuckySpin::Show() {
  PopupBase::Show();
  meta::Show(obj_CardReward, false);
  meta::Show(obj_BrickReward, false);
  DrawPieces();
  // Stops the previous refresh loop first; it never ends by itself, so reopening would otherwise
  // leave two running.
  if (updater_) StopCoroutine(updater_);
  updater_ = StartCoroutine(IEUpdate());
  meta::AdsForOpen();
}

void PopupLuckySpin::Close() {
  meta::AdsForClose();
  PopupBase::Close();
}

// Refreshes once immediately, then at intervals of real time, so the countdown goes on even when
// game time is frozen.
Coroutine PopupLuckySpin::IEUpdate() {
  for (;;) {
    UpdateUI();
    co_await WaitRealtime(kRefreshSeconds);
  }
}

void PopupLuckySpin::DrawPieces() {
  if (Transform* w = spinningCircleTransform.get()) w->SetLocalEulerAngles({0, 0, 0});
  GameSave* s = meta::Save();
  bestReward = BestReward(s ? s->countBuyMeleeGold + s->countBuyRangerGold : 0);
  // Gold prizes are fractions of the best reward, cut to whole numbers: with a best reward of 800,
  // a factor of 0.25 gives 200. Surplus factors or pieces are ignored, as the shorter list ends
  // the loop.
  for (std::size_t i = 0; i < rewardPercents.size() && i < goldPieces.size(); ++i)
    if (Piece* p = goldPieces[i].get()) p->SetAmount(int(rewardPercents[i] * float(bestReward)));
  for (std::size_t i = 0; i < brickPieces.size() && i < 2; ++i)
    if (Piece* p = brickPieces[i].get()) p->SetAmount(kBrickAmounts[i]);
  for (std::size_t i = 0; i < cardPieces.size() && i < 2; ++i)
    if (Piece* p = cardPieces[i].get()) p->SetAmount(kCardAmounts[i]);
  // An empty wheel makes n zero, but then the loop below does not run and nothing is divided by
  // it.
  const float n = float(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (Piece* p = pieces[i].get())
      if (Transform* t = p->myTransform ? p->myTransform.get() : p->transform())
        t->SetLocalEulerAngles({0, 0, float(i) * 360.0f / n});
}

void PopupLuckySpin::UpdateUI() {
  DataManager* dm = DataManager::instanceOrNull();
  if (!dm) return;
  double left = SecondsUntil(dm->spinResetTimestamp);
  if (left > kCooldownSeconds) {
    // The clock went back: the wait is never longer than one cooldown.
    dm->spinResetTimestamp =
        LocalDateTime::FromLocalEpochSeconds(int64_t(Clock::LocalEpochSeconds()) + kCooldownSeconds);
    left = SecondsUntil(dm->spinResetTimestamp);
  }
  // The free spin opens only after the reset moment has passed; at exactly zero seconds the
  // countdown still shows 00:00.
  isSpinEnable = left < 0;
  // StartSpinning has hidden the spin button, and the periodic refresh must not bring it back
  // while the wheel turns.
  if (!spinning_) {
    meta::Show(spinButtonEnableObj, isSpinEnable);
    meta::Show(spinButtonDisableObj, !isSpinEnable);
  }
  if (!isSpinEnable) {
    // Fractions of a second are dropped: 754.9 seconds left become 754 and show as "12:34".
    long long r = (long long)left;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", (r / 60) % 60, r % 60);
    if (Text* t = spinCooldownTMP.get()) t->text = buf;
  }
}

void PopupLuckySpin::ButtonSpin() {
  // The refresh loop runs only at intervals, so isSpinEnable may be out of date by the time of the
  // tap; it is worked out again before being tested.
  UpdateUI();
  if (!isSpinEnable || spinning_) return;
  // The cooldown counts from the tap, not from the landing, so the animation's length does not add
  // to the wait.
  if (DataManager* dm = DataManager::instanceOrNull())
    dm->spinResetTimestamp =
        LocalDateTime::FromLocalEpochSeconds(int64_t(Clock::LocalEpochSeconds()) + kCooldownSeconds);
  isSpinEnable = false;
  StartSpinning();
  Publish(MissionEvents::Counted(MissionEvent::LuckySpin));
  meta::Click();
}

// Leaves the reset time alone, so an ad spin neither needs nor uses up the free one.
void PopupLuckySpin::ButtonSpinAds() {
  meta::Click();
  if (spinning_) return;
  Ref<PopupLuckySpin> self(this);
  meta::RewardedAd(kAdScene, kAdButton,
                   [self] {
                     // Checked again because the popup may have gone, or another spin may have
                     // started, between the request and the grant.
                     if (!self || self->spinning_) return;
                     self->StartSpinning();
                     Publish(MissionEvents::Counted(MissionEvent::LuckySpin));
                   },
                   {});
}

// Draws the result, then either animates towards it or, without a wheel transform, lands at once.
// Callers check spinning_ beforehand; this method does not.
void PopupLuckySpin::StartSpinning() {
  const int n = int(pieces.size());
  if (n == 0) {
    Log::Error("Lỗi PopupLuckySpin: the wheel has no pieces");
    return;
  }
  spinning_ = true;
  meta::BlockInput(true);
  meta::Show(spinButtonAdsObj, false);
  meta::Show(spinButtonEnableObj, false);
  // Must come before the result is read, since Pay uses the rewardType set here to choose which
  // free-soldier count grows.
  for (auto& c : cardPieces)
    if (Piece* p = c.get()) p->rewardType = DrawCardKind();
  result_ = DrawResult(n);
  Piece* won = pieces[std::size_t(result_)].get();
  // Missions hear of the gold when the result is drawn; the gold itself is credited in Pay, after
  // the landing.
  if (won && won->rewardType == spinRewardType::Gold) Publish(MissionEvents::GoldEarned(won->Amount()));
  if (won) Log::Info(std::to_string(won->Amount()) + " " + SpinRewardTypeName(won->rewardType));
  Ref<PopupLuckySpin> self(this);
  // Shared by the animated and the immediate landing. It reads the result from the popup through a
  // checked reference, as the popup may be destroyed while the wheel turns; in that case it only
  // lifts the input block.
  auto land = [self] {
    PopupLuckySpin* p = self.get();
    if (!p) {
      meta::BlockInput(false);
      return;
    }
    meta::Show(p->spinButtonAdsObj, true);
    // Updates the countdown but not the spin buttons, because spinning_ stays set until
    // FinishSpin.
    p->UpdateUI();
    Piece* w =
        p->result_ >= 0 && p->result_ < int(p->pieces.size()) ? p->pieces[std::size_t(p->result_)].get() : nullptr;
    if (w)
      p->Pay(*w);
    else
      p->FinishSpin();
  };
  Transform* wheel = spinningCircleTransform.get();
  if (!wheel) {
    land();
    return;
  }
  // The target angle is absolute, so the wheel goes back to zero first. Starting from the last
  // stop would change how far it turns.
  wheel->SetLocalEulerAngles({0, 0, 0});
  DOLocalRotate(wheel, {0, 0, StopAngle(roundCount, result_, n)}, duration, rotateMode)
      .SetEase(Ease::OutQuart)
      .SetRealtime()
      .OnComplete(land);
}

// Credits the reward before its animation starts, so the visuals never decide what is paid. Each
// branch must end in done, or input stays blocked and the wheel stays marked as spinning.
void PopupLuckySpin::Pay(Piece& piece) {
  Ref<PopupLuckySpin> self(this);
  auto done = [self] {
    if (self)
      self->FinishSpin();
    else
      meta::BlockInput(false);
  };
  const int amount = piece.Amount();
  switch (piece.rewardType) {
    case spinRewardType::Gold:
      meta::Credit(Currency::Gold, amount, "LuckySpin");
      meta::FlyGold(rewardSpawner.get(), kFlyIcons, done);
      return;
    case spinRewardType::Brick: {
      meta::Credit(Currency::Brick, amount, "LuckySpin");
      // Five bricks fly as 5 icons and ten as 8, so the icons do not always match the amount.
      int icons = amount < 6 ? 5 : 8;
      meta::FlyBricks(brickRewardSpawner.get(), icons, icons, icons, done);
      return;
    }
    case spinRewardType::MeleeCard:
    case spinRewardType::RangeCard: {
      const bool melee = piece.rewardType == spinRewardType::MeleeCard;
      // Cards are paid as free soldiers, added to the melee or ranged count in the save.
      if (GameSave* s = meta::Save()) (melee ? s->countFreeMelee : s->countFreeRanger) += amount;
      meta::Show(obj_CardMelee, melee);
      meta::Show(obj_CardRange, !melee);
      if (Text* t = cardRewardAmountTMP.get()) t->text = std::to_string(amount);
      // The soldiers are already granted by now, so a missing card object only skips the animation
      // and finishes the spin.
      GameObject* card = obj_CardReward.get();
      if (!card) {
        done();
        return;
      }
      card->SetActive(true);
      // IECardFlyAway leaves the card moved and shrunk, so position and scale are reset before it
      // grows in again.
      if (RectTransform* rt = card->GetComponent<RectTransform>()) rt->anchoredPosition = {0, 0};
      card->transform()->SetLocalScale({0, 0, 0});
      // The spin finishes as soon as the card has grown in; the fly-away runs on by itself and
      // does not hold up input.
      DOScale(card->transform(), 1.0f, 0.8f).SetEase(Ease::OutBack).SetRealtime().OnComplete([self, done] {
        if (self) self->StartCoroutine(self->IECardFlyAway());
        done();
      });
      return;
    }
  }
}

// spinning_ has to be cleared before UpdateUI, which otherwise leaves the spin buttons untouched.
void PopupLuckySpin::FinishSpin() {
  spinning_ = false;
  meta::BlockInput(false);
  UpdateUI();
}

Coroutine PopupLuckySpin::IECardFlyAway() {
  co_await Wait(time_RewardCardFadeOut);
  GameObject* card = obj_CardReward.get();
  if (!card) co_return;
  Ref<GameObject> c(card);
  // Shrinking and moving both take half a second, so the card is switched off as it arrives.
  // Without a scene controller or gold target it shrinks where it is.
  DOScale(card->transform(), 0.2f, 0.5f).SetEase(Ease::Linear).OnComplete([c] {
    if (c) c->SetActive(false);
  });
  SceneController* sc = Game().sceneController();
  if (sc && sc->goldTransform) DOMove(card->transform(), sc->goldTransform->position(), 0.5f).SetEase(Ease::Linear);
}

}  // namespace cf
