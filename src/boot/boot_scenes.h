// The scene builders of start-up: "Loading" creates the managers that live
// for the whole run (GameManager, PluginManager, DataManager, the analytics
// manager), the splash and the loading screen; the GameManager's start-up
// sequence then changes to "Main", which builds the camera, the light and
// the HUD (the level joins it from the level runner's builder).
#pragma once

namespace cf {

class GameRegistry;

void RegisterBootScenes(GameRegistry& registry);

// The main scene's screens (scene controller, HUD, popup host) with the
// level's hand-over to them; the driver's `hud` adds them to an arena
// entered directly, so its battle still ends in the reward popups.
void BuildMainSceneScreens();

}  // namespace cf
