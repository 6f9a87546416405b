// Driver commands of the main scene's side features: `print missions` (the
// day's three with progress and claim state), `until spin=done|spinning|free`
// and `type NAME TEXT` (fills a text input, as the debug panel needs).
#pragma once

namespace cf {

void RegisterMetaDriverCommands();

}  // namespace cf
