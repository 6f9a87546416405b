// Driver commands that belong to later layers (UI, save, ads …) register
// here; each layer adds one Register… call to the list in the .cpp.
#pragma once

namespace cf {

void RegisterDriverExtensions();

}  // namespace cf
