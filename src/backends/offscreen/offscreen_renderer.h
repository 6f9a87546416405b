// Offscreen rendering for the headless backend: an EGL context on Mesa's
// surfaceless platform (no X, no window) with a framebuffer object the size
// of the Screen, driving the shared Renderer. Made only when --offscreen is
// given, so ordinary headless runs need no GL at all. Frames are drawn on
// demand (a screenshot), not every frame: the scene is the same either way
// and scripted runs stay fast.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backends/render/renderer.h"

namespace cf {

class HeadlessBackend;
class World;

class OffscreenRenderer {
 public:
  // nullptr with a reason when no EGL / GLES 3 context can be had.
  static std::unique_ptr<OffscreenRenderer> Create(std::string& error);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Draws the world at width x height; RGBA rows, top first.
  std::vector<uint8_t> RenderPixels(World& w, int width, int height);
  // Draws at the Screen's size and writes a PNG.
  bool Screenshot(World& w, const std::string& path, std::string& error);
  const RenderStats& stats() const { return renderer_->stats(); }

  // Hooks this renderer into the backend's screenshot hook; the renderer
  // must outlive the backend's use of it.
  void AttachTo(HeadlessBackend& backend);

 private:
  OffscreenRenderer() = default;
  bool EnsureTarget(int width, int height);
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  std::unique_ptr<Renderer> renderer_ = std::make_unique<Renderer>();
};

}  // namespace cf
