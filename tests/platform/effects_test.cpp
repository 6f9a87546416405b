/*
 * Checks particle emitters and trails by stepping a test world in fixed frames and comparing their
 * state with values worked out by hand. MakeEmitter hands back an emitter that is already playing,
 * so tests that need a known start stop and clear it first. Step then advances the world by whole
 * frames, and state is read between steps. The trail test puts a moving component beside the
 * trail, so positions follow from the frame count alone.
 */
#include "platform/effects.h"

#include "test_support.h"

namespace cf {
namespace {

class EffectsTest : public test::WorldTest {
 protected:
  // An eighth of a second is exact in binary, so summed frames land exactly on delays, durations
  // and lifetimes: 4 frames are 0.5 s.
  static constexpr double kDt = 0.125;
  ParticleEmitter* MakeEmitter(bool looping, float duration = 1, float lifetime = 0.5f, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create("fx", parent);
    auto* e = go->AddComponent<ParticleEmitter>();
    // These are set after AddComponent has already started the emitter, so the tests rely on a
    // running emitter honouring them from its next step.
    e->looping = looping;
    e->duration = duration;
    e->startLifetime = lifetime;
    return e;
  }
};

TEST_F(EffectsTest, OneShotEmitsForItsDurationAndPlaysUntilItsParticlesDie) {
  ParticleEmitter* e = MakeEmitter(false);
  e->startDelay = 0.25f;
  // Ends the run that began on creation; Play on an emitter still playing would not restart it.
  e->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  e->Play();
  struct Row {
    int frames;  // frames to step before checking
    bool playing, emitting, alive;
    float time;
  } rows[] = {
      {0, true, false, true, 0},                                // waiting for its delay
      {2, true, true, true, 0},                                 // 0.25 s
      {6, true, true, true, 0.75f}, {2, true, false, true, 1},  // 1.25 s: emission over, particles still out
      {3, true, false, true, 1},                                // 1.625 s
      {1, false, false, false, 1},                              // 1.75 s: the last particle died
  };
  // Each row steps on from the one before: the last is at 14 frames, 1.75 s, which is 0.25 delay +
  // 1 duration + 0.5 lifetime.
  double at = 0;
  for (const Row& r : rows) {
    Step(r.frames, kDt);
    at += r.frames * kDt;
    SCOPED_TRACE(testing::Message() << "at " << at << " s");
    EXPECT_EQ(e->isPlaying(), r.playing);
    EXPECT_EQ(e->isEmitting(), r.emitting);
    EXPECT_EQ(e->isAlive(), r.alive);
    EXPECT_EQ(e->isStopped(), !r.alive);
    EXPECT_FLOAT_EQ(e->time(), r.time);
  }
}

TEST_F(EffectsTest, StopPauseAndPlayFollowTheCommonContract) {
  ParticleEmitter* e = MakeEmitter(true, 1, 0.5f);
  EXPECT_TRUE(e->isPlaying()) << "playOnAwake";
  EXPECT_EQ(e->playCount(), 1u);
  Step(4, kDt);
  e->Play();  // already playing: no restart
  EXPECT_FLOAT_EQ(e->totalTime(), 0.5f);
  EXPECT_EQ(e->playCount(), 1u);

  e->Pause();
  Step(4, kDt);
  EXPECT_TRUE(e->isPaused());
  EXPECT_FALSE(e->isPlaying());
  EXPECT_FLOAT_EQ(e->totalTime(), 0.5f);
  e->Play();  // resumes where it was
  Step(20, kDt);
  EXPECT_TRUE(e->isPlaying());
  // 0.5 s from before the pause plus 20 frames of 0.125 s; the paused frames add nothing.
  EXPECT_FLOAT_EQ(e->totalTime(), 3.0f);
  EXPECT_FLOAT_EQ(e->time(), 0.0f) << "a looping emitter's time wraps at its duration";
  EXPECT_EQ(e->playCount(), 1u);

  e->Stop();
  EXPECT_FALSE(e->isPlaying());
  EXPECT_FALSE(e->isEmitting());
  EXPECT_TRUE(e->isAlive()) << "particles already out live on";
  // Four frames are a full lifetime, so even a particle emitted just before Stop has died.
  Step(4, kDt);
  EXPECT_TRUE(e->isStopped());

  e->Play();  // from stopped: a fresh start
  EXPECT_EQ(e->playCount(), 2u);
  EXPECT_FLOAT_EQ(e->totalTime(), 0.0f);
  e->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_TRUE(e->isStopped());
}

TEST_F(EffectsTest, EmittedCountFollowsRateAndBursts) {
  // At 0.25 s the rate gives 2.5 particles, of which only 2 whole ones count. Over 2.5 s of
  // looping, one burst lands at 0, 1 and 2 s, the other at 0.5, 1.5 and 2.5 s: 25 + 15 + 9 = 49.
  struct Case {
    bool looping;
    int frames;
    int expected;
  } cases[] = {
      {false, 2, 2 + 5},               // 0.25 s: rate, the burst at 0
      {false, 4, 5 + 5 + 3},           // 0.5 s: the second burst lands
      {false, 8, 10 + 5 + 3},          // end of the one cycle
      {false, 12, 10 + 5 + 3},         // nothing after it
      {true, 20, 25 + 3 * 5 + 3 * 3},  // 2.5 s of a looping emitter: bursts every cycle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.looping ? "looping " : "one-shot ") << c.frames * kDt << " s");
    ParticleEmitter* e = MakeEmitter(c.looping, 1, 0.5f);
    e->rateOverTime = 10;
    e->bursts = {{0, 5}, {0.5f, 3}};
    Step(c.frames, kDt);
    EXPECT_EQ(e->emittedCount(), c.expected);
    Destroy(e->gameObject());
  }
}

TEST_F(EffectsTest, ChildrenPlayAlongAndDeactivationStopsAndClears) {
  ParticleEmitter* parent = MakeEmitter(true);
  // The child keeps this on, which is why only the child restarts when the parent object is
  // reactivated.
  parent->playOnAwake = false;
  parent->Stop();
  ParticleEmitter* child = MakeEmitter(true, 1, 0.5f, parent->transform());
  child->Stop(true, ParticleStopBehavior::StopEmittingAndClear);

  parent->Play(false);
  EXPECT_TRUE(parent->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  parent->Play();
  EXPECT_TRUE(child->isPlaying());

  parent->gameObject()->SetActive(false);
  EXPECT_FALSE(parent->isAlive());
  EXPECT_FALSE(child->isAlive());
  parent->Play();
  EXPECT_FALSE(parent->isPlaying()) << "an inactive effect cannot play";

  parent->gameObject()->SetActive(true);
  EXPECT_FALSE(parent->isPlaying());
  EXPECT_TRUE(child->isPlaying()) << "playOnAwake plays it again on activation";
}

TEST_F(EffectsTest, GameTimeOrRealTime) {
  ParticleEmitter* game = MakeEmitter(true);
  ParticleEmitter* real = MakeEmitter(true);
  real->useUnscaledTime = true;
  game->simulationSpeed = 2;
  Step(4, kDt);
  Time::SetTimeScale(0);
  Step(4, kDt);
  // 4 frames of 0.125 s at speed 2, then nothing at time scale 0; the unscaled emitter counts all
  // 8 frames at speed 1.
  EXPECT_FLOAT_EQ(game->totalTime(), 1.0f);
  EXPECT_FLOAT_EQ(real->totalTime(), 1.0f);
}

class Mover : public Component {
 public:
  Vec3 step{0.25f, 0, 0};
  void Update() override { transform()->Translate(step); }
};

TEST_F(EffectsTest, TrailRecordsRecentPositionsOnly) {
  GameObject* go = GameObject::Create("Bullet");
  auto* mover = go->AddComponent<Mover>();
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.1f;
  // Ends at x = 12 * 0.25 = 3. A point exactly 0.5 s old is still kept, so ages 0 to 0.5 s give
  // five points, from x = 2 to 3.
  Step(12, kDt);
  // One point per frame; those older than 0.5 s are gone.
  ASSERT_EQ(trail->positionCount(), 5u);
  EXPECT_TRUE(ApproxEqual(trail->points().back().position, {3, 0, 0}));
  EXPECT_TRUE(ApproxEqual(trail->points().front().position, {2, 0, 0}));

  mover->step = {0.05f, 0, 0};  // below minVertexDistance
  Step(1, kDt);
  // No point was added and the oldest passed 0.5 s, leaving four.
  EXPECT_EQ(trail->positionCount(), 4u);

  trail->emitting = false;
  mover->step = {1, 0, 0};
  // The newest point is already 0.125 s old, so five more frames take it to 0.75 s, past the
  // limit.
  Step(5, kDt);
  EXPECT_EQ(trail->positionCount(), 0u);

  trail->emitting = true;
  Step(2, kDt);
  EXPECT_EQ(trail->positionCount(), 2u);
  go->SetActive(false);
  EXPECT_EQ(trail->positionCount(), 0u) << "a pooled projectile never streaks from its last flight";
  go->transform()->SetPosition({-50, 0, 0});
  go->SetActive(true);
  Step(1, kDt);
  ASSERT_EQ(trail->positionCount(), 1u);
  // One Update moved it from -50 to -49 before the point was taken; nothing was recorded on
  // activation itself.
  EXPECT_TRUE(ApproxEqual(trail->points()[0].position, {-49, 0, 0}));
}

}  // namespace
}  // namespace cf
