#include "challenge/register_challenge.h"

#include "challenge/challenge_scene.h"
#include "challenge/popup_daily_challenge.h"
#include "core/scene_kind.h"
#include "platform/scene.h"

namespace cf {

void RegisterChallenge() {
  SceneManager::Register(std::string(SceneName(Scene::NewChallenge)), BuildNewChallengeScene);
  RegisterPopupDailyChallenge();
}

}  // namespace cf
