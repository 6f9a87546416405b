/*
 * Registers the boot scenes and reports to the given stream that no content tables exist.
 */
#include "core/game.h"

#include <ostream>

#include "core/boot_scenes.h"

namespace cf {

void RegisterGame() {
  RegisterBootScenes();
}

int RunContentChecks(std::ostream& out, std::ostream& /*err*/) {
  out << "content: no tables are registered yet\n";
  return 0;
}

}  // namespace cf
