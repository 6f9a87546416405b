// The web bundle's entry: boots the app on the WebGL2 canvas with the
// localStorage store and hands the loop to the browser. A few functions are
// exported for the page and its tests: cf_status() (one JSON line: frames,
// scene, pointer presses, draw calls, canvas size, time to first frame) and
// cf_store_set / cf_store_get, which go through the game's store, and
// cf_replay_text(), the play recorded so far for a bug report, and
// cf_probe_screen(), which puts a small persistent screen with one button on
// top of the game so a test can tap through the page's whole input path
// (html5 events, device pixels, the UI's touch routing) and see the click.
// cf_locate(name) answers where the topmost active UI object of that name
// or handler sits (CSS pixels from the canvas's top-left), so a test taps
// the game's own buttons as a finger would. The status also carries the
// longest frame of work after the first (worstFrameMs) and how many took
// over 16 ms: a frame the browser would drop. `run` sums the first 240
// frames after a level's run starts (the first gate, trap and deaths, where
// a browser still runs baseline code and compiles the rest): the page's own
// view of what a player meets when the crowd first moves.
// `?warmup=1` turns on a code warm-up behind the loading screen: each
// frame gives up to 3 ms to presentation/code_warm_up.h, counted in the
// frame's time like any other work. It is off by default: measured on the
// machines we have, it added slow loading-screen frames and did not make
// the first run frames faster.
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
#include "boot/game.h"
#include "platform/device.h"
#include "platform/font.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/replay_log.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "presentation/code_warm_up.h"
#include "runner/player.h"

using namespace cf;

namespace {
App* g_app = nullptr;
WebBackend* g_backend = nullptr;
std::string g_text;
int g_probeClicks = 0;
nlohmann::json g_http;  // the last cf_http_probe result
Ref<RectTransform> g_probeButton;
double g_worstFrameMs = 0, g_mainStartMs = 0, g_bootDoneMs = 0;
long g_worstFrame = 0, g_slowFrames = 0, g_framesRun = 0;
std::unique_ptr<CodeWarmUp> g_warmUp;
int g_warmUpFrames = 0;  // scratch frames the warm-up ran (cf_status)
// What the warm-up may add to a loading-screen frame.
constexpr double kWarmUpMsPerFrame = 3.0;
// The first frames of the first run of this page.
constexpr int kRunFrames = 240;
struct RunFrames {
  int frames = 0, over16 = 0;
  double totalMs = 0, worstMs = 0;
} g_run;

void Frame() {
  if (!g_app || !g_app->running()) return;
  double t0 = emscripten_get_now();
  g_app->Frame();
  if (g_warmUp && g_framesRun > 0) {
    // Only behind the loading screen (and never in the first frame): once
    // the game moves on, play has the frames to itself.
    const bool more = g_app->world().activeSceneName() == kFirstScene && g_warmUp->Run(kWarmUpMsPerFrame);
    g_warmUpFrames = g_warmUp->framesRun();
    if (!more) g_warmUp.reset();
  }
  double ms = emscripten_get_now() - t0;
  // The first frame is the start-up's (its own figure, firstFrameMs).
  if (++g_framesRun > 1) {
    if (ms > g_worstFrameMs) g_worstFrameMs = ms, g_worstFrame = g_framesRun;
    if (ms > 16.0) ++g_slowFrames;
  }
  if (g_run.frames < kRunFrames) {
    Player* p = Player::instanceOrNull();
    if (p && p->running()) {
      ++g_run.frames;
      g_run.totalMs += ms;
      g_run.worstMs = std::max(g_run.worstMs, ms);
      if (ms > 16.0) ++g_run.over16;
    }
  }
}

// The CSS pixel centre of a canvas point, from the canvas's top-left.
nlohmann::json CssPoint(Vec2 canvasPoint) {
  Vec2 px = CanvasSpace::CanvasToScreen(canvasPoint);
  double dpr = double(Screen::width()) / std::max(1.0, g_backend->cssWidth());
  return {{"x", px.x / dpr}, {"y", (Screen::height() - px.y) / dpr}};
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
    j["worstFrameMs"] = g_worstFrameMs;
    // Where the wait before the first frame goes: loading and compiling
    // until main(), the boot, then the first frame itself.
    j["mainStartMs"] = g_mainStartMs;
    j["bootDoneMs"] = g_bootDoneMs;
    j["worstFrame"] = g_worstFrame;
    j["slowFrames"] = g_slowFrames;
    j["warmUpFrames"] = g_warmUpFrames;
    j["run"] = {{"frames", g_run.frames},
                {"meanMs", g_run.frames ? g_run.totalMs / g_run.frames : 0.0},
                {"worstMs", g_run.worstMs},
                {"over16", g_run.over16}};
    const ScreenInsets& in = Screen::safeAreaInsets();
    j["safeArea"] = {in.top, in.right, in.bottom, in.left};
    j["vibrations"] = Haptics::requests();
    if (!g_http.is_null()) j["http"] = g_http;
    if (RectTransform* rt = g_probeButton.get()) {
      // The button's centre in CSS pixels from the canvas's top-left, where a test clicks.
      j["probe"] = CssPoint(rt->WorldCenter());
      j["probe"]["clicks"] = g_probeClicks;
    }
  }
  g_text = j.dump();
  return g_text.c_str();
}

