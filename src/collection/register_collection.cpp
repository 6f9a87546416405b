#include "collection/register_collection.h"

#include "core/game_registry.h"

namespace cf {

// The collection registers nothing yet: its scene and popups add their lines here.
void RegisterCollection(GameRegistry& /*registry*/) {}

}  // namespace cf
