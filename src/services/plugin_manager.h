// PluginManager: the start-up of the outside services and the first-open
// flow, plus the switches that steer the app-open advertisement.
//
// InitAll starts the services one frame apart, in this order: the analytics
// and remote-configuration side of FirebaseManager, AppOpenAdsManager, the
// consent popup's country lookup (when the consent popup is used) and the
// advertisement mediation (MaxManager).
//
// FirstOpen (3.5 s later, when the loading screen starts) runs the flow the
// start-up waits for: the consent question (when used), a wait for the remote
// switches bounded by a 3 s timer that starts with the flow (so a consent
// answer taking longer ends that wait at once), an optional app-open
// advertisement (on the very first launch when AOA_FirstOpen, on later
// launches when AOA_SessionStart) with at most 3 s to load, the start-of-game
// user properties, then isFirstOpen_Done.
//
// Without the consent popup there is no question to settle, and the data
// consent counts as given; with it, an answer stored by an earlier run holds
// from the manager's creation on, before any service starts.
#pragma once

#include <cstdint>

#include "core/singleton.h"
#include "platform/coroutine.h"

namespace cf {

class PluginManager : public Singleton<PluginManager> {
 public:
  // Seconds the first-open flow waits for the remote switches, and for an app-open ad to load.
  static constexpr float kRemoteConfigWait = 3.0f;
  static constexpr float kAppOpenWait = 3.0f;

  bool isCDPR_CCPA = false;
  bool AOA_FirstOpen = false;
  bool AOA_SessionStart = true;
  bool AOA_SwitchApps = true;
  int64_t AOA_SwitchApps_Seconds = 15;
  // Switches no rule reads yet; kept so the remote table can grow into them.
  int64_t Level_PopupTurnOnInternet = 2;
  bool isShowMiniGame = true;
  bool isShowBooster = true;
  int64_t timeOffer = 180;
  bool FreeChar_Loading = true;
  bool TryFree_FormHome = true;
  int64_t GoldOffer_Shop = 300;
  bool PopupFail_ButtonHomeOnTop = true;
  int64_t Setting_BtnHome = 2;
  bool isHideQuickPlay = false;
  int64_t ShowInter_ByEndgame = 2;
  int64_t ShowInter_ByWin = 2;
  int64_t NodeStart_WinAll = 5;
  int64_t NodeIncease_WinAll = 1;
  int64_t Capping_Inter = 25;
  bool isNoWait_RemoteConfig = false;
  bool isSkipAOA = false;
  bool isFirstOpen_Done = false;
  // InitAll ran (status for tests and the driver).
  bool isInitAll = false;

  void Awake() override;

  void InitAll();
  void FirstOpen();

 private:
  Coroutine IEInitAll();
  Coroutine IEFirstOpen();
};

}  // namespace cf
