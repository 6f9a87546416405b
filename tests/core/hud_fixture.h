// A main scene over a memory store: the persistent managers, a GameManager
// that is past start-up, a recording advertisement service, and LoadMain()
// to build the scene with the record as the test left it.
#pragma once

#include "boot/boot_scenes.h"
#include "core/dont_destroy_object.h"
#include "core/form_main.h"
#include "core/game_context.h"
#include "core/game_manager.h"
#include "core/game_registry.h"
#include "core/popup_base.h"
#include "core/save_fixture.h"
#include "core/scene_controller.h"
#include "meta/register_meta.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "recording_ads.h"

namespace cf::test {

class HudTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    GameRegistry registry;
    RegisterBootScenes(registry);
    RegisterMetaPopups(registry);
    Start();
    GameObject* go = GameObject::Create("GameManager");
    go->AddComponent<DontDestroyObject>();
    gm = go->AddComponent<GameManager>();
    Game().currentScene = Scene::Main;
    ads.Install();
  }
  void LoadMain() {
    world->RequestSceneLoad("Main");
    world->ApplyPendingSceneLoad();
    Step();
  }
  SceneController& sc() { return *SceneController::instanceOrNull(); }
  FormMain& form() { return *sc().formMain; }
  static bool Active(const Ref<GameObject>& go) { return go && go->activeSelf(); }

  // Registers popup kind T under template `name`: a panel that scales.
  template <class T>
  static void RegisterTestPopup(const std::string& name, CounterLayer gold = CounterLayer::Unchanged,
                                CounterLayer brick = CounterLayer::Unchanged) {
    GameRegistry r;
    r.Popup<T>(
        name,
        [name](Transform* parent) {
          RectTransform* rt = ui::AddNode(parent, name, UiLayout::Centre({40, 40}, {600, 600}));
          RectTransform* table = ui::AddNode(rt->transform(), "table", UiLayout::Fill());
          T* p = rt->gameObject()->AddComponent<T>();
          p->tableTransform = table->transform();
          rt->gameObject()->SetActive(false);
          return rt->gameObject();
        },
        gold, brick);
  }

  GameManager* gm = nullptr;
  RecordingAds ads;
};

}  // namespace cf::test
