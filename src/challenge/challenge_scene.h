// The challenge scene ("NewChallenge") and the templates of its units.
//
// Layout, as the player sees it on a phone held upright: five lanes run
// away from the camera; the wall crosses them near the bottom of the
// screen with the shooters' frontline just behind it; enemies come out of
// gates at the far end. Positions are world units (lanes 3 apart).
#pragma once

#include <string>

#include "platform/math.h"

namespace cf {

namespace challenge_layout {
inline constexpr float kLaneX[5] = {-6, -3, 0, 3, 6};
inline constexpr float kWallZ = -10;
inline constexpr float kFrontlineZ = -13;
inline constexpr float kSpawnZ = 35;
inline constexpr Vec3 kCameraPosition{0, 23.8f, -28.94f};
inline constexpr Vec3 kCameraEuler{38, 0, 0};
inline constexpr int kSpotLayer = 11;
inline constexpr int kPlaneLayer = 12;
// The enemies' hit volumes: out of the spot and ground ray casts' way.
inline constexpr int kEnemyLayer = 13;
}  // namespace challenge_layout

// Registers the mode's unit, projectile and effect templates (idempotent).
void RegisterChallengeTemplates();
// Builds the whole scene in the current World (the scene builder).
void BuildNewChallengeScene();
// The shooter template name of a soldier type and level.
std::string ChallengeShooterTemplate(int type, int level);

}  // namespace cf
