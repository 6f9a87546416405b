// The gold and brick counters of a scene: the shown value lags behind the
// saved balance and catches up in small steps while the counter pulses and
// turns green, so a payout is seen arriving.
//
// Gold counts in real time (it keeps counting under a paused game); bricks
// count in game time and, when the difference is smaller than the number of
// steps, one by one instead of jumping at the end. Several count-ups may run
// at once on one counter: they share the shown value, so a second one
// carries on from whatever the first has shown.
//
// A counter follows DataManager.ChangeCurrency: when the caller asks for the
// text to be reloaded, the counter shows the new balance at once; otherwise
// the caller flies icons and counts up itself.
#pragma once

#include <functional>
#include <memory>

#include "core/constant.h"
#include "platform/coroutine.h"
#include "platform/curve.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace cf {

class Text;
class Canvas;

class CurrencyCounter : public Component {
 public:
  Ref<Text> goldAmountTMP;
  Ref<Canvas> canvas;
  Ref<Transform> myTransform;
  std::shared_ptr<const AnimationCurve> scaleAnimationCurve;
  int goldAmount = 0;

  int GoldAmount() const { return goldAmount; }
  void SetGoldAmount(int value);

  void StartIncreaseGold(float waitTime, float increaseTime, std::function<void()> action = {});
  virtual Coroutine IEStartIncreaseGold(float waitTime, float increaseTime, std::function<void()> action) = 0;
  // Shows the saved balance at once (after spending).
  void StartDecreaseGold() { SetGoldAmount(savedBalance()); }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // The curve counters get unless the scene authors one: up and back down.
  static std::shared_ptr<const AnimationCurve> DefaultPulseCurve();

 protected:
  virtual Currency currency() const = 0;
  int savedBalance() const;
  // The pulse and the green tint; a new pulse replaces one still running
  // so the counter never rests enlarged.
  void Pulse(float increaseTime, bool realtime);

 private:
  int listener_ = 0;
  TweenHandle scaleTween_, colorTween_;
  Vec3 restScale_{1, 1, 1};
  bool restKnown_ = false;
};

class Gold : public CurrencyCounter {
 public:
  Coroutine IEStartIncreaseGold(float waitTime, float increaseTime, std::function<void()> action) override;

 protected:
  Currency currency() const override { return Currency::Gold; }
};

class Brick : public CurrencyCounter {
 public:
  Coroutine IEStartIncreaseGold(float waitTime, float increaseTime, std::function<void()> action) override;

 protected:
  Currency currency() const override { return Currency::Brick; }
};

}  // namespace cf
