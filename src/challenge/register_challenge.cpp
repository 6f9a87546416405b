#include "challenge/register_challenge.h"

#include "core/game_registry.h"

namespace cf {

// The mode registers nothing yet: its scene and popups add their lines here.
void RegisterChallenge(GameRegistry& /*registry*/) {}

}  // namespace cf
