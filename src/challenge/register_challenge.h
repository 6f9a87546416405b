// The wave-defence challenge mode: its scene, templates and popups are
// registered from RegisterChallenge, called once from RegisterGame.
#pragma once

namespace cf {

class GameRegistry;

void RegisterChallenge(GameRegistry& registry);

}  // namespace cf
