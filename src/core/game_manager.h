// GameManager: the one manager of the whole run. It sets the frame rate and
// input mode, runs the start-up sequence (save, services, the loading bar,
// the first-open flow, the session events) and changes scenes.
//
// Start-up waits in game time and never ends before both the first-open flow
// and the loading bar have reported done, so the main scene comes no sooner
// than 6.7 s after the sequence begins. A scene change stops every tween of
// the app first (a tween of the old scene must not fire into the new one),
// then fades out in real time and loads the scene by its name.
//
// The scene being played and the debug level live in the game context
// (Game().currentScene, Game().gameManagerLevel); ChangeScene asks it.
#pragma once

#include <vector>

#include "core/scene_kind.h"
#include "core/singleton.h"
#include "platform/coroutine.h"
#include "platform/scene.h"

namespace cf {

class GameManager : public Singleton<GameManager> {
 public:
  // Start-up waits (game time).
  static constexpr float kAfterLoadWait = 0.1f;
  static constexpr float kSplashWait = 3.0f;
  static constexpr float kAfterSplashWait = 0.5f;
  static constexpr float kBeforeMainWait = 0.1f;

  bool isRemoveInterAds = false;
  bool isRemoveBannerAds = false;
  bool isRemoveRewardAds = false;
  bool isRemoveAppOpenAds = false;
  bool isRemoveAllAds = false;
  bool isIOS = false;
  bool isFormLoading_ProccessDone = false;
  bool isLoadedFirstOpen = false;
  bool isSkipLoading = false;

  // Bricks needed for statue i: the maxProgress of content/statues.json
  // (a collection test holds the two equal).
  std::vector<int> maxBlocks{30, 40, 50, 60, 80, 100};
  bool isCheat = false;
  bool isHideUI = false;
  Ref<GameObject> obj_SplashScreen;

  void Awake() override;
  void Start() override;

  // Game().ChangeScene: stops every tween, fades out, loads the scene.
  void ChangeScene(Scene scene);

  // Inside the authoring tool (never in this runtime; kept so the skip
  // switch reads as it is meant).
  static bool isEditor() { return false; }

 private:
  Coroutine IEStart();
};

}  // namespace cf
