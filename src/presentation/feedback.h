// Small bursts of feedback that tell the player "that worked": a number
// rising from a gate, a label that swells when its count changes, a panel
// that flashes, confetti over a won battle. Look only: each piece is a
// short-lived object or tween on game time and touches no rule of play;
// nothing here ticks once its effect is over.
#pragma once

#include <string>

#include "platform/math.h"

namespace cf {

class MeshRenderer;
class ParticleEmitter;
class Transform;
class WorldLabel;

// "+6" rising a little and fading out over `seconds` above `at`.
void ShowFloatingText(Vec3 at, const std::string& text, Color color, Color outline, float height = 0.9f,
                      float seconds = 0.9f);
// The label grows to `by` times its size and settles back (0.25 s).
void BumpLabel(WorldLabel* label, float by = 1.4f);
// The renderer's colour goes to `flash` and eases back to what it was.
void FlashRenderer(MeshRenderer* renderer, Color flash, float seconds = 0.35f);
// Bursts of coloured confetti falling in front of the main camera.
void PlayVictoryConfetti();
// A looping puff of dust for the feet of a running crowd, stopped; whoever
// follows the crowd moves it and plays it while the crowd runs.
ParticleEmitter* MakeRunDust(Transform* parent);

}  // namespace cf
