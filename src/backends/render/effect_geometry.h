// What the renderer draws for effects, computed on the CPU from their
// logical state (effects.h): particles are re-derived every frame from the
// emitter's clock and settings — births from its rate and bursts, a
// direction and speed from a hash of its seed and the particle's index — so
// the renderer keeps no per-particle state and a paused game shows a frozen
// burst. Trails become segments between their recorded points, fading and
// narrowing with age.
#pragma once

#include <vector>

#include "platform/math.h"

namespace cf {

class ParticleEmitter;
class TrailRenderer;

struct ParticleQuad {
  Vec3 position;
  float size;
  Color color;
};

struct TrailSegment {
  Vec3 from, to;
  float width;
  Color color;
};

// Appends the live particles of one emitter (at most its maxParticles, newest kept).
void BuildParticles(const ParticleEmitter& e, std::vector<ParticleQuad>& out);
// Appends the segments of one trail at game time `now`.
void BuildTrail(const TrailRenderer& t, double now, std::vector<TrailSegment>& out);

}  // namespace cf
