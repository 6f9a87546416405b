// What the desktop build asks of its surroundings before opening a window.
// (Its save folder follows the XDG rules in DesktopDataDir, file_store.h.)
#pragma once

namespace cf {

// True when a window can be opened (an X11 or Wayland display is named).
bool DesktopDisplayAvailable();

}  // namespace cf
