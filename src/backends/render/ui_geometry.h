// The UI pass's geometry, built on the CPU from the UI system's draw list:
// images (plain, nine-sliced, filled horizontally, vertically or radially)
// as textured triangles from the sprite atlas, text as glyph quads from the
// font atlas, all in one vertex stream so the whole UI is one draw call.
// Masked elements are clipped on the CPU to their mask's rectangle.
// Positions are target pixels, origin bottom-left.
#pragma once

#include <vector>

#include "platform/math.h"

namespace cf {

class World;

struct UiVertex {
  float x, y;
  float u, v;  // into the sprite atlas (mode 0) or the font atlas (mode 1)
  float r, g, b, a;
  float mode;
};

// Appends the UI of the world in draw order; `scale` maps canvas units of
// the current Screen to target pixels (1 when the target is the Screen).
void BuildUiGeometry(World& w, float scale, std::vector<UiVertex>& out);

}  // namespace cf
