/*
 * Raises a scene's popups by kind, building each on demand and reusing it afterwards. Show goes
 * through Raise, which looks in live_ first, then asks TakeSpare for a popup built ahead, and only
 * then instantiates the template. PrepareSpare fills spares_ under an inactive holder, and
 * TakeSpare removes what it hands out. Kinds are compared by the address of their key, which
 * live_, spares_ and noSpares_ all store.
 */
#include "core/popup_host.h"

#include <algorithm>

#include "core/game_registry.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace cf {
namespace {
void PlaceCounter(Canvas* counter, CounterLayer l, int under, int over) {
  if (!counter || l == CounterLayer::Unchanged) return;
  counter->overrideSorting = true;
  counter->sortingOrder = l == CounterLayer::Over ? over : under;
}
}  // namespace

PopupBase* PopupHost::FindKind(const void* kind) const {
  // An entry whose popup is gone gives nullptr just like a missing entry, so Raise builds the kind
  // again.
  for (const auto& [k, p] : live_)
    if (k == kind) return p.get();
  return nullptr;
}

PopupBase* PopupHost::Raise(const void* kind, const std::string& typeName) {
  const std::string op = "Show" + typeName;
  const PopupKind* k = FindPopupKind(kind);
  if (!k) {
    Log::Error("Lỗi " + op + ": popup kind '" + typeName + "' is not registered in this build");
    return nullptr;
  }
  PopupBase* p = FindKind(kind);
  if (!p) {
    Canvas* on = layer.get();
    if (!on) {
      Log::Error("Lỗi " + op + ": this scene has no popup layer");
      return nullptr;
    }
    if (!Templates::Has(k->templateName)) {
      Log::Error("Lỗi " + op + ": popup template '" + k->templateName + "' is not registered in this build");
      return nullptr;
    }
    GameObject* go = TakeSpare(kind, on->transform());
    if (!go) go = Templates::Instantiate(k->templateName, on->transform());
    p = go ? go->GetComponent<PopupBase>() : nullptr;
    // Show casts the result to T without a check of its own, so an object of another kind must be
    // turned away here.
    if (!p || !k->isKind(p)) {
      Log::Error("Lỗi " + op + ": template '" + k->templateName + "' has no " + typeName + " on it");
      if (go) Destroy(go);
      return nullptr;
    }
    if (RectTransform* rt = go->GetComponent<RectTransform>()) rt->anchoredPosition = {0, 0};
    // Entries whose popup is gone are dropped before the new one is added. FindKind stops at the
    // first match, so an old entry of this kind would hide the new popup.
    std::erase_if(live_, [](const auto& e) { return !e.second; });
    live_.emplace_back(kind, Ref<PopupBase>(p));
  }
  // TopmostShowing reads the children from the end, so the last sibling counts as the top popup.
  p->transform()->SetAsLastSibling();
  PlaceCounter(goldCounter.get(), k->gold, kCounterUnder, kCounterOver);
  PlaceCounter(brickCounter.get(), k->brick, kCounterUnder, kCounterOver);
  return p;
}

void PopupHost::PrepareSpare(const void* kind) {
  const PopupKind* k = FindPopupKind(kind);
  World& w = World::Current();
  // Never nested in another staging scope, which would swallow these parts.
  if (!k || !layer || FindKind(kind) || w.staging() || !Templates::Has(k->templateName)) return;
  if (std::find(noSpares_.begin(), noSpares_.end(), kind) != noSpares_.end()) return;
  for (const Spare& s : spares_)
    if (s.kind == kind) return;
  if (!spareHolder_ || spareHolder_->destroyRequested()) {
    GameObject* h = GameObject::Create("PopupSpares");
    h->SetActive(false);  // nothing below it wakes until Show takes it out
    spareHolder_ = h;
  }
  Spare spare{kind, {}};
  GameObject* go = nullptr;
  {
    StagingScope scope(w, spare.tree);
    go = Templates::Instantiate(k->templateName, spareHolder_->transform());
  }
  if (!go) return;  // Instantiate logged why; Show tries again and says so
  // A builder that also made objects outside its own root can't be held back as one tree. The
  // staged parts are destroyed and the kind is remembered, which leaves it for Show to build
  // directly.
  if (!spare.tree.WhollyUnder(go)) {
    spare.tree.DestroyAll();
    noSpares_.push_back(kind);
    return;
  }
  spares_.push_back(std::move(spare));
}

GameObject* PopupHost::TakeSpare(const void* kind, Transform* parent) {
  World& w = World::Current();
  if (w.staging()) return nullptr;
  for (std::size_t i = 0; i < spares_.size(); ++i) {
    if (spares_[i].kind != kind) continue;
    World::StagedTree tree = std::move(spares_[i].tree);
    spares_.erase(spares_.begin() + std::ptrdiff_t(i));
    GameObject* holder = spareHolder_.get();
    // A spare with no root waiting under the holder gives null here, and Raise then instantiates
    // afresh.
    GameObject* root = tree.WaitingRoot(holder);
    if (root) w.AdoptStaged(tree, parent);
    if (spares_.empty() && holder) Destroy(holder);  // an empty holder would linger in the scene
    return root;
  }
  return nullptr;
}

void PopupHost::ReportMissing(const char* kindName) {
  Log::Error(std::string("Lỗi Show") + kindName + ": popup template '" + kindName +
             "' is not registered in this build");
}

PopupBase* PopupHost::TopmostShowing() const {
  Canvas* on = layer.get();
  if (!on) return nullptr;
  const auto& ch = on->transform()->children();
  for (auto it = ch.rbegin(); it != ch.rend(); ++it) {
    PopupBase* p = (*it)->gameObject()->GetComponent<PopupBase>();
    if (p && p->isShowing && p->gameObject()->activeInHierarchy()) return p;
  }
  return nullptr;
}

}  // namespace cf
