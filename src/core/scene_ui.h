// The screens of the scenes, one builder per screen with its layout numbers
// at the top: the scene controller's layers and counters, the loading
// screen, the splash and the in-level HUD. The look is a mobile game's:
// counters at the top, big rounded buttons, a level label, a loading bar.
#pragma once

#include "core/scene_kind.h"

namespace cf {

class SceneController;
class FormLoading;
class FormMain;
class GameObject;

// Layers (forms, popups, blocker, fade) under one whole-UI canvas, the gold
// and brick counters with their reward spawners. `withCounters` is false on
// the loading screen.
SceneController* BuildSceneController(bool withCounters);
FormLoading* BuildFormLoading(SceneController& sc);
GameObject* BuildSplashScreen();
FormMain* BuildFormMain(SceneController& sc);
// The icon templates the reward spawners fly ("FlyRewardGold", "FlyRewardBrick").
void RegisterFlyRewardTemplates();

}  // namespace cf
