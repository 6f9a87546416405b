#include "app/reward_commands.h"

#include "app/driver.h"
#include "boot/boot_scenes.h"
#include "core/data_manager.h"
#include "core/game_save.h"
#include "core/scene_controller.h"
#include "meta/popup_end_level.h"
#include "platform/world.h"

namespace cf {

void RegisterRewardDriverCommands() {
  Driver::RegisterCommand("hud", [](Driver&, const Driver::Args&, std::string& error) {
    if (SceneController::instanceOrNull()) {
      error = "hud: this scene already has its screens";
      return false;
    }
    // Awake after the whole tree is wired, as in a scene load.
    BuildScope scope(World::Current());
    BuildMainSceneScreens();
    return true;
  });
  Driver::RegisterCommand("bar", [](Driver&, const Driver::Args& a, std::string& error) {
    float share = 0;
    try {
      share = a.size() == 2 ? std::stof(a[1]) : 99.0f;
    } catch (const std::exception&) {
      share = 99.0f;
    }
    if (share < -0.5f || share > 0.5f) {
      error = "usage: bar X, X from -0.5 to 0.5 of the bar's width";
      return false;
    }
    SceneController* sc = SceneController::instanceOrNull();
    auto* p = sc ? sc->popups.Find<PopupEndLevel>() : nullptr;
    if (!p || !p->isShowing || !p->indicatorTransform) {
      error = "bar: the end-of-level popup is not showing";
      return false;
    }
    p->indicatorTween.Pause();
    Vec3 l = p->indicatorTransform->localPosition();
    p->indicatorTransform->SetLocalPosition({share * p->barWidth(), l.y, l.z});
    p->ReadBar();
    return true;
  });
  Driver::RegisterCondition("gold", [](Driver&, const std::string& v, std::string& error) -> std::optional<bool> {
    DataManager* dm = DataManager::instanceOrNull();
    if (!dm || !dm->gameSave) {
      error = "no DataManager holds a record";
      return std::nullopt;
    }
    try {
      return dm->gameSave->gold == std::stoi(v);
    } catch (const std::exception&) {
      error = "gold= needs a number";
      return std::nullopt;
    }
  });
}

}  // namespace cf
