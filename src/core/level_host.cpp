/*
 * Passes the level's requests to whichever callbacks are installed in the one shared host. An
 * empty slot is skipped, so a call works before its screen exists. Apart from the camera height,
 * which is logged only while its slot is empty, a request is logged before its callback runs.
 */
#include "core/level_host.h"

#include <string>

#include "platform/log.h"

namespace cf {

// Built on first use and kept until the program ends, so a callback stays in its slot until it is
// replaced.
LevelHost& LevelHost::Current() {
  static LevelHost host;
  return host;
}

void LevelHost::FormMainWin() {
  Log::Info("FormMain.Win");
  if (auto& f = Current().formMainWin) f();
}

void LevelHost::ShowPopupEndLevel(bool isWin) {
  Log::Info(std::string("SceneController.ShowPopupEndLevel(") + (isWin ? "true" : "false") + ")");
  if (auto& f = Current().showPopupEndLevel) f(isWin);
}

void LevelHost::ShowPopupNewCharacter(SoldierType type, int level) {
  Log::Info("SceneController.ShowPopupNewCharacter(" + std::string(SoldierTypeName(type)) + ", " +
            std::to_string(level) + ")");
  if (auto& f = Current().showPopupNewCharacter) f(type, level);
}

void LevelHost::OnEventMission(int idMission, int progressGet) {
  Log::Info("MissionEvents.OnEventMission(" + std::to_string(idMission) + ", " + std::to_string(progressGet) + ")");
  if (auto& f = Current().onEventMission) f(idMission, progressGet);
}

void LevelHost::SetFightMode() {
  Log::Info("Controller.isFightMode = true");
  if (auto& f = Current().setFightMode) f();
}

void LevelHost::SetCameraCentreHeight(float y) {
  if (auto& f = Current().setCameraCentreHeight)
    f(y);
  else
    Log::Info("CameraFollow centre height " + std::to_string(y));
}

void LevelHost::Analytics(const std::string& call, const std::vector<std::string>& args) {
  std::string line = call + "(";
  // The separator goes before each argument but the first: "A" with "3" and "7" gives "A(3, 7)",
  // and with none "A()".
  for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i];
  Log::Info(line + ")");
  if (auto& f = Current().analytics) f(call, args);
}

}  // namespace cf
