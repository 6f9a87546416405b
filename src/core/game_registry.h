// GameRegistry: where a feature puts its scenes, templates and popups.
//
// Each feature folder has one function of its own that takes the registry
// (RegisterMetaPopups, RegisterChallenge, RegisterCollection …) and is
// called once from RegisterGame, so adding a popup or a scene is one new
// file pair and one line in its feature's function. The tables behind it
// are the runtime's (SceneManager, Templates) plus the popup kinds the
// popup host reads; registering a name again replaces it.
#pragma once

#include <string>

#include "core/popup_host.h"
#include "core/scene_kind.h"
#include "platform/scene.h"

namespace cf {

struct PopupKind {
  std::string templateName;
  CounterLayer gold = CounterLayer::Unchanged;
  CounterLayer brick = CounterLayer::Unchanged;
  bool (*isKind)(PopupBase*) = nullptr;  // the template really made this kind
};

// The registered kind behind PopupHost::Show<T>, or null.
const PopupKind* FindPopupKind(const void* kind);

class GameRegistry {
 public:
  void Scene(cf::Scene kind, SceneBuilder build);
  void Template(std::string name, TemplateBuilder build);
  template <class T>
  void Popup(std::string templateName, TemplateBuilder build, CounterLayer gold = CounterLayer::Unchanged,
             CounterLayer brick = CounterLayer::Unchanged) {
    AddPopup(
        &detail::kPopupKey<T>,
        PopupKind{std::move(templateName), gold, brick, [](PopupBase* p) { return dynamic_cast<T*>(p) != nullptr; }},
        std::move(build));
  }

 private:
  void AddPopup(const void* key, PopupKind kind, TemplateBuilder build);
};

}  // namespace cf
