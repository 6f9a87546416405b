/*
 * Turns emitters and trails into quads and segments for one frame, keeping nothing between calls.
 * BuildParticles lists the births that can still be alive, then works out each particle's place
 * from its age and a hash of seed, cycle and index, so a particle follows the same path from frame
 * to frame. BuildTrail joins recorded points and ages them by their time stamps. Both append to
 * the caller's vector without clearing it.
 */
#include "backends/render/effect_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/effects.h"

namespace cf {
namespace {

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
float Unit(uint32_t h) { return float(h & 0xFFFFFF) / float(0xFFFFFF); }

struct Birth {
  double time;
  uint32_t cycle, index;
};

}  // namespace

void BuildParticles(const ParticleEmitter& e, std::vector<ParticleQuad>& out) {
  if (!e.isAlive() || !e.gameObject()->activeInHierarchy()) return;
  const double now = e.particleClock(), end = e.emissionEnd();
  const double life = std::max(0.001f, e.startLifetime), delay = std::max(0.0f, e.startDelay);
  const double cycle = std::max(0.001f, e.duration);
  // Only births within the last lifetime matter: with no delay, lifetime 2, duration 5 and now 6,
  // the window is 4 to 6, so a looping emitter visits cycles 0 and 1.
  const double lo = std::max(delay, now - life), hi = std::min(now, end);
  if (hi < lo) return;
  std::vector<Birth> births;
  int firstCycle = int(std::floor((lo - delay) / cycle)), lastCycle = int(std::floor((hi - delay) / cycle));
  if (!e.looping) lastCycle = std::min(lastCycle, 0);
  for (int c = std::max(0, firstCycle); c <= lastCycle; ++c) {
    double start = delay + c * cycle;
    if (e.rateOverTime > 0) {
      double step = 1.0 / e.rateOverTime;
      // At rate 4 in that window, cycle 0 runs from j = 16 to 19; birth 20 would fall at 5.0,
      // which belongs to the next cycle.
      long j0 = std::max(0L, long(std::ceil((lo - start) / step))), j1 = long(std::floor((hi - start) / step));
      for (long j = j0; j <= j1 && double(j) * step < cycle; ++j)
        births.push_back({start + double(j) * step, uint32_t(c), uint32_t(j)});
    }
    for (std::size_t b = 0; b < e.bursts.size(); ++b) {
      double t = start + e.bursts[b].time;
      if (t < lo || t > hi || e.bursts[b].time >= cycle) continue;
      // Burst indices start at 0x100000 so that they do not repeat the small indices of the rate
      // births, which would give both the same direction.
      for (int n = 0; n < e.bursts[b].count; ++n) births.push_back({t, uint32_t(c), uint32_t(0x100000 * (b + 1) + n)});
    }
  }
  std::size_t keep = std::size_t(std::max(0, e.maxParticles));
  std::size_t first = births.size() > keep ? births.size() - keep : 0;
  Vec3 origin = e.transform()->position();
  Vec3 gravity{0, -9.81f * e.gravityModifier, 0};
  for (std::size_t i = first; i < births.size(); ++i) {
    const Birth& b = births[i];
    float age = float(now - b.time);
    if (age < 0 || age >= life) continue;
    uint32_t h = Hash(e.randomSeed, b.cycle, b.index);
    // A direction in the upper half of a sphere: sparks and fireworks burst outwards and up.
    float u = Unit(h), v = Unit(Hash(h, 1, 2));
    float theta = 2 * kPi * u, y = 0.15f + 0.85f * v, r = std::sqrt(std::max(0.0f, 1 - y * y));
    Vec3 dir{r * std::cos(theta), y, r * std::sin(theta)};
    float speed = e.startSpeed * (0.6f + 0.4f * Unit(Hash(h, 3, 4)));
    float k = age / float(life);
    Color c = e.startColor;
    c.a *= 1 - k;
    // Closed-form flight from the emitter's current position, so no stepping is needed; the size
    // falls to half by the end of life.
    out.push_back({origin + dir * (speed * age) + gravity * (0.5f * age * age), e.startSize * (1 - 0.5f * k), c});
  }
}

void BuildTrail(const TrailRenderer& t, double now, std::vector<TrailSegment>& out) {
  const auto& pts = t.points();
  if (pts.empty() || t.time <= 0) return;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    float k = Clamp01(float((now - pts[i + 1].time) / t.time));  // 0 at the head, 1 when about to vanish
    Color c = Color::Lerp(t.startColor, t.endColor, k);
    float w = Lerp(t.startWidth, t.endWidth, k);
    if (c.a <= 0.01f || w <= 0.001f) continue;
    out.push_back({pts[i].position, pts[i + 1].position, w, c});
  }
  // The last stretch up to where the object is now, so the trail never lags behind it.
  Vec3 head = t.transform()->position();
  // The length is squared, so a stretch under 1e-4 units is skipped.
  if (t.emitting && (head - pts.back().position).SqrLength() > 1e-8f)
    out.push_back({pts.back().position, head, t.startWidth, t.startColor});
}

}  // namespace cf
