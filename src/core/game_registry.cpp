#include "core/game_registry.h"

#include <unordered_map>

namespace cf {
namespace {
std::unordered_map<const void*, PopupKind>& Kinds() {
  static std::unordered_map<const void*, PopupKind> kinds;
  return kinds;
}
}  // namespace

const PopupKind* FindPopupKind(const void* kind) {
  auto it = Kinds().find(kind);
  return it == Kinds().end() ? nullptr : &it->second;
}

void GameRegistry::Scene(cf::Scene kind, SceneBuilder build) {
  SceneManager::Register(std::string(SceneName(kind)), std::move(build));
}

void GameRegistry::Template(std::string name, TemplateBuilder build) {
  Templates::Register(std::move(name), std::move(build));
}

void GameRegistry::AddPopup(const void* key, PopupKind kind, TemplateBuilder build) {
  Templates::Register(kind.templateName, std::move(build));
  Kinds()[key] = std::move(kind);
}

}  // namespace cf
