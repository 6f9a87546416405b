// Where the desktop build keeps its files, by the XDG base-directory rules:
// $XDG_DATA_HOME/crowdforge when that variable holds an absolute path, else
// ~/.local/share/crowdforge (relative XDG values are ignored, as the rules
// require: they would move with the working directory).
#pragma once

#include <optional>
#include <string>

namespace cf {

// xdgValue / home as read from the environment (nullopt when unset).
// Empty when neither yields an absolute path.
std::string DesktopDataDirectory(const std::optional<std::string>& xdgDataHome, const std::optional<std::string>& home);
std::string DesktopDataDirectoryFromEnvironment();

// True when a window can be opened (an X11 or Wayland display is named).
bool DesktopDisplayAvailable();

}  // namespace cf
