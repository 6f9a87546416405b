// Scenes and templates: both are C++ builder functions registered by name.
//
// A scene builder makes the whole object tree of a scene; LoadScene asks the
// current World to replace every non-persistent object with that tree at
// step 9 of the frame (the engine's "load in the background": the request
// returns at once and the new scene exists from the next frame on).
// A template is authored data plus a builder: Instantiate builds a fresh
// tree under a parent, inside a build scope so Awake sees the fields the
// builder set. There is no generic deep copy of live objects.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace cf {

using SceneBuilder = std::function<void()>;
using TemplateBuilder = std::function<GameObject*(Transform* parent)>;

class SceneManager {
 public:
  // For the whole process (a tool's or the driver's own scene).
  static void Register(std::string name, SceneBuilder builder);
  // For the current World only, found before a process-wide one of the same
  // name and gone with the World: the game registers its scenes at each
  // boot, so a later app or test in the process never finds an earlier
  // one's scenes.
  static void RegisterInWorld(std::string name, SceneBuilder builder);
  static void Unregister(std::string_view name);  // both kinds; tests that build with and without a feature
  static const SceneBuilder* Find(std::string_view name);
  static std::vector<std::string> Names();
  // Requests the load (applied at step 9). Unknown names log an error then.
  static void LoadScene(std::string_view name);
  static const std::string& activeSceneName();
};

// A reference to a registered template, as a popup or unit field holds it.
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

class Templates {
 public:
  static void Register(std::string name, TemplateBuilder builder);
  static void Unregister(std::string_view name);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
  // Builds a fresh copy; logs an error and returns nullptr for an unknown name.
  static GameObject* Instantiate(std::string_view name, Transform* parent = nullptr);
  static GameObject* Instantiate(const TemplateRef& t, Transform* parent = nullptr) {
    return Instantiate(t.name, parent);
  }
};

// Instantiate and fetch the template's main component in one go.
template <class T>
T* Instantiate(const TemplateRef& t, Transform* parent = nullptr) {
  GameObject* go = Templates::Instantiate(t, parent);
  return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace cf
