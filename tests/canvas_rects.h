// Canvas rectangles for the screen tests that check what covers what: a laid
// out element's box on the canvas, and whether two boxes overlap.
#pragma once

#include <algorithm>

#include "platform/ui_rect.h"

namespace cf::test {

// The axis-aligned canvas rectangle of a laid-out element.
inline Rect CanvasRect(const RectTransform* rt) {
  Vec2 c[4];
  rt->GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Boxes that only touch along an edge do not overlap.
inline bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace cf::test
