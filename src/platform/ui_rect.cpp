/*
 * Fits the canvas to the screen, converts positions between the coordinate spaces, and turns
 * anchors into rectangles. The conversions go through CanvasSpace::Current(), which computes the
 * fit afresh on each call. Layout needs the parent's rectangle first, so parents go before
 * children, and a VerticalLayout must arrange its children before they are laid out. Layout stores
 * the rectangle and writes the Transform; the corner and hit queries then combine that stored
 * rectangle with the current matrix.
 */
#include "platform/ui_rect.h"

#include "platform/camera.h"
#include "platform/device.h"

namespace cf {

Rect Rect::Intersect(const Rect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
  // Rectangles that don't overlap give a width or height of 0, never a negative one.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

CanvasFit FitCanvas(Vec2 screen, Vec2 ref) {
  CanvasFit f;
  // A size of zero would lead to a division by zero below; the result keeps scale 1 and origin 0
  // instead.
  if (screen.x <= 0 || screen.y <= 0 || ref.x <= 0 || ref.y <= 0) {
    f.size = ref;
    return f;
  }
  // For a 1536 x 2048 screen the ratios are 1.422 and 1.067; the smaller gives a 1440 x 1920
  // canvas with the reference area starting at x = 180.
  f.scale = std::min(screen.x / ref.x, screen.y / ref.y);
  f.size = {screen.x / f.scale, screen.y / f.scale};
  f.referenceOrigin = (f.size - ref) * 0.5f;
  return f;
}

CanvasFit CanvasSpace::Current() { return FitCanvas({float(Screen::width()), float(Screen::height())}); }
Vec2 CanvasSpace::ScreenToCanvas(Vec2 s) { return s / Current().scale; }
Vec2 CanvasSpace::CanvasToScreen(Vec2 c) { return c * Current().scale; }
Vec2 CanvasSpace::ViewportToCanvas(Vec2 v) {
  Vec2 size = Current().size;
  return {v.x * size.x, v.y * size.y};
}
Vec2 CanvasSpace::CanvasToViewport(Vec2 c) {
  Vec2 size = Current().size;
  return {c.x / size.x, c.y / size.y};
}
Vec2 CanvasSpace::ReferenceToCanvas(Vec2 r) { return r + Current().referenceOrigin; }
Vec2 CanvasSpace::CanvasToReference(Vec2 c) { return c - Current().referenceOrigin; }

Vec3 CanvasSpace::WorldToCanvasPoint(const Camera& cam, Vec3 world) {
  Vec3 s = cam.WorldToScreenPoint(world);
  Vec2 c = ScreenToCanvas({s.x, s.y});
  return {c.x, c.y, s.z};
}

Vec3 CanvasSpace::CanvasToWorldPoint(const Camera& cam, Vec2 canvas, float depth) {
  Vec2 s = CanvasToScreen(canvas);
  return cam.ScreenToWorldPoint({s.x, s.y, depth});
}

Vec2 CanvasSpace::WorldToCanvasCentred(const Camera& cam, Vec3 world) {
  Vec3 c = WorldToCanvasPoint(cam, world);
  return Vec2{c.x, c.y} - Current().size * 0.5f;
}

// ----- RectTransform ---------------------------------------------------------

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void RectTransform::Layout(const Rect& pr) {
  parentRect_ = pr;
  Vec2 psize = pr.size();
  Vec2 boxMin = pr.min() + Mul(anchorMin, psize);
  Vec2 boxSize = Mul(anchorMax - anchorMin, psize);
  // With anchors (0,1) to (1,1) and pivot (0.5,1) in a parent rectangle {-540,-960,1080,1920},
  // this point is (0,960); a sizeDelta of (-40,200) then makes the size 1040 x 200.
  Vec2 anchorRef = boxMin + Mul(boxSize, pivot);
  Vec2 size = boxSize + sizeDelta;

  Transform* t = transform();
  Vec3 lp = t->localPosition();
  // A move of the Transform since our last write (tween, SetPosition) wins
  // unless the anchored position itself was changed as well.
  if (laidOut_ && anchoredPosition == writtenAnchored_ && (lp.x != writtenPosition_.x || lp.y != writtenPosition_.y))
    anchoredPosition = Vec2{lp.x, lp.y} - anchorRef;

  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  Vec2 pos = anchorRef + anchoredPosition;
  if (!laidOut_ || pos.x != lp.x || pos.y != lp.y) t->SetLocalPosition({pos.x, pos.y, lp.z});
  // The next pass compares against these two values to tell a moved Transform from an edited
  // anchoredPosition, so they must be stored after every write.
  writtenPosition_ = pos;
  writtenAnchored_ = anchoredPosition;
  laidOut_ = true;
}

void RectTransform::LayoutAsRoot(Vec2 canvasSize) {
  // A root screen fills the canvas less the safe-area insets, so HUD
  // corners and popups keep clear of notches and rounded corners.
  const ScreenInsets& px = Screen::safeAreaInsets();
  const float scale = CanvasSpace::Current().scale;
  const Vec2 lo{px.left / scale, px.bottom / scale};
  const Vec2 size{canvasSize.x - (px.left + px.right) / scale, canvasSize.y - (px.top + px.bottom) / scale};
  const Vec2 centre = lo + size * 0.5f;
  // Anchors, pivot, size and position are overwritten on every call, so values set on a root from
  // outside don't last.
  anchorMin = {0, 0};
  anchorMax = {0, 0};
  pivot = {0.5f, 0.5f};
  sizeDelta = size;
  anchoredPosition = centre;
  rect_ = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  parentRect_ = {0, 0, canvasSize.x, canvasSize.y};
  Transform* t = transform();
  Vec3 want{centre.x, centre.y, 0};
  if (!ApproxEqual(t->position(), want, 0.0f)) t->SetPosition(want);
  // The local position is read back because it can differ from the canvas position when the root
  // has a parent.
  writtenPosition_ = {t->localPosition().x, t->localPosition().y};
  writtenAnchored_ = anchoredPosition;
  laidOut_ = true;
}

// Only sizeDelta changes here; size() follows at the next layout. With anchors spanning a
// 1080-wide parent, a width of 1000 stores -80.
void RectTransform::SetSize(Vec2 size) { sizeDelta = size - Mul(anchorMax - anchorMin, parentRect_.size()); }

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  const Mat4& m = transform()->localToWorldMatrix();
  Vec2 lo = rect_.min(), hi = rect_.max();
  Vec2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
  for (int i = 0; i < 4; ++i) {
    Vec3 w = m.MultiplyPoint({local[i].x, local[i].y, 0});
    out[i] = {w.x, w.y};
  }
}

Vec2 RectTransform::WorldCenter() const {
  Vec2 c = rect_.center();
  Vec3 w = transform()->localToWorldMatrix().MultiplyPoint({c.x, c.y, 0});
  return {w.x, w.y};
}

bool RectTransform::CanvasToLocal(Vec2 canvas, Vec2& local) const {
  // Solve in the plane z = 0 of the element through its 2D axes, which keeps
  // the answer exact for scale and z rotation without a 4x4 inverse.
  const Mat4& m = transform()->localToWorldMatrix();
  float a = m.at(0, 0), b = m.at(0, 1), c = m.at(1, 0), d = m.at(1, 1);
  float det = a * d - b * c;
  // `local` stays unset on failure, so callers must check the result before reading it.
  if (std::fabs(det) < 1e-12f) return false;
  float px = canvas.x - m.at(0, 3), py = canvas.y - m.at(1, 3);
  local = {(d * px - b * py) / det, (-c * px + a * py) / det};
  return true;
}

bool RectTransform::ContainsCanvasPoint(Vec2 canvas) const {
  Vec2 local;
  return CanvasToLocal(canvas, local) && rect_.Contains(local);
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const {
  return CanvasToLocal(CanvasSpace::ScreenToCanvas(screen), local);
}

void VerticalLayout::Arrange() {
  float y = paddingTop;
  bool any = false;
  for (Transform* ch : transform()->children()) {
    GameObject* go = ch->gameObject();
    if (!go->activeSelf() || go->destroyRequested()) continue;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) continue;
    if (any) y += spacing;
    // The height has to be read before the anchors change: with stretched anchors sizeDelta.y is
    // only a difference from the parent's height.
    float h = rt->sizeDelta.y;
    if (rt->anchorMin.y != rt->anchorMax.y) h = rt->size().y;  // keep the height it had
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    // Paddings of 30 left and 10 right shift the centre by 10 and narrow the child by 40, so in a
    // 1080-wide parent it spans 30 to 1070.
    rt->anchoredPosition = {(paddingLeft - paddingRight) * 0.5f, -y};
    rt->sizeDelta = {-(paddingLeft + paddingRight), h};
    y += h;
    any = true;
  }
  y += paddingBottom;
  // With vertically stretched anchors sizeDelta.y isn't the height, so such an element keeps its
  // own.
  if (fitHeight)
    if (RectTransform* self = GetComponent<RectTransform>(); self && self->anchorMin.y == self->anchorMax.y)
      self->sizeDelta.y = y;
}

}  // namespace cf
