// The game's screen colours, shared by every screen builder so the HUD and
// the popups read as one game (panels keep their own translucency).
#pragma once

#include "platform/math.h"

namespace cf::palette {

inline constexpr Color kGreen{0.20f, 0.75f, 0.30f, 1};
inline constexpr Color kOrange{0.98f, 0.58f, 0.15f, 1};
inline constexpr Color kBlue{0.20f, 0.50f, 0.95f, 1};
inline constexpr Color kPurple{0.55f, 0.35f, 0.90f, 1};
inline constexpr Color kRed{0.92f, 0.25f, 0.25f, 1};
inline constexpr Color kGold{1.00f, 0.83f, 0.25f, 1};
inline constexpr Color kDark{0.06f, 0.08f, 0.16f, 1};
inline constexpr Color kGrey{0.45f, 0.47f, 0.52f, 1};

}  // namespace cf::palette
