// The challenge mode's one registration: its scene ("NewChallenge"), its
// templates and the content loader's animation controllers.
#pragma once

namespace cf {

void RegisterChallenge();

}  // namespace cf
