// The UI system: layout, draw order and touch routing, in the frame's first
// slot (OnFrameBegin, before Start and Update), so IsPointerOverUI() and
// every click handler have run by the time game code reads input in Update.
//
// Routing follows the finger: a press goes to the topmost graphic under the
// pointer whose canvas groups let touches through; the nearest element above
// it that takes presses (a button, a toggle …) gets the press, and the
// nearest that takes drags (a scroll list, a slider) gets the drag once the
// finger has moved past a small threshold. When the drag goes to another
// element than the press, the press is cancelled — scrolling a list never
// clicks the button the finger started on. A release over the pressed
// element clicks it. A graphic with no handler above it (a full-screen
// blocker, a panel background) still swallows the touch.
//
// Draw order: layers (root canvases and nested canvases that override their
// sorting) by sortingOrder, ties in creation order; inside a layer, the
// hierarchy depth-first, later siblings on top. The topmost hit is the last
// in that order. The renderer reads the same list (`drawList()`).
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui_canvas.h"
#include "platform/world.h"

namespace cf {

struct PointerEventData {
  Vec2 position;       // canvas units
  Vec2 pressPosition;  // canvas units
  Vec2 delta;          // canvas units since the previous frame
  bool dragging = false;
};

// Base of the elements that take part in routing.
class UiBehaviour : public UiPart {
 public:
  Kind uiKind() const override { return Kind::Behaviour; }
  virtual bool TakesPress() const { return false; }
  virtual bool TakesDrag() const { return false; }
  // Pressed or dragged elements check this themselves; routing does not.
  virtual bool IsInteractable() const;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  // The press went to a drag of another element.
  virtual void OnPointerCancel() {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  // Focus for keyboard entry (the number input).
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

// One drawable element in draw order.
struct UiDrawItem {
  Graphic* graphic;
  RectTransform* rect;
  float alpha;          // product of the canvas groups
  bool blocksRaycasts;  // canvas groups let touches through
  bool interactable;    // canvas groups allow interaction
  bool clipped;         // a RectMask above limits it to `clip`
  Rect clip;            // canvas units, axis-aligned
  int sortingOrder;
};

class UiSystem : public System {
 public:
  static constexpr float kDragThreshold = 12.0f;  // canvas units

  // Only the objects of its press, drag and selection concern it when they go dark.
  UiSystem() { HeedDeactivatedOnly(kMarkUiHandler); }

  int order() const override { return -100; }
  bool runsWhileSuspended() const override { return true; }
  void OnFrameBegin() override;
  void OnFrameEnd() override;
  void OnObjectDeactivated(GameObject* go) override;
  void OnSceneUnloading() override;

  void RegisterCanvas(Canvas* c);
  // Lays out every canvas and rebuilds the draw list now (the frame does it
  // at its start; call it after building UI outside a frame).
  void Refresh();
  // In draw order; rebuilt on demand after the frame's step 9 (the
  // renderer's read), valid until the next change of the tree.
  const std::vector<UiDrawItem>& drawList() {
    if (stale_) Refresh();
    return draw_;
  }

  // The topmost raycast target under a canvas point (nullptr: none).
  const UiDrawItem* Raycast(Vec2 canvas);
  // The element that would take a press landing on `go`.
  static UiBehaviour* PressHandlerFor(GameObject* go);
  static UiBehaviour* DragHandlerFor(GameObject* go);

  // The pointer, as of this frame's start, is over a raycast target.
  bool pointerOverUI() const { return pointerOverUI_; }
  GameObject* pressedObject() const;
  UiBehaviour* selected() const { return selected_.get(); }
  void Select(UiBehaviour* b);

 private:
  void Route();
  void EndPress();

  std::vector<Ref<Canvas>> canvases_;
  std::vector<UiDrawItem> draw_;
  std::vector<std::vector<UiDrawItem>> layerPool_;  // the walk's item lists, reused
  bool stale_ = true;
  bool pointerOverUI_ = false;

  // The press in progress.
  bool pressing_ = false;
  Ref<UiBehaviour> pressHandler_;
  Ref<UiBehaviour> dragHandler_;
  bool pressCancelled_ = false;
  PointerEventData event_;
  Vec2 lastPos_{};
  Ref<UiBehaviour> selected_;
};

// Whether a touch at the pointer lands on the UI (the game skips its board
// and steering input then).
bool IsPointerOverUI();

}  // namespace cf
