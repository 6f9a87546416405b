#include "backends/web/web_backend.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "backends/audio/openal_mixer.h"
#include "backends/web/fetch_http.h"
#include "backends/web/web_store.h"
#include "platform/application.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/world.h"

namespace cf {
namespace {

constexpr const char* kCanvas = "#canvas";

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* b = static_cast<WebBackend*>(user);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0)
    b->PointerDown(float(e->targetX), float(e->targetY));
  else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0)
    b->PointerUp();
  else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
    b->PointerAt(float(e->targetX), float(e->targetY));
  return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* b = static_cast<WebBackend*>(user);
  // The first changed touch drives the single pointer; multi-touch is off.
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
      b->PointerDown(float(t.targetX), float(t.targetY));
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
      b->PointerAt(float(t.targetX), float(t.targetY));
    else
      b->PointerUp();
    break;
  }
  return EM_TRUE;  // no emulated mouse events after a touch
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  static_cast<WebBackend*>(user)->VisibilityChanged(e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
  // A lost context cannot be trusted to come back with our buffers: keep the
  // progress and start over from a fresh page.
  Store::Get().Save();
  emscripten_run_script("window.location.reload()");
  return EM_TRUE;
}

// The canvas's size in device pixels for its CSS box.
void CanvasPixels(double& dpr, double& cssW, int& w, int& h) {
  double cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  dpr = std::max(1.0, emscripten_get_device_pixel_ratio());
  w = std::max(1, int(cssW * dpr + 0.5));
  h = std::max(1, int(cssH * dpr + 0.5));
}

// Setting a canvas's size, even to the size it has, drops and reallocates
// its drawing buffer (tens of milliseconds for a multisampled one on a
// phone-sized screen): only a real change does it.
void SetCanvasPixels(int w, int h) {
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
  if (cw != w || ch != h) emscripten_set_canvas_element_size(kCanvas, w, h);
}

}  // namespace

std::unique_ptr<WebBackend> WebBackend::Create(std::string& error) {
  {
    // Sized before the context exists, the drawing buffer is made once at
    // its real size instead of at the default 300 x 150 and again.
    double dpr = 1, cssW = 0;
    int w = 1, h = 1;
    CanvasPixels(dpr, cssW, w, h);
    SetCanvasPixels(w, h);
  }
  EmscriptenWebGLContextAttributes attr;
  emscripten_webgl_init_context_attributes(&attr);
  attr.majorVersion = 2;
  attr.minorVersion = 0;
  attr.alpha = EM_FALSE;
  attr.depth = EM_TRUE;
  attr.antialias = EM_TRUE;
  attr.preserveDrawingBuffer = EM_TRUE;  // lets tests read the canvas back
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attr);
  if (ctx <= 0) {
    error = "this browser gives no WebGL2 context";
    return nullptr;
  }
  emscripten_webgl_make_context_current(ctx);
  std::unique_ptr<WebBackend> b(new WebBackend);
  if (!b->renderer_->Init(error)) return nullptr;
  Store::Set(std::make_unique<WebStore>("crowdforge"));
  Http::SetClient(std::make_unique<FetchHttpClient>());
  emscripten_set_mousedown_callback(kCanvas, b.get(), EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, b.get(), EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(kCanvas, b.get(), EM_TRUE, OnMouse);
  emscripten_set_touchstart_callback(kCanvas, b.get(), EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, b.get(), EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, b.get(), EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, b.get(), EM_TRUE, OnTouch);
  emscripten_set_visibilitychange_callback(b.get(), EM_TRUE, OnVisibility);
  emscripten_set_webglcontextlost_callback(kCanvas, b.get(), EM_TRUE, OnContextLost);
  b->mixer_ = std::make_unique<OpenAlMixer>();
  b->FitCanvas();
  Device::SetPlatform(RuntimePlatform::WebGLPlayer);
  Device::SetUrlOpener([](const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return;
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  });
  // A saved text file becomes a download the browser offers the player.
  Device::SetTextFileSaver([](const std::string& name, const std::string& text) -> std::string {
    EM_ASM(
        {
          var a = document.createElement('a');
          var url = URL.createObjectURL(new Blob([UTF8ToString($1)], {
            type:
              'text/plain'
          }));
          a.href = url;
          a.download = UTF8ToString($0);
          document.body.appendChild(a);
          a.click();
          document.body.removeChild(a);
          setTimeout(
              function() { URL.revokeObjectURL(url); }, 10000);
        },
        name.c_str(), text.c_str());
    return "download " + name;
  });
  // The browser's own answer: offline when the device has no connection.
  Device::SetConnectivitySource([] { return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0; });
  return b;
}

WebBackend::~WebBackend() = default;

void WebBackend::FitCanvas() {
  double cssW = 0;
  int w = 1, h = 1;
  CanvasPixels(dpr_, cssW, w, h);
  cssWidth_ = std::max(1.0, cssW);
  if (w != width_ || h != height_) {
    SetCanvasPixels(w, h);
    width_ = w;
    height_ = h;
    Screen::SetSize(w, h, float(160.0 * dpr_));
  }
}

void WebBackend::PointerAt(float x, float y) {
  Input::SetPointerPosition({float(x * dpr_), float(height_ - y * dpr_)});
}
void WebBackend::PointerDown(float x, float y) {
  PointerAt(x, y);
  Input::PointerDown();
  ++presses_;
}
void WebBackend::PointerUp() { Input::PointerUp(); }

void WebBackend::VisibilityChanged(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (world_) Application::SetPaused(*world_, hidden);
  if (mixer_) mixer_->SetSuspended(hidden);
  if (hidden) Store::Get().Save();
}

bool WebBackend::PollEvents(World& w) {
  // html5 callbacks arrive between frames, so this frame's flags were
  // cleared at the end of the previous frame (Present), not here.
  world_ = &w;
  FitCanvas();
  return true;
}

double WebBackend::FrameDeltaSeconds() {
  double now = emscripten_get_now();
  double dt = lastMs_ > 0 ? (now - lastMs_) / 1000.0 : 1.0 / 60.0;
  lastMs_ = now;
  return dt;
}

void WebBackend::Present(World& w) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  renderer_->Render(w, width_, height_);
  if (mixer_) mixer_->Sync(w);
  if (frames_++ == 0) firstFrameMs_ = emscripten_get_now();
  Input::BeginFrame();
}

}  // namespace cf
