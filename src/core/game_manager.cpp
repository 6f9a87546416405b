#include "core/game_manager.h"

#include "core/ad_service.h"
#include "core/data_manager.h"
#include "core/form_base.h"
#include "core/game_context.h"
#include "core/game_settings.h"
#include "core/mission_data.h"
#include "core/plugin_manager.h"
#include "core/scene_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "services/appsflyer_event_register.h"
#include "services/firebase_manager.h"

namespace cf {

void GameManager::Awake() {
  if (!SingletonAwake()) return;
  Log::Warning("Awake_GameManager");
  isIOS = Settings().isIOS;
  // The debug panel belongs to development runs only (a debug build or --dev).
  isCheat = (isCheat || Settings().isCheat) && Device::isDevelopment;
  // IS_REMOVE_ADS belongs to the ad manager (every show completes without an
  // ad); app-open ads keep their own switches, so it does not set isRemoveAllAds.
  Device::vSyncCount = 0;
  Device::targetFrameRate = 60;
  Device::multiTouchEnabled = false;
  if (GameObject* splash = obj_SplashScreen.get()) splash->SetActive(true);
}

void GameManager::Start() {
  // The sequence belongs to the first scene; a manager made elsewhere (a test
  // of one scene, a later scene's copy) has nothing to start.
  if (isDuplicate() || Game().currentScene != Scene::Loading) return;
  StartCoroutine(IEStart());
}

Coroutine GameManager::IEStart() {
  Log::Warning("Start_GameManager_0");
  if (DataManager* dm = DataManager::ins()) {
    dm->LoadData();
    dm->Load_SaveMission(GameMissionData());
  }
  co_await Wait(kAfterLoadWait);

  bool skip = isSkipLoading && isEditor();
  PluginManager* plugins = PluginManager::ins();
  if (plugins) plugins->InitAll();
  if (!skip) co_await Wait(kSplashWait);
  if (GameObject* splash = obj_SplashScreen.get()) splash->SetActive(false);
  if (!skip) co_await Wait(kAfterSplashWait);

  SceneController* sc = SceneController::instanceOrNull();
  if (FormLoading* fl = sc ? sc->formLoading.get() : nullptr) {
    fl->StartProcess();
  } else {
    Log::Error("Lỗi GameManager: no loading form in this scene; loading counts as done");
    isFormLoading_ProccessDone = true;
  }
  SoundManager::ReloadMusicIfAny();
  if (plugins) plugins->FirstOpen();
  DataManager* dm = DataManager::instanceOrNull();
  if (!isRemoveBannerAds && dm && dm->gameSave->allLevelWin > 1) Game().ads().ReloadBanner();
  Log::Warning("Start_GameManager_1");
  if (!skip && plugins) {
    Ref<PluginManager> p(plugins);
    // A first-open flow whose manager vanished cannot report any more; go on.
    co_await WaitUntil([p] { return !p || p->isFirstOpen_Done; });
  }

  Log::Warning("Start_GameManager_2");
  Log::Warning("Start_GameManager_3");
  co_await WaitUntil([this] { return isFormLoading_ProccessDone; });

  Log::Warning("Start_GameManager_4");
  isLoadedFirstOpen = true;
  if (DataManager* d = DataManager::ins()) d->SaveData();
  co_await Wait(kBeforeMainWait);

  if (FirebaseManager* fb = FirebaseManager::ins()) fb->session_start();
  AppsflyerEventRegister::af_Session_Start();
  ChangeScene(Scene::Main);
}

void GameManager::ChangeScene(Scene scene) { Game().ChangeScene(scene); }

}  // namespace cf
