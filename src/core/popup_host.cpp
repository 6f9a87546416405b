#include "core/popup_host.h"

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
    GameObject* go = Templates::Instantiate(k->templateName, on->transform());
    p = go ? go->GetComponent<PopupBase>() : nullptr;
    if (!p || !k->isKind(p)) {
      Log::Error("Lỗi " + op + ": template '" + k->templateName + "' has no " + typeName + " on it");
      if (go) Destroy(go);
      return nullptr;
    }
    if (RectTransform* rt = go->GetComponent<RectTransform>()) rt->anchoredPosition = {0, 0};
    std::erase_if(live_, [](const auto& e) { return !e.second; });
    live_.emplace_back(kind, Ref<PopupBase>(p));
  }
  p->transform()->SetAsLastSibling();
  PlaceCounter(goldCounter.get(), k->gold, kCounterUnder, kCounterOver);
  PlaceCounter(brickCounter.get(), k->brick, kCounterUnder, kCounterOver);
  return p;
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
