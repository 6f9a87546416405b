// The forward renderer shared by the desktop window and the web canvas
// (OpenGL ES 3.0 / WebGL2), also used offscreen for screenshots.
//
// It is an observer: each Render() reads the World's RenderRegistry and the
// main camera and draws, in this order:
//   1. the sun's shadow map: opaque casters (mesh renderers and static
//      batches) into a depth texture around the view's focus, one instanced
//      draw per primitive mesh
//   2. sky and ground: one full-screen pass; each pixel's view ray shows the
//      sky by its elevation or meets the endless ground plane (patches,
//      sun, shadow, fog) and writes that depth
//   3. opaque mesh renderers and static batches, one instanced draw per
//      primitive mesh; surfaces shaded by material (plain, road, pit,
//      checker, tiles) from the mesh's own metric coordinates
//   4. contact blobs under units, one instanced draw
//   5. transparent mesh renderers, particles and trails, back to front,
//      instanced per run of equal meshes
//   6. world-space overlay: health bars, labels and badges as one batch of
//      screen quads through the UI shader, labels in the UI's TTF font (outlined)
//   7. the UI: every canvas in the UI system's draw order, one batched draw of
//      sprite-atlas images (plain, sliced, filled) and font-atlas glyphs
// Lambert shading from the sun with its shadow, hemispheric ambient, a faint
// rim, emission and linear fog. Nothing in the simulation waits on it. Draw
// calls of the last frame are counted so budgets (under 60) can be measured.
// The caller owns the GL context and makes it current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cf {

class World;
struct UiVertex;

struct RenderStats {
  int drawCalls = 0;
  int meshInstances = 0;
  int shadowBlobs = 0;
  int overlayQuads = 0;
  int particles = 0;
  int trailSegments = 0;
  int uiTriangles = 0;
  int shadowCasters = 0;  // instances drawn into the sun's shadow map
  double cpuMs = 0;       // building and submitting the frame on the CPU (not the GPU's work)
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles shaders and uploads meshes; false with the GL log in `error`.
  bool Init(std::string& error);
  bool ready() const { return ready_; }
  // Draws the world into the bound framebuffer of the given pixel size.
  void Render(World& w, int width, int height);
  const RenderStats& stats() const { return stats_; }

  // RGBA rows of the bound framebuffer, top row first.
  static std::vector<uint8_t> ReadPixels(int width, int height);
  // Writes RGBA pixels (top row first) as PNG; false with a reason.
  static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                       std::string& error);

 private:
  struct Impl;
  void RenderUi(World& w, int width, int height);
  // One draw of UI-format triangles (sprite atlas and font atlas) over the frame.
  void DrawUiStream(const std::vector<UiVertex>& v, int width, int height);
  Impl* impl_ = nullptr;
  bool ready_ = false;
  RenderStats stats_;
};

}  // namespace cf
