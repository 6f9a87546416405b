// The screens of the boot scenes, one builder per screen with its layout
// numbers at the top: the loading screen, the splash and the main scene's
// HUD. The look is a mobile game's: counters at the top, big rounded
// buttons, a level label, a loading bar.
#pragma once

namespace cf {

class SceneController;
class FormLoading;
class FormMain;
class GameObject;

FormLoading* BuildFormLoading(SceneController& sc);
GameObject* BuildSplashScreen();
FormMain* BuildFormMain(SceneController& sc);

}  // namespace cf
