#include "core/boot_scenes.h"

#include "platform/coroutine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace cf {
namespace {

class BootSequence : public Component {
 public:
  float delay = 1.0f;
  void Start() override { StartCoroutine(IEBoot()); }

 private:
  Coroutine IEBoot() {
    co_await Wait(delay);
    Log::Info("Boot: loading Main");
    SceneManager::LoadScene("Main");
  }
};

class MainMarker : public Component {};

}  // namespace

void RegisterBootScenes() {
  SceneManager::Register("Loading", [] {
    GameObject* go = GameObject::Create("BootSequence");
    go->AddComponent<BootSequence>();
  });
  SceneManager::Register("Main", [] {
    GameObject* go = GameObject::Create("MainMarker");
    go->AddComponent<MainMarker>();
  });
}

}  // namespace cf
