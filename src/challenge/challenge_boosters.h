// Wiring of the boosters and gifts into the challenge scene: their managers,
// the chest and stone pools and their templates.
#pragma once

namespace cf {

class BoosterManager;
class SnowBoosterManager;
class SpaceStoneManager;
class GiftBoxManager;

struct ChallengeBoosters {
  BoosterManager* booster = nullptr;
  SnowBoosterManager* snow = nullptr;
  SpaceStoneManager* spaceStone = nullptr;
  GiftBoxManager* gifts = nullptr;
};

void RegisterChallengeBoosterTemplates();
// The booster, snow, space-stone and gift managers and their pools (inside
// the scene builder, where their Awake has not run yet: use what it returns).
ChallengeBoosters BuildChallengeBoosters();

}  // namespace cf
