/*
 * Runs start-up as one coroutine: it reads the save, starts the services, waits out the splash,
 * fills the loading bar and changes to the main scene. The services and the bar report back
 * through flags on the PluginManager and the GameManager, which the coroutine polls. A missing
 * service or save manager is stepped over; a missing GameManager keeps the sequence from starting.
 */
#include "boot/start_up.h"

#include "core/ad_service.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_manager.h"
#include "core/mission_data.h"
#include "core/scene_controller.h"
#include "core/form_base.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "services/appsflyer_event_register.h"
#include "services/firebase_manager.h"
#include "services/plugin_manager.h"

namespace cf {

void StartUp::Start() {
  // The sequence belongs to the first scene; a manager made elsewhere (a test
  // of one scene, a later scene's copy) has nothing to start.
  if (Game().currentScene != Scene::Loading) return;
  gm_ = GetComponent<GameManager>();
  if (!gm_) {
    Log::Error("Lỗi StartUp: no GameManager beside the start-up sequence");
    return;
  }
  StartCoroutine(IEStart());
}

Coroutine StartUp::IEStart() {
  GameManager* gm = gm_.get();
  Log::Warning("Start_GameManager_0");
  // The save is read before the services start; the banner decision further down depends on its
  // allLevelWin.
  if (DataManager* dm = DataManager::ins()) {
    dm->LoadData();
    dm->Load_SaveMission(GameMissionData());
  }
  co_await Wait(GameManager::kAfterLoadWait);

  // The switch counts only in the editor. It drops both splash waits and the wait for the
  // first-open flow, but not the wait for the loading bar.
  bool skip = gm->isSkipLoading && GameManager::isEditor();
  PluginManager* plugins = PluginManager::ins();
  if (plugins) plugins->InitAll();
  if (!skip) co_await Wait(GameManager::kSplashWait);
  if (GameObject* splash = gm->obj_SplashScreen.get()) splash->SetActive(false);
  if (!skip) co_await Wait(GameManager::kAfterSplashWait);

  SceneController* sc = SceneController::instanceOrNull();
  if (FormLoading* fl = sc ? sc->formLoading.get() : nullptr) {
    fl->StartProcess();
  } else {
    Log::Error("Lỗi GameManager: no loading form in this scene; loading counts as done");
    // Without a form nothing here would get this flag set, and the wait on it below would hold the
    // game on this scene.
    gm->isFormLoading_ProccessDone = true;
  }
  SoundManager::ReloadMusicIfAny();
  if (plugins) plugins->FirstOpen();
  DataManager* dm = DataManager::instanceOrNull();
  // With allLevelWin at 1 no banner is requested; from 2 on it is, unless banners are removed.
  if (!gm->isRemoveBannerAds && dm && dm->gameSave->allLevelWin > 1) Game().ads().ReloadBanner();
  Log::Warning("Start_GameManager_1");
  if (!skip && plugins) {
    Ref<PluginManager> p(plugins);
    // A first-open flow whose manager vanished cannot report any more; go on.
    co_await WaitUntil([p] { return !p || p->isFirstOpen_Done; });
  }

  Log::Warning("Start_GameManager_2");
  Log::Warning("Start_GameManager_3");
  co_await WaitUntil([g = gm_] { return !g || g->isFormLoading_ProccessDone; });

  Log::Warning("Start_GameManager_4");
  gm->isLoadedFirstOpen = true;
  if (DataManager* d = DataManager::ins()) d->SaveData();
  co_await Wait(GameManager::kBeforeMainWait);

  if (FirebaseManager* fb = FirebaseManager::ins()) fb->session_start();
  AppsflyerEventRegister::af_Session_Start();
  Game().ChangeScene(Scene::Main);
}

}  // namespace cf
