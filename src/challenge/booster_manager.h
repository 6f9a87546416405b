// BoosterManager: double gold and faster attacks for a time, each bought
// with a rewarded advertisement. The factors read by the battle live here;
// without a manager in the scene they are 1.
#pragma once

#include "core/game_context.h"
#include "platform/coroutine.h"
#include "platform/object.h"

namespace cf {

class Text;

class BoosterManager : public Component {
 public:
  static BoosterManager* ins() { return ins_.get(); }
  static float GoldFactor() { return ins_ ? ins_->multiBuff_gold : 1.0f; }
  static float AtkFactor() { return ins_ ? ins_->multiBuff_atk : 1.0f; }

  Ref<Text> txt_timeAtk, txt_timeCoin;
  float multiBuff_gold = 1;
  float multiBuff_atk = 1;
  int timeAmount_gold = 0, timeAmount_atk = 0;
  CoroutineHandle goldCountdown, atkCountdown;

  void Awake() override { ins_ = this; }
  void btn_x2Coin();
  void btn_x2AtkSpeed();
  void Done_x2Coin();
  void Done_x2Atk();
  void UpdateSpeedSoldier();

 private:
  Coroutine IECountdown(bool gold);
  static inline InstanceSlot<BoosterManager> ins_;
};

}  // namespace cf
