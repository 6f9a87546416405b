// The web bundle's entry: boots the app on the WebGL2 canvas with the
// localStorage store and hands the loop to the browser. A few functions are
// exported for the page and its tests: cf_status() (one JSON line: frames,
// scene, pointer presses, draw calls, canvas size, time to first frame) and
// cf_store_set / cf_store_get, which go through the game's store.
#include <emscripten.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "backends/web/web_backend.h"
#include "backends/web/web_store.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/store.h"

using namespace cf;

namespace {
App* g_app = nullptr;
WebBackend* g_backend = nullptr;
std::string g_text;

void Frame() {
  if (g_app && g_app->running()) g_app->Frame();
}
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* cf_status() {
  nlohmann::json j;
  j["ready"] = g_app != nullptr;
  if (g_app && g_backend) {
    j["frames"] = g_backend->framesPresented();
    j["scene"] = g_app->world().activeSceneName();
    j["presses"] = g_backend->pointerPresses();
    j["drawCalls"] = g_backend->renderStats().drawCalls;
    j["width"] = Screen::width();
    j["height"] = Screen::height();
    j["firstFrameMs"] = g_backend->firstFrameMs();
  }
  g_text = j.dump();
  return g_text.c_str();
}

EMSCRIPTEN_KEEPALIVE int cf_store_set(const char* key, const char* value) {
  Store::Get().SetString(key, value);
  return Store::Get().Save() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* cf_store_get(const char* key) {
  g_text = Store::Get().GetString(key, "");
  return g_text.c_str();
}
}

int main() {
  Log::SetEcho(true);
  Store::Set(std::make_unique<WebStore>("crowdforge"));
  std::string error;
  auto backend = WebBackend::Create(error);
  if (!backend) {
    Log::Error("crowdforge: " + error);
    EM_ASM({ if (window.cfFatal) window.cfFatal(UTF8ToString($0)); }, error.c_str());
    return 1;
  }
  g_backend = backend.get();
  static App app(AppOptions{}, std::move(backend));
  if (!app.Boot(error)) {
    Log::Error("crowdforge: " + error);
    EM_ASM({ if (window.cfFatal) window.cfFatal(UTF8ToString($0)); }, error.c_str());
    return 1;
  }
  g_app = &app;
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}
