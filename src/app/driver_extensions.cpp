#include "app/driver_extensions.h"

namespace cf {

void RegisterDriverExtensions() {
  // One line per layer, e.g. RegisterUiDriverCommands();
}

}  // namespace cf
