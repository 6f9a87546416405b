/*
 * Flattens the tree of UI objects into one draw list and routes the pointer with that same list,
 * so what is drawn on top is also what is hit first. Refresh walks the active root canvases, lays
 * out parents before children, gathers graphics into layers and joins the layers in sorting order.
 * Route then carries one press at a time through down, drag, up and click. The list holds raw
 * pointers, so it is dropped at frame end and on scene unload, and Raycast rebuilds a stale one
 * before reading it.
 */
#include "platform/ui_input.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/ui_rect.h"

namespace cf {

bool UiBehaviour::IsInteractable() const { return EffectiveGroupState(gameObject()).interactable; }

// The rect is required, since the walk skips an object without one together with its children. A
// canvas listed twice would be walked and drawn twice, hence the search.
void UiSystem::RegisterCanvas(Canvas* c) {
  if (!c->GetComponent<RectTransform>()) c->gameObject()->AddComponent<RectTransform>();
  for (const auto& r : canvases_)
    if (r.get() == c) return;
  canvases_.push_back(c);
}

namespace {

// The upright box around the four corners. A rotated mask therefore clips to more than its own
// shape: 100 x 100 turned by 45 degrees clips to about 141 x 141.
Rect CanvasBounds(const RectTransform* rt) {
  Vec2 c[4];
  rt->GetWorldCorners(c);
  float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    y0 = std::min(y0, c[i].y);
    x1 = std::max(x1, c[i].x);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

struct Parts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;
  Graphic* graphic = nullptr;
  RectMask* mask = nullptr;
  VerticalLayout* layout = nullptr;
};

// Finds every part in one pass over the components. The first usable one of each kind wins, and a
// disabled part counts as absent, except for the rect, which is taken either way.
Parts PartsOf(const GameObject* go) {
  Parts p;
  const auto& cs = go->components();
  for (std::size_t i = 1; i < cs.size(); ++i) {  // [0] is the Transform
    if (!cs[i]->isUiPart()) continue;
    // The casts here and below are unchecked: a class must report the uiKind of the type it is
    // cast to.
    auto* part = static_cast<UiPart*>(cs[i].get());
    if (part->destroyRequested()) continue;
    switch (part->uiKind()) {
      case UiPart::Kind::Rect:
        if (!p.rect) p.rect = static_cast<RectTransform*>(part);
        break;
      case UiPart::Kind::Canvas:
        if (!p.canvas && part->enabled()) p.canvas = static_cast<Canvas*>(part);
        break;
      case UiPart::Kind::Group:
        if (!p.group && part->enabled()) p.group = static_cast<CanvasGroup*>(part);
        break;
      case UiPart::Kind::Graphic:
        if (!p.graphic && part->enabled()) p.graphic = static_cast<Graphic*>(part);
        break;
      case UiPart::Kind::Mask:
        if (!p.mask && part->enabled()) p.mask = static_cast<RectMask*>(part);
        break;
      case UiPart::Kind::VerticalLayout:
        if (!p.layout && part->enabled()) p.layout = static_cast<VerticalLayout*>(part);
        break;
      case UiPart::Kind::Behaviour:
        break;
    }
  }
  return p;
}

struct Layer {
  int order;
  std::size_t seq;  // also its slot in the pool
};

// One walk lays out each element (parents first) and collects its graphic.
// The item lists come from the UI system's pool, kept from frame to frame,
// so a frame's walk allocates nothing once the pool has grown.
struct Walker {
  std::vector<Layer>& layers;
  std::vector<std::vector<UiDrawItem>>& pool;

  // Returns an index rather than a reference, because a later AddLayer can reallocate both
  // vectors. Clearing a pool slot keeps its capacity for the next frame.
  std::size_t AddLayer(int order) {
    const std::size_t i = layers.size();
    if (pool.size() <= i) pool.emplace_back();
    pool[i].clear();
    layers.push_back({order, i});
    return i;
  }

