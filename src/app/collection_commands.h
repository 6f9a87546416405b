// Driver commands of the statue collection (print collection, until built).
#pragma once

namespace cf {

void RegisterCollectionDriverCommands();

}  // namespace cf
