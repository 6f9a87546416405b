#include "platform/ui_input.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/ui_rect.h"

namespace cf {

bool UiBehaviour::IsInteractable() const { return EffectiveGroupState(gameObject()).interactable; }

void UiSystem::RegisterCanvas(Canvas* c) {
  if (!c->GetComponent<RectTransform>()) c->gameObject()->AddComponent<RectTransform>();
  for (const auto& r : canvases_)
    if (r.get() == c) return;
  canvases_.push_back(c);
}

void UiSystem::LayoutTree(Transform* t, const Rect& parentRect) {
  for (Transform* ch : t->children()) {
    GameObject* go = ch->gameObject();
    if (!go->activeSelf() || go->destroyRequested()) continue;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) continue;  // not UI: neither it nor its children are laid out
    if (VerticalLayout* vl = go->GetComponent<VerticalLayout>(); vl && vl->enabled()) vl->Arrange();
    rt->Layout(parentRect);
    LayoutTree(ch, rt->rect());
  }
}

namespace {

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

struct Layer {
  int order;
  std::size_t seq;
  std::vector<UiDrawItem> items;
};

struct Collector {
  std::vector<Layer> layers;

  void Visit(Transform* t, std::size_t layer, GroupState g, bool clipped, Rect clip, bool isLayerRoot) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || go->destroyRequested()) return;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) return;
    if (!isLayerRoot) {
      if (Canvas* c = go->GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) {
        layers.push_back({c->sortingOrder, layers.size(), {}});
        Visit(t, layers.size() - 1, g, clipped, clip, true);
        return;
      }
    }
    if (const CanvasGroup* cg = go->GetComponent<CanvasGroup>(); cg && cg->enabled()) {
      if (cg->ignoreParentGroups) g = GroupState{};
      g.alpha *= cg->alpha;
      g.interactable = g.interactable && cg->interactable;
      g.blocksRaycasts = g.blocksRaycasts && cg->blocksRaycasts;
    }
    if (Graphic* gr = go->GetComponent<Graphic>(); gr && gr->enabled())
      layers[layer].items.push_back({gr, rt, g.alpha, g.blocksRaycasts, g.interactable, clipped, clip,
                                     layers[layer].order});
    if (const RectMask* m = go->GetComponent<RectMask>(); m && m->enabled()) {
      Rect b = CanvasBounds(rt);
      clip = clipped ? clip.Intersect(b) : b;
      clipped = true;
    }
    for (Transform* ch : t->children()) Visit(ch, layer, g, clipped, clip, false);
  }
};

}  // namespace

void UiSystem::Refresh() {
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  CanvasFit fit = CanvasSpace::Current();
  std::vector<Canvas*> roots;
  for (const auto& r : canvases_) {
    Canvas* c = r.get();
    GameObject* go = c->gameObject();
    if (!c->enabled() || !go->activeInHierarchy() || go->destroyRequested() || !c->isRootCanvas()) continue;
    roots.push_back(c);
  }
  Collector col;
  for (Canvas* c : roots) {
    RectTransform* rt = c->GetComponent<RectTransform>();
    rt->LayoutAsRoot(fit.size);
    if (VerticalLayout* vl = c->GetComponent<VerticalLayout>(); vl && vl->enabled()) vl->Arrange();
    LayoutTree(c->transform(), rt->rect());
    col.layers.push_back({c->sortingOrder, col.layers.size(), {}});
    col.Visit(c->transform(), col.layers.size() - 1, GroupState{}, false, Rect{}, true);
  }
  std::stable_sort(col.layers.begin(), col.layers.end(), [](const Layer& a, const Layer& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  draw_.clear();
  for (Layer& l : col.layers) draw_.insert(draw_.end(), l.items.begin(), l.items.end());
}

const UiDrawItem* UiSystem::Raycast(Vec2 p) const {
  for (auto it = draw_.rbegin(); it != draw_.rend(); ++it) {
    const UiDrawItem& d = *it;
    if (!d.graphic->raycastTarget || !d.blocksRaycasts) continue;
    if (d.clipped && !d.clip.Contains(p)) continue;
    if (d.rect->ContainsCanvasPoint(p)) return &d;
  }
  return nullptr;
}

namespace {
template <class Pred>
UiBehaviour* HandlerFor(GameObject* go, Pred pred) {
  for (Transform* t = go->transform(); t; t = t->parent()) {
    GameObject* o = t->gameObject();
    for (const auto& c : o->components())
      if (auto* b = dynamic_cast<UiBehaviour*>(c.get()); b && b->enabled() && !o->destroyRequested() && pred(*b))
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
  selected_ = b;
  if (old) old->OnDeselect();
  if (b) b->OnSelect();
}

void UiSystem::OnFrameBegin() {
  Refresh();
  Route();
}

void UiSystem::OnFrameEnd() { Refresh(); }

void UiSystem::EndPress() {
  pressing_ = false;
  pressHandler_.reset();
  dragHandler_.reset();
  pressHit_.reset();
  pressCancelled_ = false;
  event_.dragging = false;
}

void UiSystem::Route() {
  Vec2 pos = CanvasSpace::ScreenToCanvas(Input::mousePosition());
  const UiDrawItem* hit = Raycast(pos);
  pointerOverUI_ = hit != nullptr;
  GameObject* hitGo = hit ? hit->graphic->gameObject() : nullptr;
  event_.delta = pos - lastPos_;
  event_.position = pos;
  lastPos_ = pos;

  if (Input::GetMouseButtonDown()) {
    EndPress();
    pressing_ = true;
    event_.pressPosition = pos;
    event_.delta = {};
    pressHit_ = hitGo;
    UiBehaviour* press = hitGo ? PressHandlerFor(hitGo) : nullptr;
    pressHandler_ = press;
    dragHandler_ = hitGo ? DragHandlerFor(hitGo) : nullptr;
    if (selected_.get() && selected_.get() != press) Select(nullptr);
    if (press) press->OnPointerDown(event_);
  } else if (pressing_ && Input::GetMouseButton()) {
    UiBehaviour* drag = dragHandler_.get();
    if (drag && !event_.dragging && (pos - event_.pressPosition).Length() > kDragThreshold) {
      event_.dragging = true;
      if (UiBehaviour* press = pressHandler_.get(); press && press != drag) {
        press->OnPointerCancel();
        pressCancelled_ = true;
      }
      drag->OnBeginDrag(event_);
    }
    if (drag && event_.dragging && !(event_.delta == Vec2{})) drag->OnDrag(event_);
  }

  if (pressing_ && Input::GetMouseButtonUp()) {
    if (UiBehaviour* drag = dragHandler_.get(); drag && event_.dragging) drag->OnEndDrag(event_);
    if (UiBehaviour* press = pressHandler_.get(); press && !pressCancelled_) {
      press->OnPointerUp(event_);
      // Re-read: OnPointerUp may have changed the tree.
      if (pressHandler_.get() == press && hitGo && hitGo->transform()->IsChildOf(press->transform()))
        press->OnPointerClick(event_);
    }
    EndPress();
  }
}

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
  selected_.reset();
  draw_.clear();
}

bool IsPointerOverUI() {
  World* w = World::CurrentOrNull();
  UiSystem* ui = w ? w->FindSystem<UiSystem>() : nullptr;
  return ui && ui->pointerOverUI();
}

}  // namespace cf
