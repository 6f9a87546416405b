// Small steps every side popup of the main scene takes: crediting a
// currency, blocking input, flying icons to a counter, the banner / MREC
// swap and the click sound. They find the scene's pieces through the scene
// controller; a scene without one (a unit test) still credits and still
// calls `done`, so no flow waits on a flight that cannot happen.
#pragma once

#include <functional>
#include <string>

#include "core/constant.h"
#include "core/game_save.h"
#include "core/sound_cues.h"

namespace cf {

class FlyRewardSpawner;
class GameObject;
template <class T>
class Ref;

namespace meta {

GameSave* Save();
void Credit(Currency currency, int amount, const char* event);
void BlockInput(bool on);
void Show(const Ref<GameObject>& go, bool on);
void Click();
void Sound(SoundEffect effect);
// Banner off and MREC on while a popup is open; the reverse on closing.
void AdsForOpen();
void AdsForClose();
// A rewarded ad: exactly one of the two runs (onFail may be empty).
void RewardedAd(const char* scene, const char* button, std::function<void()> onFinish, std::function<void()> onFail);
// The popups that lead into each other.
void OpenDailyMission();
void CloseDailyMission();
void OpenClaimBrick(int missionId);
// `icons` coins from `spawner` (the scene's when null) into the gold counter:
// the counter waits icons x spawn interval + flight time, rises over
// icons x spawn interval, then `done`.
void FlyGold(FlyRewardSpawner* spawner, int icons, std::function<void()> done);
// Bricks into the brick counter; the counter waits `waitIcons` x spawn
// interval + flight time and rises over `riseIcons` x spawn interval.
void FlyBricks(FlyRewardSpawner* spawner, int icons, int waitIcons, int riseIcons, std::function<void()> done);

}  // namespace meta
}  // namespace cf
