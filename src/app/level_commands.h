// Driver commands of the normal level: straight into a level's arena with a
// given army, Fight, and a print of the board and both armies.
//
//   arena N [x,y,type,level ...]   level N on its arena with that army saved
//   fight                          Arena.StartBattle
//   print arena                    one line per cell and per unit
//   until state=ArenaMode          the level stage (RunMode / ArenaMode)
//   until battle=won|lost|on       the decision of the battle
#pragma once

namespace cf {

void RegisterLevelDriverCommands();

}  // namespace cf
