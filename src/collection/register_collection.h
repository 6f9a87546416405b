// The statue collection: its scene, templates and popups are registered
// from RegisterCollection, called once from RegisterGame.
#pragma once

namespace cf {

class GameRegistry;

void RegisterCollection(GameRegistry& registry);

}  // namespace cf
