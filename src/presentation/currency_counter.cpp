/*
 * Shows one currency's balance as a label and counts it up after a gain. The balance itself lives
 * in DataManager; goldAmount is only the number on show, moved by the listener while enabled or by
 * a count-up coroutine. A count-up waits, plays a cue, starts the pulse, steps the number and runs
 * the caller's action last. The gain must be saved before the wait ends, because the step size
 * comes from saved minus shown.
 */
#include "presentation/currency_counter.h"

#include "core/ad_service.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "platform/log.h"
#include "platform/ui_canvas.h"
#include "platform/ui_text.h"
#include "platform/ui_tween.h"
#include "platform/world.h"
#include "presentation/sound_manager.h"
#include "presentation/util.h"

namespace cf {

namespace {
constexpr float kStepSeconds = 0.02f;
constexpr float kPulseScale = 1.2f;
constexpr Color kCountingColor{0.2f, 1.0f, 0.3f, 1.0f};
}  // namespace

std::shared_ptr<const AnimationCurve> CurrencyCounter::DefaultPulseCurve() {
  // Used as an ease, this rises to the full target at a quarter of the time and falls back to 0,
  // so one tween goes out and returns.
  static auto curve = std::make_shared<const AnimationCurve>(
      std::vector<Keyframe>{{0.0f, 0.0f, 0, 4}, {0.25f, 1.0f, 0, 0}, {1.0f, 0.0f, 0, 0}});
  return curve;
}

void CurrencyCounter::SetGoldAmount(int value) {
  goldAmount = value;
  if (Text* t = goldAmountTMP.get()) t->text = Util::LargeNumberConvert(value, TextColor::white);
}

int CurrencyCounter::savedBalance() const {
  DataManager* dm = DataManager::instanceOrNull();
  // With no save to read, the shown number stands in, leaving a count-up no difference to cover.
  if (!dm) return goldAmount;
  return currency() == Currency::Gold ? dm->gameSave->gold : dm->gameSave->bricks;
}

void CurrencyCounter::Start() { SetGoldAmount(savedBalance()); }

void CurrencyCounter::OnEnable() {
  if (listener_) return;
  Ref<CurrencyCounter> self(this);
  Currency mine = currency();
  listener_ = DataManager::AddCurrencyListener([self, mine](Currency c, int balance, bool reloadText) {
    // A change sent without reloadText leaves the old number on show, which is what a count-up
    // then starts from.
    if (c == mine && reloadText && self) self->SetGoldAmount(balance);
  });
}

void CurrencyCounter::OnDisable() {
  if (listener_) DataManager::RemoveCurrencyListener(listener_);
  listener_ = 0;
}

void CurrencyCounter::StartIncreaseGold(float waitTime, float increaseTime, std::function<void()> action) {
  if (!gameObject()->activeInHierarchy()) {
    // Nothing would own the count-up: show the balance and keep the caller's flow going.
    SetGoldAmount(savedBalance());
    if (action) action();
    return;
  }
  StartCoroutine(IEStartIncreaseGold(waitTime, increaseTime, std::move(action)));
}

void CurrencyCounter::Pulse(float increaseTime, bool realtime) {
  Transform* t = myTransform.get();
  if (t) {
    // The rest scale is read only when no pulse is running; read mid-pulse, it would be an
    // enlarged one and the label would grow with each overlap.
    if (!restKnown_ || !scaleTween_.active()) restScale_ = t->localScale(), restKnown_ = true;
    scaleTween_.Kill();
    t->SetLocalScale(restScale_);
    auto curve = scaleAnimationCurve ? scaleAnimationCurve : DefaultPulseCurve();
    scaleTween_ = DOScale(t, restScale_ * kPulseScale, increaseTime);
    scaleTween_.SetEase(curve).SetRealtime(realtime);
  }
  if (Text* text = goldAmountTMP.get()) {
    colorTween_.Kill();
    auto curve = scaleAnimationCurve ? scaleAnimationCurve : DefaultPulseCurve();
    colorTween_ = DOColor(text, kCountingColor, increaseTime);
    colorTween_.SetEase(curve).SetRealtime(realtime);
  }
}

Coroutine Gold::IEStartIncreaseGold(float waitTime, float increaseTime, std::function<void()> action) {
  co_await WaitRealtime(waitTime);
  Publish(SoundCue{SoundEffect::CollectCoin});
  Pulse(increaseTime, true);
  int n = int(increaseTime / kStepSeconds);
  // Whole units per step: a gain of 120 over 50 steps gives 2, so 49 steps add 98 and the last
  // jumps to the saved balance, absorbing the remainder.
  int d = n > 0 ? (savedBalance() - goldAmount) / n : 0;
  for (int i = 0; i < n; ++i) {
    if (i < n - 1)
      SetGoldAmount(goldAmount + d);
    else
      SetGoldAmount(savedBalance());
    co_await WaitRealtime(kStepSeconds);
  }
  if (action) action();
}

Coroutine Brick::IEStartIncreaseGold(float waitTime, float increaseTime, std::function<void()> action) {
  co_await Wait(waitTime);
  Publish(SoundCue{SoundEffect::CollectCoin});
  Pulse(increaseTime, false);
  int n = int(increaseTime / kStepSeconds);
  int d = n > 0 ? (savedBalance() - goldAmount) / n : 0;
  Log::Info(Format("Brick count-up step {0}", {std::to_string(d)}));
  // A gain smaller than the step count divides to 0, so it is shown one unit at a time instead: 30
  // bricks over 1 s tick every 1/30 s.
  if (d == 0) {
    int k = savedBalance() - goldAmount;
    if (k > 0) {
      float step = increaseTime / float(k);
      int from = goldAmount;
      for (int i = 0; i < k; ++i) {
        // The last tick reads the balance afresh, so a change made during the count is included.
        SetGoldAmount(i < k - 1 ? from + i + 1 : savedBalance());
        co_await Wait(step);
      }
    }
  } else {
    for (int i = 0; i < n; ++i) {
      if (i < n - 1)
        SetGoldAmount(goldAmount + d);
      else
        SetGoldAmount(savedBalance());
      co_await Wait(kStepSeconds);
    }
  }
  if (action) action();
}

}  // namespace cf
