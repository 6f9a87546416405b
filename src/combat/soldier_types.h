// The type of a normal-mode unit. Stored in the save record as its integer.
#pragma once

namespace cf {

enum class SoldierType : int { Melee = 0, Range = 1 };

}  // namespace cf
