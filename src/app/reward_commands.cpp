#include "app/reward_commands.h"

#include "app/driver.h"
#include "arena/army_shop.h"
#include "boot/boot_scenes.h"
#include "core/data_manager.h"
#include "core/game_save.h"
#include "core/scene_controller.h"
#include "hud/form_main.h"
#include "level/level_manager.h"
#include "meta/popup_end_level.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace cf {

void RegisterRewardDriverCommands() {
  Driver::RegisterCommand("hud", [](Driver& d, const Driver::Args&, std::string& error) {
    if (SceneController::instanceOrNull()) {
      error = "hud: this scene already has its screens";
      return false;
    }
    {
      // Awake after the whole tree is wired, as in a scene load.
      BuildScope scope(World::Current());
      BuildMainSceneScreens();
    }
    // The screens open as on a fresh main scene (the pre-run menu, the
    // record's level); an arena entered straight is past the run, so they
    // show what they show there: the level played and the battle panel.
    d.AdvanceSeconds(2.0 / 60.0);
    LevelManager* lm = LevelManager::instanceOrNull();
    SceneController* sc = SceneController::instanceOrNull();
    FormMain* fm = sc ? sc->formMain.get() : nullptr;
    if (lm && fm && lm->levelState == LevelState::ArenaMode && lm->currentLevel) {
      if (Text* t = fm->txt_Level.get()) t->text = "Level " + std::to_string(lm->currentLevel->level);
      for (GameObject* menu : {fm->obj_btnStart.get(), fm->obj_StartGame.get()})
        if (menu) menu->SetActive(false);
      if (GameObject* battle = fm->obj_Battle.get()) battle->SetActive(true);
      // The buy buttons show the one face that fits, as on an arrival.
      if (ArmyShop* shop = ArmyShop::ins()) shop->UpdatePriceBuyArmyObject();
    }
    return true;
  });
  Driver::RegisterCommand("bar", [](Driver&, const Driver::Args& a, std::string& error) {
    double share = 0;
    std::string why = a.size() == 2 ? Driver::ParseNumber(a[1], -0.5, 0.5, share) : "needs one number";
    if (!why.empty()) {
      error = "usage: bar X, X from -0.5 to 0.5 of the bar's width (" + why + ")";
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
    p->indicatorTransform->SetLocalPosition({float(share) * p->barWidth(), l.y, l.z});
    p->ReadBar();
    return true;
  });
  Driver::RegisterCondition("gold", [](Driver&, const std::string& v, std::string& error) -> std::optional<bool> {
    DataManager* dm = DataManager::instanceOrNull();
    if (!dm || !dm->gameSave) {
      error = "no DataManager holds a record";
      return std::nullopt;
    }
    int64_t want = 0;
    if (std::string why = Driver::ParseWhole(v, INT32_MIN, INT32_MAX, want); !why.empty()) {
      error = "gold= needs a whole number: " + why;
      return std::nullopt;
    }
    return dm->gameSave->gold == want;
  });
}

}  // namespace cf
