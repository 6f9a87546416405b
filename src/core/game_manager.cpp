#include "core/game_manager.h"

#include "core/game_context.h"
#include "core/game_settings.h"
#include "platform/device.h"
#include "platform/log.h"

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

void GameManager::ChangeScene(Scene scene) { Game().ChangeScene(scene); }

}  // namespace cf
