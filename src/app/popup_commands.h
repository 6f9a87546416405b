// Driver side of the popup host:
//   until popup=NAME   the topmost showing popup is NAME (PopupEndLevel …)
//   print scene        gains "popup=NAME" (or "popup=none")
#pragma once

namespace cf {

void RegisterPopupDriverCommands();

}  // namespace cf
