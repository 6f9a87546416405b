// Placeholder scenes that prove the loop until the real start-up lands: the
// loading scene holds one object whose timed sequence waits and then loads
// the main scene. It also creates the persistent managers and loads the
// save record and the day's missions, until the real start-up takes over.
#pragma once

namespace cf {

void RegisterBootScenes();

}  // namespace cf
