#include "core/game_registry.h"

#include <unordered_map>

#include "platform/world.h"

namespace cf {
namespace {
// The popup kinds a boot registered belong to its World (like its scenes),
// so a later app or test never finds an earlier one's popups; registrations
// made with no World current serve every World.
struct PopupKinds {
  std::unordered_map<const void*, PopupKind> kinds;
};
PopupKinds& ProcessKinds() {
  static PopupKinds k;
  return k;
}
PopupKinds& Kinds() {
  World* w = World::CurrentOrNull();
  return w ? w->Context<PopupKinds>() : ProcessKinds();
}
}  // namespace

const PopupKind* FindPopupKind(const void* kind) {
  for (PopupKinds* k : {&Kinds(), &ProcessKinds()})
    if (auto it = k->kinds.find(kind); it != k->kinds.end()) return &it->second;
  return nullptr;
}

void GameRegistry::Scene(cf::Scene kind, SceneBuilder build) {
  SceneManager::RegisterInWorld(std::string(SceneName(kind)), std::move(build));
}

void GameRegistry::Template(std::string name, TemplateBuilder build) {
  Templates::Register(std::move(name), std::move(build));
}

void GameRegistry::AddPopup(const void* key, PopupKind kind, TemplateBuilder build) {
  Templates::Register(kind.templateName, std::move(build));
  Kinds().kinds[key] = std::move(kind);
}

}  // namespace cf
