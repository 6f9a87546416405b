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
  isCheat = isCheat || Settings().isCheat;
  isRemoveAllAds = isRemoveAllAds || Settings().IS_REMOVE_ADS;
  Device::vSyncCount = 0;
  Device::targetFrameRate = 60;
  Device::multiTouchEnabled = false;
  if (GameObject* splash = obj_SplashScreen.get()) splash->SetActive(true);
}

void GameManager::ChangeScene(Scene scene) { Game().ChangeScene(scene); }

}  // namespace cf
