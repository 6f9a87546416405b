// The driver's UI commands: `tap NAME`, `print ui` and `until active=NAME`.
#pragma once

namespace cf {

void RegisterUiDriverCommands();

}  // namespace cf
