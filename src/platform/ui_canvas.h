// Canvases, canvas groups and the drawable UI elements (images).
//
// A Canvas with no canvas above it is a root: it covers the whole screen
// and is drawn in the order of its sortingOrder (ties: creation order). A
// canvas inside another one draws with its parent unless it overrides the
// sorting, in which case it becomes a layer of its own among the roots (the
// popup host raises the currency counters over the popups that way).
//
// A CanvasGroup multiplies down the tree: alpha multiplies, interactable
// and blocksRaycasts are and-ed, until a group that ignores its parents.
// Graphics (Image, Text) carry a colour; they are what the pointer hits
// when raycastTarget is on.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui_rect.h"

namespace cf {

class Canvas : public UiPart {
 public:
  Kind uiKind() const override { return Kind::Canvas; }
  int sortingOrder = 0;
  // Only meaningful on a nested canvas: draw as a layer of its own.
  bool overrideSorting = false;

  bool isRootCanvas() const;
  // The order this canvas's layer sorts by (its own, or its root's).
  int effectiveSortingOrder() const;

  void Awake() override;
};

class CanvasGroup : public UiPart {
 public:
  Kind uiKind() const override { return Kind::Group; }
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// The product of every group from `go` up to its canvas root.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState EffectiveGroupState(const GameObject* go);

class Graphic : public UiPart {
 public:
  Kind uiKind() const override { return Kind::Graphic; }
  Color color = Color::White();
  // Whether the pointer can hit this graphic.
  bool raycastTarget = true;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial360: 0 bottom, 1 right, 2 top, 3 left (where the sweep starts).
  enum Origin { kOriginLeft = 0, kOriginRight = 1, kOriginBottom = 0, kOriginTop = 1 };
  enum RadialOrigin { kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3 };

  std::string sprite;  // name in the sprite atlas; empty draws a plain rectangle
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1.0f;  // read clamped to 0..1; NaN reads as 0

  float clampedFillAmount() const;
  // Whether a point of the rectangle, in 0..1 of its width and height, is
  // inside the filled part (the renderer draws exactly that part).
  bool FillContains(Vec2 normalized) const;
};

// Children outside this rectangle are neither drawn nor hit (scroll views).
class RectMask : public UiPart {
 public:
  Kind uiKind() const override { return Kind::Mask; }
};

}  // namespace cf
