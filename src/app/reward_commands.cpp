#include "app/reward_commands.h"

#include "app/driver.h"
#include "arena/army_shop.h"
#include "boot/boot_scenes.h"
#include "core/data_manager.h"
#include "core/form_main.h"
#include "core/game_save.h"
#include "core/level_manager.h"
#include "core/scene_controller.h"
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
