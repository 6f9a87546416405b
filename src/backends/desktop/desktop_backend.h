// The desktop backend: a GLFW window in portrait (540 x 960 by default,
// resizable, HiDPI-aware: the Screen is the framebuffer in pixels), an
// OpenGL ES 3 context drawn by the shared Renderer, the mouse as the single
// touch, OpenAL Soft playback, xdg-open for web addresses. Focus loss and
// iconify are app pause / resume; closing the window is app quit; F12 writes
// a screenshot next to the working directory. Escape is passed on as a key
// (the popup host closes its top popup on it).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "backends/render/renderer.h"
#include "platform/backend.h"

struct GLFWwindow;

namespace cf {

class OpenAlMixer;

class DesktopBackend : public Backend {
 public:
  // nullptr with a reason when no window or context can be made.
  static std::unique_ptr<DesktopBackend> Create(int width, int height, std::string& error);
  ~DesktopBackend() override;

  const char* name() const override { return "desktop"; }
  bool PollEvents(World& w) override;
  double FrameDeltaSeconds() override;
  void Present(World& w) override;
  bool Screenshot(World& w, const std::string& path, std::string& error) override;
  const RenderStats& renderStats() const { return renderer_->stats(); }

 private:
  DesktopBackend() = default;
  static void OnFramebufferSize(GLFWwindow* win, int w, int h);
  static void OnCursor(GLFWwindow* win, double x, double y);
  static void OnMouseButton(GLFWwindow* win, int button, int action, int mods);
  static void OnKey(GLFWwindow* win, int key, int scancode, int action, int mods);
  static void OnChar(GLFWwindow* win, unsigned int codepoint);
  static void OnFocus(GLFWwindow* win, int focused);
  static void OnIconify(GLFWwindow* win, int iconified);

  GLFWwindow* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_ = std::make_unique<Renderer>();
  std::unique_ptr<OpenAlMixer> mixer_;
  World* polling_ = nullptr;  // the world whose events are being delivered
  bool focused_ = true, iconified_ = false;
  bool screenshotRequested_ = false;
  std::chrono::steady_clock::time_point last_;
  bool firstFrame_ = true;
};

}  // namespace cf
