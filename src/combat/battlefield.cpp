/*
 * Reads the game context's arena pointer on each call, caching nothing.
 */
#include "combat/battlefield.h"

#include "core/game_context.h"

namespace cf {

Battlefield* Battlefield::Current() { return Game().arena.get(); }

}  // namespace cf
