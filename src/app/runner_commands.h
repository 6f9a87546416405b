// Driver commands of the run stage:
//
//   steer DX        a horizontal drag of DX reference units, spread over half
//                   a second of frames, as the steering reads a held drag
//   print scene     gains crowd=N while a Player exists
#pragma once

namespace cf {

void RegisterRunnerDriverCommands();

}  // namespace cf
