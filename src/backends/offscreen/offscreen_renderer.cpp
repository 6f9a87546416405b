/*
 * Draws worlds without a window or surface, into a framebuffer object on a surfaceless EGL
 * context. Create sets up the display, context and renderer; RenderPixels sizes the target, draws
 * and reads the pixels back; Screenshot writes them as a PNG. AttachTo makes a headless backend
 * use this for its screenshots. Methods that draw make the context current first, through
 * EnsureTarget.
 */
#include "backends/offscreen/offscreen_renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "backends/headless/headless_backend.h"
#include "platform/device.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The pair expands to nothing without AddressSanitizer, so the guard below then costs nothing.
#define CF_LSAN_DISABLE() __lsan_disable()
#define CF_LSAN_ENABLE() __lsan_enable()
#else
#define CF_LSAN_DISABLE()
#define CF_LSAN_ENABLE()
#endif

namespace cf {
namespace {
// Mesa's EGL and driver loader keep a few allocations for the life of the
// process (dlopen'ed driver tables); they are not ours to free, so the leak
// checker is told to look away while the context is made and torn down.
struct DriverAllocations {
  // Tied to scope so that every early return turns leak checking back on.
  DriverAllocations() { CF_LSAN_DISABLE(); }
  ~DriverAllocations() { CF_LSAN_ENABLE(); }
};
}  // namespace

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(std::string& error) {
  DriverAllocations quiet;
  // The platform display call is an extension, so it must be looked up at run time and may be
  // absent.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    error = "offscreen: EGL has no eglGetPlatformDisplayEXT";
    return nullptr;
  }
  // The surfaceless platform needs no X11 or Wayland server, which lets this run on a machine
  // without a display.
  EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
    error = "offscreen: cannot open the surfaceless EGL display (is Mesa installed?)";
    return nullptr;
  }
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint cfgAttr[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig cfg = nullptr;
  EGLint n = 0;
  if (!eglChooseConfig(dpy, cfgAttr, &cfg, 1, &n) || n < 1) {
    // Pbuffer support is only a preference, as no EGL surface is ever created; the second try asks
    // for OpenGL ES 3 alone.
    const EGLint anyAttr[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    if (!eglChooseConfig(dpy, anyAttr, &cfg, 1, &n) || n < 1) {
      eglTerminate(dpy);
      error = "offscreen: no EGL config with OpenGL ES 3";
      return nullptr;
    }
  }
  const EGLint ctxAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, cfg, EGL_NO_CONTEXT, ctxAttr);
  // Both surfaces are EGL_NO_SURFACE, which works only where the driver supports surfaceless
  // contexts; a refusal is reported as an error.
  if (ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    if (ctx != EGL_NO_CONTEXT) eglDestroyContext(dpy, ctx);
    eglTerminate(dpy);
    error = "offscreen: cannot make an OpenGL ES 3 context current without a surface";
    return nullptr;
  }
  std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer);
  // Once these are set the destructor owns the display and context, so a failed Init below needs
  // no cleanup of its own.
  r->display_ = dpy;
  r->context_ = ctx;
  if (!r->renderer_->Init(error)) return nullptr;
  return r;
}

OffscreenRenderer::~OffscreenRenderer() {
  if (!display_) return;
  DriverAllocations quiet;
  // GL deletes act on the current context, which may have changed since the last frame.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  GLuint rbs[] = {color_, depth_};
  // If nothing was ever rendered both names are 0, which GL ignores.
  glDeleteRenderbuffers(2, rbs);
  renderer_.reset();  // its GL objects go while the context is still current
  // The context is released before it is destroyed; EGL would otherwise put off destroying it
  // while it is current.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
  eglTerminate(display_);
}

bool OffscreenRenderer::EnsureTarget(int width, int height) {
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  // An unchanged size keeps the storage and only rebinds, since another framebuffer may have been
  // bound in between.
  if (fbo_ && width == width_ && height == height_) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
  }
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  // The names are made once, but the storage is allocated again at each new size, replacing the
  // old.
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  width_ = width;
  height_ = height;
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::vector<uint8_t> OffscreenRenderer::RenderPixels(World& w, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  DriverAllocations quiet;  // the driver compiles and caches shader variants on first draws
  // An empty vector stands for failure, whether from a bad size or an incomplete framebuffer;
  // Screenshot relies on this.
  if (!EnsureTarget(width, height)) return {};
  renderer_->Render(w, width, height);
  return Renderer::ReadPixels(width, height);
}

bool OffscreenRenderer::Screenshot(World& w, const std::string& path, std::string& error) {
  // Uses the game's Screen size, so the picture matches the layout the game computed.
  int width = Screen::width(), height = Screen::height();
  auto t0 = std::chrono::steady_clock::now();
  std::vector<uint8_t> px = RenderPixels(w, width, height);
  auto t1 = std::chrono::steady_clock::now();
  if (px.empty()) {
    error = "offscreen: cannot render a " + std::to_string(width) + "x" + std::to_string(height) + " frame";
    return false;
  }
  // Figures for look work: what the frame cost to submit and how it batched.
  if (std::getenv("CF_RENDER_STATS")) {
    // Goes to stderr, apart from normal output. The second time spans the whole RenderPixels call,
    // including the wait for the pixels to be read back.
    const RenderStats& s = renderer_->stats();
    std::fprintf(stderr,
                 "render %s: draws=%d instances=%d shadowCasters=%d overlayQuads=%d uiTriangles=%d "
                 "cpu=%.2fms frame+readback=%.1fms\n",
                 path.c_str(), s.drawCalls, s.meshInstances, s.shadowCasters, s.overlayQuads, s.uiTriangles, s.cpuMs,
                 std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return Renderer::WritePng(path, width, height, px, error);
}

void OffscreenRenderer::AttachTo(HeadlessBackend& backend) {
  // The hook keeps a plain pointer to this renderer, so the renderer must outlive any use of it by
  // the backend. presenter is left alone, so ordinary frames are not drawn.
  backend.screenshotter = [this](World& w, const std::string& path, std::string& error) {
    return Screenshot(w, path, error);
  };
}

}  // namespace cf
