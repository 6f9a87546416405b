#include "app/driver_extensions.h"

#include "app/driver_ui.h"

namespace cf {

void RegisterDriverExtensions() {
  // One line per layer.
  RegisterUiDriverCommands();
}

}  // namespace cf
