/*
 * Keeps named builder functions in three maps: scenes of the process, scenes held in the current
 * World's context, and templates of the process. Scene lookups go through the World's map before
 * the shared one. Loading a scene only hands its name to the World, while Instantiate runs a
 * template's builder at once.
 */
#include "platform/scene.h"

#include <algorithm>
#include <map>

#include "platform/log.h"
#include "platform/world.h"

namespace cf {
namespace {
std::map<std::string, SceneBuilder, std::less<>>& SceneRegistry() {
  // Built on first use, so a registration made during static initialisation finds a ready map.
  static std::map<std::string, SceneBuilder, std::less<>> r;
  return r;
}
using SceneMap = std::map<std::string, SceneBuilder, std::less<>>;
struct WorldScenes {
  SceneMap scenes;
};
SceneMap* WorldSceneRegistry() {
  World* w = World::CurrentOrNull();
  return w ? &w->Context<WorldScenes>().scenes : nullptr;
}
std::map<std::string, TemplateBuilder, std::less<>>& TemplateRegistry() {
  static std::map<std::string, TemplateBuilder, std::less<>> r;
  return r;
}
}  // namespace

void SceneManager::Register(std::string name, SceneBuilder builder) {
  SceneRegistry()[std::move(name)] = std::move(builder);
}

void SceneManager::RegisterInWorld(std::string name, SceneBuilder builder) {
  // With no current World the scene goes into the process-wide map and stays there until replaced
  // or unregistered.
  if (SceneMap* w = WorldSceneRegistry())
    (*w)[std::move(name)] = std::move(builder);
  else
    Register(std::move(name), std::move(builder));
}

void SceneManager::Unregister(std::string_view name) {
  for (SceneMap* r : {WorldSceneRegistry(), &SceneRegistry()})
    if (r)
      if (auto it = r->find(name); it != r->end()) r->erase(it);
}

const SceneBuilder* SceneManager::Find(std::string_view name) {
  // The World's map comes first so that it wins, and is null without a World. The pointer returned
  // stays valid while other scenes are registered, until this one is erased.
  for (SceneMap* r : {WorldSceneRegistry(), &SceneRegistry()})
    if (r)
      if (auto it = r->find(name); it != r->end()) return &it->second;
  return nullptr;
}

std::vector<std::string> SceneManager::Names() {
  std::vector<std::string> n;
  for (SceneMap* r : {WorldSceneRegistry(), &SceneRegistry()})
    if (r)
      for (auto& [k, v] : *r)
        if (std::find(n.begin(), n.end(), k) == n.end()) n.push_back(k);
  // Each map is sorted, but one is appended to the other: {b, d} and {a, b} give b, d, a before
  // this sort.
  std::sort(n.begin(), n.end());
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
  // Stays open until the builder has returned.
  BuildScope scope(World::Current());
  return it->second(parent);
}

}  // namespace cf
