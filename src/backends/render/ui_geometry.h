// The UI pass's geometry, built on the CPU from the UI system's draw list:
// images (plain, nine-sliced, filled horizontally, vertically or radially)
// as textured triangles from the sprite atlas, text as glyph quads from the
// font atlas, all in one vertex stream so the whole UI is one draw call.
// Masked elements are clipped on the CPU to their mask's rectangle.
// Positions are target pixels, origin bottom-left.
#pragma once

#include <string_view>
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

// The world overlay shares the UI's vertex stream and shader, so bars and
// labels are one draw and labels are set in the same anti-aliased TTF font.
//
// A solid rectangle (health bars), sampled from the atlas's white cell.
void AppendSolidQuad(std::vector<UiVertex>& out, float x0, float y0, float x1, float y1, Color c);
// A sprite of the atlas (a badge's disc) stretched over a rectangle, tinted.
void AppendSpriteQuad(std::vector<UiVertex>& out, std::string_view sprite, float x0, float y0, float x1, float y1,
                      Color c);
// One line of text centred on `centreX` with its baseline at `baselineY`,
// scaled so a capital letter is `capPx` pixels tall. With `outline` the
// glyphs are first laid down in `outlineColor` at offsets around the pen
// (a ring a tenth of the cap height wide), then filled; both in this stream,
// outline first, so the fill always lands on top. The fill is doubled a
// hair to the right for a bolder stroke than the regular face gives.
void AppendWorldLabel(std::vector<UiVertex>& out, std::string_view text, float centreX, float baselineY, float capPx,
                      Color color, bool outline, Color outlineColor);

}  // namespace cf
