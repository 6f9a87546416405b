/*
 * Registers the builders of the "Loading" and "Main" scenes and joins the level to the screens
 * around it. Loading sets up the managers that outlive a scene change, then its own controller,
 * form and splash screen. Main builds the view, the screens, the callbacks between level and
 * screens, and last the level itself.
 */
#include "core/boot_scenes.h"

#include "core/arena_stage.h"
#include "core/data_manager.h"
#include "core/dont_destroy_object.h"
#include "core/form_main.h"
#include "core/game_manager.h"
#include "core/level_host.h"
#include "core/mission_data.h"
#include "core/persistent_managers.h"
#include "core/plugin_manager.h"
#include "core/scene_controller.h"
#include "core/scene_ui.h"
#include "meta/mission_events.h"
#include "meta/popup_end_level.h"
#include "platform/camera.h"
#include "platform/render_scene.h"
#include "platform/scene.h"

namespace cf {
namespace {

// Main camera over the road and the arena, looking down the level.
constexpr Vec3 kCameraPosition{0, 14, -12};
constexpr Vec3 kCameraEuler{42, 0, 0};
constexpr Vec3 kLightEuler{50, -30, 0};

// An existing instance is returned as it is, so building the loading scene again adds no second
// manager. A new object is marked to survive scene changes before its manager is attached.
template <class T>
T* EnsurePersistent(const char* name) {
  if (T* t = T::instanceOrNull()) return t;
  GameObject* go = GameObject::Create(name);
  go->AddComponent<DontDestroyObject>();
  return go->AddComponent<T>();
}

void BuildCameraAndLight() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(kCameraPosition);
  cam->transform()->SetEulerAngles(kCameraEuler);
  cam->AddComponent<Camera>();
  GameObject* light = GameObject::Create("Directional Light");
  light->transform()->SetEulerAngles(kLightEuler);
  light->AddComponent<Light>();
}

void BuildLoadingScene() {
  CreatePersistentManagers();
  GameManager* gm = EnsurePersistent<GameManager>("GameManager");
  EnsurePersistent<PluginManager>("PluginManager");
  SceneController* sc = BuildSceneController(false);
  BuildFormLoading(*sc);
  // The manager may come from an earlier load, so it is given the splash screen of this scene each
  // time.
  gm->obj_SplashScreen = BuildSplashScreen();
}

// The level hands the end of a battle and a new soldier level to the HUD and
// the popup host of the scene it runs in.
void ConnectLevelToScreens() {
  // The screen callbacks look up the controller when they are called instead of capturing it, so
  // they keep no pointer to a scene that has since gone. With no controller they do nothing.
  LevelHost& host = LevelHost::Current();
  host.formMainWin = [] {
    if (SceneController* sc = SceneController::instanceOrNull())
      if (FormMain* f = sc->formMain.get()) f->Win();
  };
  host.showPopupEndLevel = [](bool isWin) {
    if (SceneController* sc = SceneController::ins()) sc->ShowPopupEndLevel(isWin);
  };
  host.showPopupNewCharacter = [](SoldierType type, int level) {
    if (SceneController* sc = SceneController::ins()) sc->ShowPopupNewCharacter(type, level);
  };
  host.onEventMission = [](int id, int progress) { MissionEvents::OnEventMission(id, float(progress)); };
  // Read once here and not in a callback; without a GameManager the host keeps the value it had.
  if (GameManager* gm = GameManager::instanceOrNull()) host.gameManagerLevel = gm->level;
}

// The callbacks are connected before the level is built, so the level finds them in place from its
// first moment.
void BuildMainScene() {
  BuildCameraAndLight();
  SceneController* sc = BuildSceneController(true);
  BuildFormMain(*sc);
  ConnectLevelToScreens();
  BuildLevelScene();
}

}  // namespace

// Follows the same order as the main scene but leaves out the camera, light and level, for a
// caller that supplies those itself.
void BuildMainSceneScreens() {
  SceneController* sc = BuildSceneController(true);
  BuildFormMain(*sc);
  ConnectLevelToScreens();
}

void RegisterBootScenes() {
  RegisterFlyRewardTemplates();
  RegisterMetaPopupTemplates();
  SceneManager::Register("Loading", BuildLoadingScene);
  SceneManager::Register("Main", BuildMainScene);
}

}  // namespace cf
