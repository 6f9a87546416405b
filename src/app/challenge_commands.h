// Driver commands of the challenge mode: `challenge [STAGE]`, `print
// challenge`, `until wave=N`, `until challenge=lost|passed`, `until
// stages=N` and `drag-spot A B`.
#pragma once

namespace cf {

void RegisterChallengeDriverCommands();

}  // namespace cf
