#include "backends/desktop/desktop_paths.h"

#include <cstdlib>

namespace cf {

std::string DesktopDataDirectory(const std::optional<std::string>& xdg, const std::optional<std::string>& home) {
  if (xdg && !xdg->empty() && (*xdg)[0] == '/') return *xdg + "/crowdforge";
  if (home && !home->empty() && (*home)[0] == '/') return *home + "/.local/share/crowdforge";
  return {};
}

namespace {
std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}
}  // namespace

std::string DesktopDataDirectoryFromEnvironment() { return DesktopDataDirectory(Env("XDG_DATA_HOME"), Env("HOME")); }

bool DesktopDisplayAvailable() {
  auto d = Env("DISPLAY"), w = Env("WAYLAND_DISPLAY");
  return (d && !d->empty()) || (w && !w->empty());
}

}  // namespace cf
