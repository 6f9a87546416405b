// The wave-defence challenge mode: its scene ("NewChallenge"), its unit
// templates and the daily-challenge popup of the main scene are registered
// from RegisterChallenge, called once from RegisterGame.
#pragma once

namespace cf {

class GameRegistry;

void RegisterChallenge(GameRegistry& registry);

}  // namespace cf
