// LevelHost: where the level hands over to screens that a later layer owns.
//
// The end-of-level presentation (FormMain.Win, the end-of-level popup) and
// the new-character popup belong to the HUD and popup host. Until those are
// installed, each call is logged under its own name ("FormMain.Win",
// "SceneController.ShowPopupEndLevel(false)") so the driver and tests can
// see that the level asked for them; the HUD fills the slots when it exists. The same holds for the
// daily-mission report, the board input's fight switch and GameManager's
// debug level override.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "combat/soldier_types.h"

namespace cf {

struct LevelHost {
  std::function<void()> formMainWin;
  std::function<void(bool isWin)> showPopupEndLevel;
  std::function<void(SoldierType type, int level)> showPopupNewCharacter;
  std::function<void(int idMission, int progressGet)> onEventMission;
  std::function<void()> setFightMode;  // Controller.isFightMode = true: the board stops taking drags
  // One analytics call by its full name ("FirebaseManager.Level_Start") with its arguments as text.
  std::function<void(const std::string& call, const std::vector<std::string>& args)> analytics;
  std::function<void(float)> setCameraCentreHeight;  // the follow camera's centre height (jumps)
  int gameManagerLevel = -1;                         // GameManager.level, the debug level override

  static LevelHost& Current();

  static void FormMainWin();
  static void ShowPopupEndLevel(bool isWin);
  static void ShowPopupNewCharacter(SoldierType type, int level);
  static void OnEventMission(int idMission, int progressGet);
  static void SetFightMode();
  static void SetCameraCentreHeight(float y);
  static void Analytics(const std::string& call, const std::vector<std::string>& args);
};

}  // namespace cf
