// The HUD of the challenge scene: the wave banner, the wall's health, the
// experience bar and level, the stage-pass labels, the boss signs and the
// buttons (speed, settings, quit, hide). Layout numbers at the top of the
// .cpp; names are the mode's own so the driver and tests find them.
#pragma once

namespace cf {

class SceneController;
class IngameManager_challenge;
class ModeGameManager;
class Wall;
struct ChallengeBoosters;

void BuildChallengeHud(SceneController& sc, IngameManager_challenge& m, ModeGameManager& mode, Wall& wall,
                       const ChallengeBoosters& boosters);

}  // namespace cf