  // `layer`, `g`, `clipped` and `clip` are passed by value, so what an object changes reaches its
  // own subtree and not its siblings.
  void Visit(Transform* t, const Rect* parentRect, Vec2 canvasSize, std::size_t layer, GroupState g, bool clipped,
             Rect clip) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || go->destroyRequested()) return;
    Parts p = PartsOf(go);
    if (!p.rect) return;  // not UI: neither it nor its children take part
    // Runs before this rect and its children are laid out, so its result counts in the same walk.
    if (p.layout) p.layout->Arrange();
    if (parentRect) {
      p.rect->Layout(*parentRect);
      if (p.canvas && p.canvas->overrideSorting) layer = AddLayer(p.canvas->sortingOrder);
    } else {
      p.rect->LayoutAsRoot(canvasSize);
    }
    if (p.group) {
      // Starts again from the neutral state: under a parent at 0.5, a group at 0.8 gives 0.4, or
      // 0.8 if it ignores its parents.
      if (p.group->ignoreParentGroups) g = GroupState{};
      g.alpha *= p.group->alpha;
      g.interactable = g.interactable && p.group->interactable;
      g.blocksRaycasts = g.blocksRaycasts && p.group->blocksRaycasts;
    }
    // Added before the children are visited, so a parent draws beneath them, and before the mask
    // is applied, so a mask does not clip its own graphic.
    if (p.graphic)
      pool[layers[layer].seq].push_back(
          {p.graphic, p.rect, g.alpha, g.blocksRaycasts, g.interactable, clipped, clip, layers[layer].order});
    if (p.mask) {
      Rect b = CanvasBounds(p.rect);
      clip = clipped ? clip.Intersect(b) : b;
      clipped = true;
    }
    Rect own = p.rect->rect();
    // Tested here as well as on entry: canvases keep many inactive children
    // (closed popups, pooled rows), and a call per one was most of the walk.
    for (Transform* ch : t->children()) {
      const GameObject* cg = ch->gameObject();
      if (cg->activeSelf() && !cg->destroyRequested()) Visit(ch, &own, canvasSize, layer, g, clipped, clip);
    }
  }
};

}  // namespace

void UiSystem::Refresh() {
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  CanvasFit fit = CanvasSpace::Current();
  std::vector<Layer> layers;  // a handful: the root canvases and sorting overrides
  layers.reserve(8);
  Walker walk{layers, layerPool_};
  for (const auto& r : canvases_) {
    Canvas* c = r.get();
    GameObject* go = c->gameObject();
    // Nested canvases are reached through the walk of their root; starting from them as well would
    // draw them twice.
    if (!c->enabled() || !go->activeInHierarchy() || go->destroyRequested() || !c->isRootCanvas()) continue;
    const std::size_t layer = walk.AddLayer(c->sortingOrder);
    walk.Visit(c->transform(), nullptr, fit.size, layer, GroupState{}, false, Rect{});
  }
  // Equal orders keep the sequence in which the layers were added: orders 0, 10, 0 are drawn as
  // first, third, second.
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  draw_.clear();
  for (const Layer& l : layers) draw_.insert(draw_.end(), layerPool_[l.seq].begin(), layerPool_[l.seq].end());
  stale_ = false;
}

// Searches from the topmost item down. Neither alpha nor `interactable` is looked at, so a clear
// or disabled element still stops the touch. The result points into draw_ and is good only until
// the list is next rebuilt or cleared.
const UiDrawItem* UiSystem::Raycast(Vec2 p) {
  if (stale_) Refresh();
  for (auto it = draw_.rbegin(); it != draw_.rend(); ++it) {
    const UiDrawItem& d = *it;
    if (!d.graphic->raycastTarget || !d.blocksRaycasts) continue;
    if (d.clipped && !d.clip.Contains(p)) continue;
    if (d.rect->ContainsCanvasPoint(p)) return &d;
  }
  return nullptr;
}

