// The side popups of the main scene and the screens that close a level:
// every popup of this folder is registered from RegisterMetaPopups, one
// line per kind with the layer its counters take while it is open.
#pragma once

namespace cf {

class GameRegistry;

void RegisterMetaPopups(GameRegistry& registry);

}  // namespace cf
