// Renders the game's emblem (presentation/title_logo) to the web page's PNG
// icons through the game's own renderer offscreen, so the icons are the very
// drawing of the splash screen:
//   cf_icon_gen OUT_DIR
// writes icon-192.png, icon-512.png (rounded, transparent corners),
// icon-maskable-192.png, icon-maskable-512.png (full bleed, art inside the
// safe circle) and apple-touch-icon.png (180, full bleed: iOS rounds it).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "backends/offscreen/offscreen_renderer.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui_rect.h"
#include "platform/world.h"
#include "presentation/title_logo.h"

namespace {

using namespace cf;

// Clears the corners outside a rounded square (radius a fifth of the side), smoothly.
void RoundCorners(std::vector<uint8_t>& px, int size) {
  const float radius = float(size) * 0.2f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float cx = std::fmax(radius - (float(x) + 0.5f), (float(x) + 0.5f) - (float(size) - radius));
      float cy = std::fmax(radius - (float(y) + 0.5f), (float(y) + 0.5f) - (float(size) - radius));
      if (cx <= 0 || cy <= 0) continue;
      float d = std::sqrt(cx * cx + cy * cy) - radius;  // > 0 outside the corner's arc
      float cover = std::fmin(1.0f, std::fmax(0.0f, 0.5f - d));
      px[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4 + 3] = uint8_t(255.0f * cover + 0.5f);
    }
}

bool Render(OffscreenRenderer& gl, const std::string& path, int size, bool fullBleed) {
  Screen::SetSize(size, size);
  World w;
  w.MakeCurrent();
  GameObject* canvas = ui::AddCanvas("Icon", 0);
  // The canvas is scaled to fit the reference area: its shorter side here is
  // the square's side in canvas units.
  float side = float(size) / CanvasSpace::Current().scale;
  BuildGameEmblem(canvas->transform(), UiLayout::Centre({0, 0}, {side, side}), fullBleed);
  w.Step(1.0 / 60.0);
  std::vector<uint8_t> px = gl.RenderPixels(w, size, size);
  if (px.empty()) {
    std::fprintf(stderr, "cf_icon_gen: cannot render %dx%d\n", size, size);
    return false;
  }
  if (fullBleed)
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  else
    RoundCorners(px, size);
  std::string error;
  if (!Renderer::WritePng(path, size, size, px, error)) {
    std::fprintf(stderr, "cf_icon_gen: %s\n", error.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cf_icon_gen OUT_DIR\n");
    return 2;
  }
  cf::Log::SetEcho(false);
  std::string error;
  auto gl = cf::OffscreenRenderer::Create(error);
  if (!gl) {
    std::fprintf(stderr, "cf_icon_gen: %s\n", error.c_str());
    return 1;
  }
  const std::string out = argv[1];
  struct Icon {
    const char* name;
    int size;
    bool fullBleed;
  };
  const Icon icons[] = {{"icon-192.png", 192, false},
                        {"icon-512.png", 512, false},
                        {"icon-maskable-192.png", 192, true},
                        {"icon-maskable-512.png", 512, true},
                        {"apple-touch-icon.png", 180, true}};
  bool ok = true;
  for (const Icon& i : icons) ok = Render(*gl, out + "/" + i.name, i.size, i.fullBleed) && ok;
  return ok ? 0 : 1;
}
