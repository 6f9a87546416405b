/*
 * Gives the registry each popup kind with its name, the function that builds it and its counter
 * layers: four are listed here, the rest come through RegisterSidePopups.
 */
#include "meta/register_meta.h"

#include "core/game_registry.h"
#include "meta/meta_popups.h"
#include "meta/meta_screens.h"
#include "meta/popup_end_level.h"
#include "meta/settings_popups.h"

namespace cf {

void RegisterMetaPopups(GameRegistry& r) {
  using L = CounterLayer;
  r.Popup<PopupEndLevel>("PopupEndLevel", BuildEndLevel, L::Under, L::Under);
  r.Popup<PopupLose>("PopupLose", BuildLose, L::Over, L::Over);
  r.Popup<PopupLevelRise>("PopupLevelRise", BuildLevelRise, L::Under, L::Over);
  r.Popup<PopupLuckyBox>("PopupLuckyBox", BuildLuckyBox, L::Under, L::Under);
  RegisterSidePopups(r);
}

}  // namespace cf
