// Constant: the fixed numbers of prices and rewards and the reference date
// of the lucky-spin moment; Currency: the two balances of the record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace cf {

struct Constant {
  static constexpr int PRICE_BASE = 100;
  static constexpr int PRICE_STEP = 305;
  static constexpr int REWARD_BASE = 200;
  static constexpr int REWARD_STEP = 300;
  // 16 November 2022, 00:00 local time: `spinResetTime` counts seconds from here.
  static constexpr LocalDateTime ORIGINAL_TIME{2022, 11, 16, 0, 0, 0};
};

enum class Currency : int { None = 0, Gold = 1, Brick = 2 };

// The member name ("None", "Gold", "Brick"), the currency name analytics
// receive; a value outside the enumeration reads as its number, as an
// enumeration's name does then.
std::string CurrencyName(Currency c);

}  // namespace cf
