// Rect transforms and the spaces a screen position can be read in.
//
// The UI is laid out on a 1080 x 1920 reference canvas that the screen
// scales to with "expand": the scale is the smaller of the two axis ratios,
// so the whole reference area is visible and the longer side of the screen
// grows the canvas (a 9:19.5 phone gets a taller canvas, a 3:4 tablet a wider
// one). Canvas units have their origin at the bottom-left of the screen, y
// up, like screen pixels; reference coordinates are canvas coordinates of
// the centred 1080 x 1920 area (what the driver's press X Y speaks).
//
// A RectTransform sits next to the object's Transform: anchors, pivot,
// anchored position and size delta say where the rectangle is inside the
// parent's; scale and z rotation stay on the Transform (so tweens of scale
// and rotation work on UI as on anything else). The layout pass writes the
// pivot's place into Transform::localPosition; when something else moved
// the Transform since (a move tween, SetPosition), the layout adopts that
// move into anchoredPosition instead of undoing it.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace cf {

class Camera;

inline constexpr Vec2 kReferenceResolution{1080.0f, 1920.0f};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  Rect Intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

// How a screen of `screenPixels` shows the reference canvas ("expand").
struct CanvasFit {
  float scale = 1;       // screen pixels per canvas unit
  Vec2 size;             // canvas size in canvas units (>= the reference on both axes)
  Vec2 referenceOrigin;  // canvas position of the reference area's bottom-left
};
CanvasFit FitCanvas(Vec2 screenPixels, Vec2 reference = kReferenceResolution);

// Conversions between screen pixels, viewport (0..1), canvas units,
// reference coordinates and the world (through a camera). All read the
// current Screen size.
class CanvasSpace {
 public:
  static CanvasFit Current();
  static Vec2 ScreenToCanvas(Vec2 screen);
  static Vec2 CanvasToScreen(Vec2 canvas);
  static Vec2 ViewportToCanvas(Vec2 viewport);
  static Vec2 CanvasToViewport(Vec2 canvas);
  static Vec2 ReferenceToCanvas(Vec2 reference);
  static Vec2 CanvasToReference(Vec2 canvas);
  static Vec2 ReferenceToScreen(Vec2 reference) { return CanvasToScreen(ReferenceToCanvas(reference)); }
  static Vec2 ScreenToReference(Vec2 screen) { return CanvasToReference(ScreenToCanvas(screen)); }
  // A world point as the camera shows it on the canvas; z is the distance
  // in front of the camera (negative: behind it).
  static Vec3 WorldToCanvasPoint(const Camera& camera, Vec3 world);
  // The world point under a canvas position at `depth` in front of the camera.
  static Vec3 CanvasToWorldPoint(const Camera& camera, Vec2 canvas, float depth);
  // A world point relative to the canvas centre: the anchored position of an
  // element anchored at the middle that should sit over that point.
  static Vec2 WorldToCanvasCentred(const Camera& camera, Vec3 world);
};

// Base of the UI's own components, so the layout pass can sort an
// object's components with one cast each instead of one lookup per kind.
class UiPart : public Component {
 public:
  UiPart() { uiPart_ = true; }
  enum class Kind { Rect, Canvas, Group, Graphic, Mask, VerticalLayout, Behaviour };
  virtual Kind uiKind() const = 0;
};

class RectTransform : public UiPart {
 public:
  Kind uiKind() const override { return Kind::Rect; }
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Both anchors at one point.
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // The rectangle in the element's own space (pivot at the origin), as of the
  // last layout pass.
  Rect rect() const { return rect_; }
  Vec2 size() const { return rect_.size(); }
  // Sets sizeDelta so the laid-out size becomes `size` under the current parent.
  void SetSize(Vec2 size);

  // Canvas-space corners (bottom-left, top-left, top-right, bottom-right),
  // through scale and rotation.
  void GetWorldCorners(Vec2 out[4]) const;
  Vec2 WorldCenter() const;
  // The canvas point in this rectangle's own space; false when the
  // transform cannot be inverted (a scale of 0).
  bool CanvasToLocal(Vec2 canvas, Vec2& local) const;
  bool ContainsCanvasPoint(Vec2 canvas) const;
  // A screen pixel in this rectangle's own space (as common engines offer it).
  bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const;

  // Layout, called by the UI system top-down with the parent's laid-out
  // rectangle (in the parent's own space).
  void Layout(const Rect& parentRect);
  // A root canvas covers the whole canvas.
  void LayoutAsRoot(Vec2 canvasSize);

 private:
  Rect rect_{-50, -50, 100, 100};
  Rect parentRect_{};
  Vec2 writtenPosition_{};
  Vec2 writtenAnchored_{};
  bool laidOut_ = false;
};

// Stacks the active child rectangles top-down at full width (a scroll
// list's content): each child keeps its own height; with fitHeight the
// element's height becomes the stack's. Applied by the layout pass before
// the element itself is laid out.
class VerticalLayout : public UiPart {
 public:
  Kind uiKind() const override { return Kind::VerticalLayout; }
  float spacing = 0;
  float paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
  bool fitHeight = true;

  void Arrange();
};

}  // namespace cf