// The page's safe-area insets (CSS pixels of the canvas's own edges that a
// notch or rounded corner covers), measured by the page on load, resize and
// rotation; the UI relays out within them on its next frame.
EMSCRIPTEN_KEEPALIVE void cf_set_safe_area(double top, double right, double bottom, double left) {
  double dpr = g_backend ? double(Screen::width()) / std::max(1.0, g_backend->cssWidth()) : 1.0;
  Screen::SetSafeAreaInsets({float(top * dpr), float(right * dpr), float(bottom * dpr), float(left * dpr)});
  if (g_app)
    if (UiSystem* ui = g_app->world().FindSystem<UiSystem>()) ui->Refresh();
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

// The topmost active UI object named `name` (or whose button calls a handler
// of that name): {"x", "y"} in CSS pixels and whether it takes a tap now;
// {} when there is none.
EMSCRIPTEN_KEEPALIVE const char* cf_locate(const char* name) {
  nlohmann::json j = nlohmann::json::object();
  UiSystem* ui = g_app ? g_app->world().FindSystem<UiSystem>() : nullptr;
  if (ui) {
    ui->Refresh();
    const auto& list = ui->drawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      GameObject* go = it->graphic->gameObject();
      Button* b = go->GetComponent<Button>();
      if (go->name != name && !(b && b->handlerName == name)) continue;
      Vec2 centre = it->rect->WorldCenter();
      j = CssPoint(centre);
      UiBehaviour* handler = UiSystem::PressHandlerFor(go);
      const UiDrawItem* hit = ui->Raycast(centre);
      j["interactable"] = handler && handler->IsInteractable() && it->interactable && hit &&
                          UiSystem::PressHandlerFor(hit->graphic->gameObject()) == handler;
      break;
    }
  }
  g_text = j.dump();
  return g_text.c_str();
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
  g_mainStartMs = emscripten_get_now();
  Log::SetEcho(true);
  // Preloaded with the page's content: DejaVu Sans cut to the game's characters.
  Font::SetDefaultPath("/content/fonts/game-glyphs.ttf");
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
  // The phone's vibration motor, where the browser has one (Android's; iOS has none).
  Haptics::SetVibrator([](int ms) {
    EM_ASM(
        {
          if (navigator.vibrate) navigator.vibrate($0);
        },
        ms);
  });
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
  g_bootDoneMs = emscripten_get_now();
  if (emscripten_run_script_int("new URLSearchParams(location.search).get('warmup') === '1' ? 1 : 0") == 1)
    g_warmUp = std::make_unique<CodeWarmUp>();
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}