namespace {
// Climbs from the touched object to the nearest enabled behaviour that `pred` accepts, ending
// after the root canvas. Press and drag are looked up separately, so one touch can have two
// different handlers.
template <class Pred>
UiBehaviour* HandlerFor(GameObject* go, Pred pred) {
  for (Transform* t = go->transform(); t; t = t->parent()) {
    GameObject* o = t->gameObject();
    for (const auto& c : o->components())
      if (auto* b = ComponentCast<UiBehaviour>(c.get()); b && b->enabled() && !o->destroyRequested() && pred(*b))
        return b;
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return nullptr;
}
}  // namespace

UiBehaviour* UiSystem::PressHandlerFor(GameObject* go) {
  return HandlerFor(go, [](const UiBehaviour& b) { return b.TakesPress(); });
}
UiBehaviour* UiSystem::DragHandlerFor(GameObject* go) {
  return HandlerFor(go, [](const UiBehaviour& b) { return b.TakesDrag(); });
}

GameObject* UiSystem::pressedObject() const {
  UiBehaviour* b = pressHandler_.get();
  return b ? b->gameObject() : nullptr;
}

void UiSystem::Select(UiBehaviour* b) {
  UiBehaviour* old = selected_.get();
  if (old == b) return;
  // Stored before the callbacks, so a Select call made inside one already sees the new selection.
  selected_ = b;
  if (b) b->gameObject()->Mark(kMarkUiHandler);
  if (old) old->OnDeselect();
  if (b) b->OnSelect();
}

void UiSystem::OnFrameBegin() {
  Refresh();
  Route();
}

// Objects may have been destroyed at step 9: the list is rebuilt when the
// renderer (or anyone) reads it next, not at every frame end.
void UiSystem::OnFrameEnd() {
  draw_.clear();
  stale_ = true;
}

// Only clears state; it sends no cancel or end-drag callback.
void UiSystem::EndPress() {
  pressing_ = false;
  pressHandler_.reset();
  dragHandler_.reset();
  pressCancelled_ = false;
  event_.dragging = false;
}

void UiSystem::Route() {
  Vec2 pos = CanvasSpace::ScreenToCanvas(Input::mousePosition());
  const UiDrawItem* hit = Raycast(pos);
  pointerOverUI_ = hit != nullptr;
  // Keep the object, not `hit`: the callbacks below may cause the list behind `hit` to change.
  GameObject* hitGo = hit ? hit->graphic->gameObject() : nullptr;
  event_.delta = pos - lastPos_;
  event_.position = pos;
  lastPos_ = pos;

  if (Input::GetMouseButtonDown()) {
    EndPress();
    pressing_ = true;
    event_.pressPosition = pos;
    // A new touch can land far from the last one, and that jump is not a movement.
    event_.delta = {};
    UiBehaviour* press = hitGo ? PressHandlerFor(hitGo) : nullptr;
    pressHandler_ = press;
    dragHandler_ = hitGo ? DragHandlerFor(hitGo) : nullptr;
    if (press) press->gameObject()->Mark(kMarkUiHandler);
    if (UiBehaviour* d = dragHandler_.get()) d->gameObject()->Mark(kMarkUiHandler);
    // The old selection ends before OnPointerDown, so the pressed behaviour can select itself
    // there and stay selected.
    if (selected_.get() && selected_.get() != press) Select(nullptr);
    if (press) press->OnPointerDown(event_);
  } else if (pressing_ && Input::GetMouseButton()) {
    UiBehaviour* drag = dragHandler_.get();
    // Distance is measured from the press point, not per frame, so a slow drag also gets past the
    // threshold.
    if (drag && !event_.dragging && (pos - event_.pressPosition).Length() > kDragThreshold) {
      event_.dragging = true;
      // Once the drag starts, a different press handler loses its press and gets neither up nor
      // click. A behaviour that takes both keeps its press.
      if (UiBehaviour* press = pressHandler_.get(); press && press != drag) {
        press->OnPointerCancel();
        pressCancelled_ = true;
      }
      drag->OnBeginDrag(event_);
    }
    if (drag && event_.dragging && !(event_.delta == Vec2{})) drag->OnDrag(event_);
  }

  // Not an `else` of the branches above: a tap that goes down and up within one frame still gets
  // its whole sequence.
  if (pressing_ && Input::GetMouseButtonUp()) {
    if (UiBehaviour* drag = dragHandler_.get(); drag && event_.dragging) drag->OnEndDrag(event_);
    // A click also needs this frame's hit to be the handler's object or a descendant; a finger
    // that slid off gets the up alone.
    if (UiBehaviour* press = pressHandler_.get(); press && !pressCancelled_) {
      press->OnPointerUp(event_);
      // Re-read: OnPointerUp may have changed the tree.
      if (pressHandler_.get() == press && hitGo && hitGo->transform()->IsChildOf(press->transform()))
        press->OnPointerClick(event_);
    }
    EndPress();
  }
}

// Ends what the object was taking part in, with its closing callbacks. Resetting each handler
// keeps Route from sending them again at release; pressing_ stays set, so a drag handler on
// another object carries on.
void UiSystem::OnObjectDeactivated(GameObject* go) {
  if (UiBehaviour* p = pressHandler_.get(); p && p->gameObject() == go) {
    if (!pressCancelled_) p->OnPointerCancel();
    pressCancelled_ = true;
    pressHandler_.reset();
  }
  if (UiBehaviour* d = dragHandler_.get(); d && d->gameObject() == go) {
    if (event_.dragging) d->OnEndDrag(event_);
    dragHandler_.reset();
  }
  if (UiBehaviour* s = selected_.get(); s && s->gameObject() == go) Select(nullptr);
}

void UiSystem::OnSceneUnloading() {
  EndPress();
  // Reset directly instead of through Select, so no OnDeselect runs during the unload.
  selected_.reset();
  draw_.clear();
  stale_ = true;
}

// False when there is no world or UI system. Otherwise it reports the UI system's stored answer
// from routing and does no new hit test.
bool IsPointerOverUI() {
  World* w = World::CurrentOrNull();
  UiSystem* ui = w ? w->FindSystem<UiSystem>() : nullptr;
  return ui && ui->pointerOverUI();
}

}  // namespace cf
