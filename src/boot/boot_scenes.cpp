#include "boot/boot_scenes.h"

#include "arena/army_shop.h"
#include "boot/arena_stage.h"
#include "boot/persistent_managers.h"
#include "boot/start_up.h"
#include "core/content_report.h"
#include "core/data_manager.h"
#include "core/dont_destroy_object.h"
#include "core/game_events.h"
#include "core/game_manager.h"
#include "core/game_registry.h"
#include "core/mission_data.h"
#include "core/scene_controller.h"
#include "core/timer.h"
#include "hud/form_main.h"
#include "hud/hud_screens.h"
#include "meta/gift_popups.h"
#include "meta/meta_popups.h"
#include "meta/mission_events.h"
#include "meta/popup_end_level.h"
#include "meta/settings_popups.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/render_scene.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "presentation/scene_layers.h"
#include "presentation/sound_manager.h"
#include "services/plugin_manager.h"

namespace cf {
namespace {

// Main camera over the road and the arena, looking down the level.
constexpr Vec3 kCameraPosition{0, 14, -12};
constexpr Vec3 kCameraEuler{42, 0, 0};
constexpr Vec3 kLightEuler{50, -30, 0};
// Seconds into the battle when the end popup is built ahead: past the line-up
// frame; the popup itself comes two seconds or more after the battle ends.
constexpr float kEndPopupSpareDelay = 0.5f;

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
  if (!gm->GetComponent<StartUp>()) gm->gameObject()->AddComponent<StartUp>();
  EnsurePersistent<PluginManager>("PluginManager");
  SceneController* sc = BuildSceneController(false);
  BuildFormLoading(*sc);
  gm->obj_SplashScreen = BuildSplashScreen();
  // The loading scene's own sound: its music is the manager's (dataMusic),
  // started by the start-up; it ends with the scene.
  ContentReport soundReport;
  CreateSoundManager(LoadSoundTable(ContentPath("sounds.json"), soundReport));
  for (const std::string& e : soundReport.errors) Log::Error(e);
}

// The level and the road tell the main scene's HUD what happened; the HUD
// and its popup host answer. Each connection ends with the HUD.
void ConnectLevelToScreens(FormMain& hud, SceneController& sc) {
  EventBus& bus = World::Current().events();
  Ref<SceneController> scene(&sc);
  bus.Subscribe<LevelEnded>(&hud, [&hud, scene](const LevelEnded& e) {
    if (e.isWin) {
      hud.Win();
      return;
    }
    // The battle's field freezes for two seconds before the reward popup.
    if (SceneController* c = scene.get())
      Timer::Schedule(c, 2.0f, [scene] {
        if (SceneController* c2 = scene.get()) c2->popups.Show<PopupEndLevel>(false);
      });
  });
  // The end popup is built while the battle runs (a quiet stretch), not in
  // the frame that ends the level, which also saves and pauses for an advert.
  bus.Subscribe<BattleLinedUp>(&hud, [scene](const BattleLinedUp&) {
    if (SceneController* c = scene.get())
      Timer::Schedule(c, kEndPopupSpareDelay, [scene] {
        if (SceneController* c2 = scene.get()) c2->popups.PrepareSpare<PopupEndLevel>();
      });
  });
  bus.Subscribe<RunLost>(&hud, [scene](const RunLost&) {
    if (SceneController* c = scene.get()) c->popups.Show<PopupLose>();
  });
  bus.Subscribe<SoldierLevelUnlocked>(&hud, [scene](const SoldierLevelUnlocked& e) {
    if (SceneController* c = scene.get()) c->popups.Show<PopupNewCharacter>(e.type, e.level);
  });
  // The day's missions count what the level and the popups report; the HUD's
  // marks follow every count, claim and close of the mission popups.
  ConnectMissionEvents(hud);
  bus.Subscribe<MissionMarksChanged>(&hud,
                                     [&hud](const MissionMarksChanged&) { hud.CheckSignDailyMissionAndCollection(); });
  bus.Subscribe<ExtraCoinCollected>(&hud, [&hud](const ExtraCoinCollected&) {
    if (Transform* offer = hud.extraCoinTransform.get()) offer->gameObject()->SetActive(false);
    if (hud.obj_Battle && hud.obj_Battle->activeSelf())
      if (ArmyShop* shop = ArmyShop::ins()) shop->UpdatePriceBuyArmyObject();
  });
  bus.Subscribe<LevelLabelEdited>(&hud, [&hud](const LevelLabelEdited& e) {
    if (Text* t = hud.txt_Level.get()) t->text = e.text;
  });
  bus.Subscribe<ArenaReached>(&hud, [&hud](const ArenaReached&) { hud.EnterBattle(); });
  bus.Subscribe<KeyCollected>(&hud, [&hud](const KeyCollected&) { hud.CollectKey(); });
  bus.Subscribe<LevelRiseClosed>(&hud, [&hud](const LevelRiseClosed&) { hud.UpdateLevelRiseAnimation(); });
  bus.Subscribe<ArmyBoughtWithGold>(&hud, [&hud](const ArmyBoughtWithGold&) { hud.CheckForExtraCoin(); });
  bus.Subscribe<MergeTutorialStarted>(&hud, [&hud](const MergeTutorialStarted& e) { hud.ShowTutorial(e.from, e.to); });
}

void BuildMainScene() {
  BuildCameraAndLight();
  SceneController* sc = BuildSceneController(true);
  // The level's pieces wake before the HUD: the HUD's first words (the menu
  // track) go to a sound manager that is already listening.
  BuildLevelScene();
  ConnectLevelToScreens(*BuildFormMain(*sc), *sc);
}

}  // namespace

void BuildMainSceneScreens() {
  SceneController* sc = BuildSceneController(true);
  ConnectLevelToScreens(*BuildFormMain(*sc), *sc);
}

void RegisterBootScenes(GameRegistry& r) {
  RegisterFlyRewardTemplates();
  r.Scene(Scene::Loading, BuildLoadingScene);
  r.Scene(Scene::Main, BuildMainScene);
}

}  // namespace cf
