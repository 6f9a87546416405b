/*
 * Lets scripts wait for and print the topmost showing popup, looked up afresh at each call; a
 * missing scene controller reads as no popup.
 */
#include "app/popup_commands.h"

#include "app/driver.h"
#include "core/popup_base.h"
#include "core/scene_controller.h"

namespace cf {
namespace {
std::string TopmostPopupName() {
  SceneController* sc = SceneController::instanceOrNull();
  PopupBase* p = sc ? sc->TopmostShowingPopup() : nullptr;
  return p ? p->gameObject()->name : "none";
}
}  // namespace

void RegisterPopupDriverCommands() {
  Driver::RegisterCondition("popup", [](Driver&, const std::string& name, std::string& error) -> std::optional<bool> {
    if (name.empty()) {
      error = "popup= needs a popup name (PopupEndLevel …)";
      return std::nullopt;
    }
    // With nothing showing the name is "none", so `popup=none` waits until the popups are gone.
    return TopmostPopupName() == name;
  });
  Driver::RegisterSceneField([] { return "popup=" + TopmostPopupName(); });
}

}  // namespace cf
