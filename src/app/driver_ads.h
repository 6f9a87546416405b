// The driver's advertisement command: `ad granted|closed|unavailable|display-fail`
// decides what the viewer does with the next full-screen advertisement of
// the local ad network (watch it to the end, close it early, find none
// loaded, or a display failure).
#pragma once

namespace cf {

void RegisterAdDriverCommands();

}  // namespace cf
