#include "platform/scene.h"

#include <map>

#include "platform/log.h"
#include "platform/world.h"

namespace cf {
namespace {
std::map<std::string, SceneBuilder, std::less<>>& SceneRegistry() {
  static std::map<std::string, SceneBuilder, std::less<>> r;
  return r;
}
std::map<std::string, TemplateBuilder, std::less<>>& TemplateRegistry() {
  static std::map<std::string, TemplateBuilder, std::less<>> r;
  return r;
}
}  // namespace

void SceneManager::Register(std::string name, SceneBuilder builder) {
  SceneRegistry()[std::move(name)] = std::move(builder);
}

void SceneManager::Unregister(std::string_view name) {
  auto& r = SceneRegistry();
  if (auto it = r.find(name); it != r.end()) r.erase(it);
}

const SceneBuilder* SceneManager::Find(std::string_view name) {
  auto& r = SceneRegistry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneManager::Names() {
  std::vector<std::string> n;
  for (auto& [k, v] : SceneRegistry()) n.push_back(k);
  return n;
}

void SceneManager::LoadScene(std::string_view name) { World::Current().RequestSceneLoad(std::string(name)); }

const std::string& SceneManager::activeSceneName() { return World::Current().activeSceneName(); }

void Templates::Register(std::string name, TemplateBuilder builder) {
  TemplateRegistry()[std::move(name)] = std::move(builder);
}

void Templates::Unregister(std::string_view name) {
  auto& r = TemplateRegistry();
  if (auto it = r.find(name); it != r.end()) r.erase(it);
}

bool Templates::Has(std::string_view name) { return TemplateRegistry().count(name) > 0; }

std::vector<std::string> Templates::Names() {
  std::vector<std::string> n;
  for (auto& [k, v] : TemplateRegistry()) n.push_back(k);
  return n;
}

GameObject* Templates::Instantiate(std::string_view name, Transform* parent) {
  auto& r = TemplateRegistry();
  auto it = r.find(name);
  if (it == r.end()) {
    Log::Error("Instantiate: no template named '" + std::string(name) + "'");
    return nullptr;
  }
  BuildScope scope(World::Current());
  return it->second(parent);
}

}  // namespace cf
