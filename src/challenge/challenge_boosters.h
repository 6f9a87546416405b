// Wiring of the boosters and gifts into the challenge scene: their managers,
// the chest and stone pools and their templates.
#pragma once

namespace cf {

void RegisterChallengeBoosterTemplates();
// The booster, snow, space-stone and gift managers and their pools (inside the scene builder).
void BuildChallengeBoosters();

}  // namespace cf
