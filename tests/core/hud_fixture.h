// A main scene over a memory store: the persistent managers, a GameManager
// that is past start-up, the seams cleared, and LoadMain() to build the
// scene with the record as the test left it.
#pragma once

#include "core/boot_scenes.h"
#include "core/dont_destroy_object.h"
#include "core/form_main.h"
#include "core/game_manager.h"
#include "core/popup_base.h"
#include "core/save_fixture.h"
#include "core/scene_controller.h"
#include "core/service_seams.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace cf::test {

class HudTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    ServiceSeams::Reset();
    RegisterBootScenes();
    Start();
    GameObject* go = GameObject::Create("GameManager");
    go->AddComponent<DontDestroyObject>();
    gm = go->AddComponent<GameManager>();
    gm->currentScene = Scene::Main;
  }
  void LoadMain() {
    world->RequestSceneLoad("Main");
    world->ApplyPendingSceneLoad();
    Step();
  }
  SceneController& sc() { return *SceneController::instanceOrNull(); }
  FormMain& form() { return *sc().formMain; }
  static bool Active(const Ref<GameObject>& go) { return go && go->activeSelf(); }

  // A popup template with a panel that scales, under `name`.
  static void RegisterTestPopup(const std::string& name) {
    Templates::Register(name, [name](Transform* parent) {
      RectTransform* rt = ui::AddNode(parent, name, UiLayout::Centre({40, 40}, {600, 600}));
      RectTransform* table = ui::AddNode(rt->transform(), "table", UiLayout::Fill());
      PopupBase* p = rt->gameObject()->AddComponent<PopupBase>();
      p->tableTransform = table->transform();
      rt->gameObject()->SetActive(false);
      return rt->gameObject();
    });
  }

  GameManager* gm = nullptr;
};

}  // namespace cf::test
