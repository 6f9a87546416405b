/*
 * Checks the geometry built for particles and trails at a given moment, without drawing anything.
 * The tests set up an emitter or trail, step the world and rebuild the lists, so a result depends
 * on elapsed time and the component's settings.
 */
#include "backends/render/effect_geometry.h"

#include "platform/effects.h"
#include "test_support.h"

namespace cf {
namespace {

class EffectGeometryTest : public test::WorldTest {
 protected:
  // A silent emitter at (1,2,3): with no autoplay and a rate of 0, nothing appears until a test
  // adds bursts or a rate and calls Play.
  ParticleEmitter* Emitter() {
    GameObject* go = GameObject::Create("Fx");
    go->transform()->SetPosition({1, 2, 3});
    auto* e = go->AddComponent<ParticleEmitter>();
    e->playOnAwake = false;
    e->startLifetime = 1;
    e->startSpeed = 4;
    e->rateOverTime = 0;
    return e;
  }
  std::vector<ParticleQuad> Particles(const ParticleEmitter& e) {
    std::vector<ParticleQuad> out;
    BuildParticles(e, out);
    return out;
  }
};

TEST_F(EffectGeometryTest, BurstFliesOutFadesAndDies) {
  auto* e = Emitter();
  e->bursts = {{0, 12}};
  e->Play();
  // Half of the one-second life. At speed 4 the farthest spark is about 2 away, the limits below
  // come to 1.1 and 2.1, and alpha has faded to about a half.
  StepSeconds(0.5);
  auto ps = Particles(*e);
  ASSERT_EQ(ps.size(), 12u);
  for (const auto& p : ps) {
    float d = Distance(p.position, {1, 2, 3});
    EXPECT_GT(d, 4 * 0.5f * 0.55f);  // speeds vary within 60..100 %
    EXPECT_LT(d, 4 * 0.5f * 1.05f);
    EXPECT_GT(p.position.y, 2);  // sparks go up and out
    EXPECT_NEAR(p.color.a, 0.5f, 0.05f);
  }
  auto again = Particles(*e);  // re-derived, not simulated: the same frame gives the same particles
  EXPECT_EQ(again[3].position, ps[3].position);
  // 1.1 seconds in total, past the one-second life.
  StepSeconds(0.6);
  EXPECT_TRUE(Particles(*e).empty());
}

TEST_F(EffectGeometryTest, RateEmitsOverTimeCappedAndStops) {
  auto* e = Emitter();
  e->rateOverTime = 10;
  e->looping = true;
  e->Play();
  StepSeconds(0.55);  // births at 0, 0.1 … 0.5
  EXPECT_EQ(Particles(*e).size(), 6u);
  StepSeconds(2);  // a second's worth alive at 10 per second
  EXPECT_NEAR(double(Particles(*e).size()), 10, 1);
  // The cap takes effect on the next build, with no restart and no step.
  e->maxParticles = 4;
  EXPECT_EQ(Particles(*e).size(), 4u);
  e->maxParticles = 1000;
  e->Stop();
  StepSeconds(0.5);  // no new births; the older half has died
  EXPECT_NEAR(double(Particles(*e).size()), 5, 1);
  // 1.1 seconds after Stop even the last particle born has outlived its second.
  StepSeconds(0.6);
  EXPECT_TRUE(Particles(*e).empty());
}

TEST_F(EffectGeometryTest, TrailSegmentsNarrowAndFadeWithAge) {
  GameObject* go = GameObject::Create("Bullet");
  auto* t = go->AddComponent<TrailRenderer>();
  t->time = 1;
  t->minVertexDistance = 0.1f;
  t->startWidth = 0.4f;
  t->endWidth = 0;
  t->startColor = {1, 1, 1, 1};
  t->endColor = {1, 1, 1, 0};
  // Each step covers 0.1, the same as minVertexDistance, so the trail gathers many points for the
  // checks on width and fade.
  for (int i = 0; i < 30; ++i) {
    go->transform()->Translate({0.1f, 0, 0});
    Step();
  }
  std::vector<TrailSegment> segs;
  BuildTrail(*t, world->time().time, segs);
  ASSERT_GT(segs.size(), 10u);
  EXPECT_LT(segs.front().width, segs.back().width);  // oldest first, narrowest
  EXPECT_LT(segs.front().color.a, segs.back().color.a);
  EXPECT_EQ(segs.back().to, go->transform()->position());  // reaches the object
  t->Clear();
  segs.clear();
  BuildTrail(*t, world->time().time, segs);
  EXPECT_TRUE(segs.empty());
}

}  // namespace
}  // namespace cf
