// Placeholder scenes that prove the loop until the real start-up lands: the
// loading scene holds one object whose timed sequence waits and then loads
// the main scene.
#pragma once

namespace cf {

void RegisterBootScenes();

}  // namespace cf
