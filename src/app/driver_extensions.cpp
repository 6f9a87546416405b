#include "app/driver_extensions.h"

#include "app/save_commands.h"

namespace cf {

void RegisterDriverExtensions() {
  // One line per layer, e.g. RegisterUiDriverCommands();
  RegisterSaveDriverCommands();
}

}  // namespace cf
