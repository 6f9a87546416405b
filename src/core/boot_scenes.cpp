#include "core/boot_scenes.h"

#include "core/arena_stage.h"
#include "core/data_manager.h"
#include "core/mission_data.h"
#include "core/persistent_managers.h"
#include "platform/coroutine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace cf {
namespace {

class BootSequence : public Component {
 public:
  float delay = 1.0f;
  void Start() override {
    // The record is read before anything else looks at it, then the day's missions.
    if (DataManager* dm = DataManager::ins()) {
      dm->LoadData();
      dm->Load_SaveMission(GameMissionData());
    }
    StartCoroutine(IEBoot());
  }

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
    CreatePersistentManagers();
    GameObject* go = GameObject::Create("BootSequence");
    go->AddComponent<BootSequence>();
  });
  SceneManager::Register("Main", [] {
    GameObject* go = GameObject::Create("MainMarker");
    go->AddComponent<MainMarker>();
    BuildLevelScene();
  });
}

}  // namespace cf
