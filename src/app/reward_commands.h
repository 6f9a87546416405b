// Driver side of the end-of-level rewards:
//   hud             gives a directly entered arena the main scene's screens
//                   (HUD and popup host), so its battle ends in the reward popup
//   bar X           stops the multiplier bar's indicator at X, a share of
//                   the bar's width from its centre (-0.5 … 0.5)
//   until gold=N    the save record holds N gold
#pragma once

namespace cf {

void RegisterRewardDriverCommands();

}  // namespace cf
