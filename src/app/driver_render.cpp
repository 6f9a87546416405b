// Driver commands of the renderer: `screenshot FILE.png` writes the current
// frame through whatever the backend can render with (offscreen EGL for the
// headless run when started with --offscreen).
#include "app/app.h"
#include "app/driver.h"

namespace cf {

void RegisterRenderDriverCommands() {
  Driver::RegisterCommand("screenshot", [](Driver& d, const Driver::Args& a, std::string& error) {
    if (a.size() != 2) {
      error = "usage: screenshot FILE.png";
      return false;
    }
    return d.app().backend().Screenshot(d.app().world(), a[1], error);
  });
}

}  // namespace cf
