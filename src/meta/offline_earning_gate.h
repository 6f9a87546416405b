// When the offline-earning gift is offered: from the third start on, at most
// once per hour, and only after the game was left while it ran (the save's
// offLine flag). Asking takes the turn: a true answer clears the flag and
// stamps the hour, so the caller shows the gift exactly then.
#pragma once

namespace cf {

struct GameSave;

bool OfflineEarningDue(GameSave& save);

}  // namespace cf
