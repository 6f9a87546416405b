/*
 * Settles the stored consent answer at creation, then runs two coroutines: one starts the outside
 * services over successive frames, the other walks the first-open flow. The waits for the remote
 * switches and for the app-open ad also end on a flag that a timer sets, so a slow or missing
 * service cannot hold them. The consent wait has no timer and lasts until the popup is answered or
 * gone.
 */
#include "services/plugin_manager.h"

#include "core/data_manager.h"
#include "core/game_settings.h"
#include "core/timer.h"
#include "platform/consent.h"
#include "platform/log.h"
#include "platform/store.h"
#include "services/app_open_ads_manager.h"
#include "services/cdpr_ccpa.h"
#include "services/firebase_manager.h"
#include "services/max_manager.h"

namespace cf {

void PluginManager::Awake() {
  if (!SingletonAwake()) return;
  isCDPR_CCPA = Settings().isCDPR_CCPA;
  // Settled as early as the app can know it: no question at all, or an answer of an earlier run.
  if (!isCDPR_CCPA) {
    DataConsent::Set(ConsentState::Granted);
  } else if (KeyValueStore& store = Store::Get(); store.HasKey(CDPR_CCPA::kKeyAnswer)) {
    // Only a stored 1 counts as granted; any other stored value, such as 0, is a refusal. With no
    // stored answer this method leaves the consent state alone.
    DataConsent::Set(store.GetInt(CDPR_CCPA::kKeyAnswer) == 1 ? ConsentState::Granted : ConsentState::Refused);
  }
}

void PluginManager::InitAll() {
  isInitAll = true;
  Log::Info("PluginManager_InitAll");
  StartCoroutine(IEInitAll());
}

Coroutine PluginManager::IEInitAll() {
  // Each manager is looked up when its turn comes, so a missing one is skipped and the later ones
  // still start.
  if (FirebaseManager* fb = FirebaseManager::ins()) fb->Init();
  co_await NextFrame();
  if (AppOpenAdsManager* aoa = AppOpenAdsManager::ins()) aoa->Init();
  co_await NextFrame();
  if (isCDPR_CCPA) {
    CDPR_CCPA::Create()->Init();
    co_await NextFrame();
  }
  if (MaxManager* mm = MaxManager::ins()) mm->Init();
}

void PluginManager::FirstOpen() {
  if (isFirstOpen_Done) return;
  Log::Info("PluginManager_FirstOpen");
  if (!gameObject()->activeInHierarchy()) {
    // Nothing could run the flow; the start-up must not wait for it for ever.
    Log::Error("Lỗi PluginManager.FirstOpen: the manager is inactive; the first-open flow is skipped");
    isFirstOpen_Done = true;
    return;
  }
  StartCoroutine(IEFirstOpen());
}

Coroutine PluginManager::IEFirstOpen() {
  Timer::Schedule(this, kRemoteConfigWait, [this] { isNoWait_RemoteConfig = true; });
  if (isCDPR_CCPA) {
    CDPR_CCPA* consent = CDPR_CCPA::Create();
    consent->ShowPopup();
    Ref<CDPR_CCPA> c(consent);
    // A popup that vanished cannot answer any more; play goes on without it.
    co_await WaitUntil([c] { return !c || c->isComplete; });
  }
  Ref<FirebaseManager> fb(FirebaseManager::instanceOrNull());
  co_await WaitUntil([this, fb] { return isNoWait_RemoteConfig || (fb && fb->is_remote_config_success); });

  DataManager* dm = DataManager::instanceOrNull();
  // A missing DataManager or save counts as session 0, a first launch. With the default switches,
  // 0 sessions skips the ad and 3 sessions waits for one.
  const int totalSession = dm && dm->gameSave ? dm->gameSave->totalSession : 0;
  if ((AOA_FirstOpen && totalSession == 0) || (AOA_SessionStart && totalSession > 0)) {
    Log::Info("AOA_RemoteConfig TurnOn");
    Timer::Schedule(this, kAppOpenWait, [this] { isSkipAOA = true; });
    Ref<AppOpenAdsManager> aoa(AppOpenAdsManager::instanceOrNull());
    co_await WaitUntil([this, aoa] { return isSkipAOA || (aoa && aoa->IsAdAvailable()); });
    // The wait may have ended on the timer, so availability is asked again before showing.
    if (AppOpenAdsManager* m = aoa.get(); m && m->IsAdAvailable()) {
      Log::Info("AOA_Goi ham show AOA");
      m->ShowAOA();
    }
  }
  if (FirebaseManager* f = FirebaseManager::instanceOrNull()) f->StartGame_UserProperty();
  isFirstOpen_Done = true;
}

}  // namespace cf
