// The web bundle's entry: boots the app on the WebGL2 canvas with the
// localStorage store and hands the loop to the browser. A few functions are
// exported for the page and its tests: cf_status() (one JSON line: frames,
// scene, pointer presses, draw calls, canvas size, time to first frame) and
// cf_store_set / cf_store_get, which go through the game's store, and
// cf_replay_text(), the play recorded so far for a bug report, and
// cf_probe_screen(), which puts a small persistent screen with one button on
// top of the game so a test can tap through the page's whole input path
// (html5 events, device pixels, the UI's touch routing) and see the click.
// The page's `?settings=JSON` is the web's --settings: a partial settings
// document laid over content/settings.json (tests point services at loopback).
#include <emscripten.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app.h"
#include "backends/web/web_backend.h"
#include "backends/web/web_store.h"
#include "platform/device.h"
#include "platform/font.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/replay_log.h"
#include "platform/store.h"
#include "platform/ui.h"

using namespace cf;

namespace {
App* g_app = nullptr;
WebBackend* g_backend = nullptr;
std::string g_text;
int g_probeClicks = 0;
nlohmann::json g_http;  // the last cf_http_probe result
Ref<RectTransform> g_probeButton;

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
    if (!g_http.is_null()) j["http"] = g_http;
    if (RectTransform* rt = g_probeButton.get()) {
      // The button's centre in CSS pixels from the canvas's top-left, where a test clicks.
      Vec2 px = CanvasSpace::CanvasToScreen(rt->WorldCenter());
      double dpr = double(Screen::width()) / std::max(1.0, g_backend->cssWidth());
      j["probe"] = {{"x", px.x / dpr}, {"y", (Screen::height() - px.y) / dpr}, {"clicks", g_probeClicks}};
    }
  }
  g_text = j.dump();
  return g_text.c_str();
}

EMSCRIPTEN_KEEPALIVE int cf_store_set(const char* key, const char* value) {
  Store::Get().SetString(key, value);
  return Store::Get().Save() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void cf_probe_screen() {
  if (!g_app || g_probeButton) return;
  GameObject* canvas = ui::AddCanvas("canvasProbe", 1000);
  DontDestroyOnLoad(canvas);
  Button* b = ui::AddButton(canvas->transform(), "Btn_Probe", UiLayout::Centre({0, -400}, {400, 160}),
                            {"RoundedRect", {0.2f, 0.7f, 0.3f, 1}, "TAP"}, [] { ++g_probeClicks; });
  g_probeButton = b->GetComponent<RectTransform>();
}

// Posts an empty form to `url` through the game's HTTP client; the result
// shows in cf_status().http once it is delivered in a frame.
EMSCRIPTEN_KEEPALIVE void cf_http_probe(const char* url) {
  g_http = {{"pending", true}};
  Http::PostEmptyForm({url, 5, 4096}, [](const HttpResponse& r) {
    g_http = {{"ok", r.ok}, {"status", r.status}, {"error", r.error}, {"bytes", r.body.size()}};
  });
}

// The play so far as a replay log (JSON lines, see platform/replay_log.h):
// what the debug panel's "save replay" offers as a download. The text stays
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* cf_replay_text() {
  g_text = ReplayLog::Text();
  return g_text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* cf_store_get(const char* key) {
  g_text = Store::Get().GetString(key, "");
  return g_text.c_str();
}
}

int main() {
  Log::SetEcho(true);
  Font::SetDefaultPath("/fonts/DejaVuSans.ttf");  // preloaded with the page
  std::string error;
  auto backend = WebBackend::Create(error);
  if (!backend) {
    Log::Error("crowdforge: " + error);
    EM_ASM(
        {
          if (window.cfFatal) window.cfFatal(UTF8ToString($0));
        },
        error.c_str());
    return 1;
  }
  g_backend = backend.get();
  AppOptions options;
  // Every play of the page is recorded in memory for the debug panel's "save replay" (cf_replay_text).
  options.recordInMemory = true;
  const std::string override =
      emscripten_run_script_string("new URLSearchParams(location.search).get('settings') || ''");
  if (!override.empty()) {
    options.settingsFile = "/tmp/settings-override.json";
    std::ofstream(options.settingsFile) << override;
  }
  static App app(options, std::move(backend));
  if (!app.Boot(error)) {
    Log::Error("crowdforge: " + error);
    EM_ASM(
        {
          if (window.cfFatal) window.cfFatal(UTF8ToString($0));
        },
        error.c_str());
    return 1;
  }
  g_app = &app;
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}
