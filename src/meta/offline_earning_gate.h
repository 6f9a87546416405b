// When the offline-earning gift is offered: from the third start on, at most
// once per hour, and only after the game was left while it ran (the save's
// offLine flag). Asking changes nothing; the turn is taken (the flag cleared,
// the hour stamped) only when the gift's popup has actually opened, so a
// returning player never loses the gift to a popup that could not show:
//
//   if (OfflineEarningOffered(*s) && popups.Show<PopupOfflineEarning>()) TakeOfflineEarningTurn(*s);
#pragma once

namespace cf {

struct GameSave;

bool OfflineEarningOffered(const GameSave& save);
void TakeOfflineEarningTurn(GameSave& save);

}  // namespace cf
