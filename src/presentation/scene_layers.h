// The layers every scene's screens sit on (forms, popups, blocker, fade)
// under one whole-UI canvas, with the gold and brick counters and their
// reward spawners; a scene builder calls BuildSceneController first.
#pragma once

namespace cf {

class SceneController;

// `withCounters` is false on the loading screen.
SceneController* BuildSceneController(bool withCounters);
// The icon templates the reward spawners fly ("FlyRewardGold", "FlyRewardBrick").
void RegisterFlyRewardTemplates();

}  // namespace cf
