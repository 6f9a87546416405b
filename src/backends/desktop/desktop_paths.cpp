/*
 * Looks for a display in the environment; unset and empty both count as absent.
 */
#include "backends/desktop/desktop_paths.h"

#include <cstdlib>

namespace cf {

bool DesktopDisplayAvailable() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

}  // namespace cf
