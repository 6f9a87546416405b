/*
 * Answers what layout, drawing and hit tests ask of canvases, groups and images: which canvas is a
 * root, which order a layer sorts by, what the groups above an object add up to, and whether a
 * point lies in an image's filled part. The tree is climbed afresh on each call, so a reparented
 * object gives the right answer at once.
 */
#include "platform/ui_canvas.h"

#include <cmath>

#include "platform/ui_input.h"
#include "platform/world.h"

namespace cf {

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

int Canvas::effectiveSortingOrder() const {
  if (isRootCanvas() || overrideSorting) return sortingOrder;
  // The nearest ancestor that forms a layer decides; plain nested canvases on the way are passed
  // over.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && (c->overrideSorting || c->isRootCanvas()))
      return c->sortingOrder;
  return sortingOrder;
}

void Canvas::Awake() { world().GetSystem<UiSystem>().RegisterCanvas(this); }

GroupState EffectiveGroupState(const GameObject* go) {
  GroupState s;
  for (const Transform* t = go->transform(); t; t = t->parent()) {
    const GameObject* o = t->gameObject();
    if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      // This group is already counted; only those above it are skipped.
      if (g->ignoreParentGroups) break;
    }
    if (const Canvas* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return s;
}

float Image::clampedFillAmount() const {
  if (std::isnan(fillAmount)) return 0.0f;
  return Clamp01(fillAmount);
}

bool Image::FillContains(Vec2 p) const {
  if (type != Type::Filled) return true;
  float f = clampedFillAmount();
  if (f <= 0.0f) return false;
  if (f >= 1.0f) return true;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      return fillOrigin == kOriginRight ? p.x >= 1.0f - f : p.x <= f;
    case FillMethod::Vertical:
      return fillOrigin == kOriginTop ? p.y >= 1.0f - f : p.y <= f;
    case FillMethod::Radial360: {
      float dx = p.x - 0.5f, dy = p.y - 0.5f;
      if (dx == 0 && dy == 0) return true;
      static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
      float start = kStart[std::clamp(fillOrigin, 0, 3)];
      float angle = std::atan2(dy, dx) * kRad2Deg;
      // Degrees travelled from the start edge, wrapped to 0..360. From the bottom (-90),
      // clockwise, the left edge (180) gives -270, so 90, and the right edge (0) gives -90, so
      // 270: a half fill (180) holds the left and not the right.
      float swept = fillClockwise ? start - angle : angle - start;
      swept = std::fmod(swept, 360.0f);
      if (swept < 0) swept += 360.0f;
      return swept <= f * 360.0f;
    }
  }
  return true;
}

}  // namespace cf
