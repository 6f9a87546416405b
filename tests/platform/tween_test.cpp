/*
 * Drives the tween engine frame by frame and checks where a value stands, in which frame it ends
 * and which callbacks have run. Tests make objects, start a tween with one of the DO functions,
 * step the World, then compare transforms, handle state and counters. Table-driven fixtures run
 * one body over durations, loop types, ways of ending and shakes. Frame counts rest on a step of
 * 1/60 s, so 0.5 s means 30 frames. Many callbacks capture locals of the test by reference, so
 * those tweens may step only while the test body runs.
 */
#include "platform/tween.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/random.h"
#include "test_support.h"

namespace cf {
namespace {

class TweenTest : public test::WorldTest {
 protected:
  // Hands back the transform because the transform tweens take one; gameObject() leads back to the
  // object where a test needs it.
  Transform* Make(const char* name = "obj", Vec3 pos = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    return go->transform();
  }
  // Frames until `h` ends (at most `limit`); -1 if it never does.
  int FramesUntilDone(const TweenHandle& h, int limit = 100000) {
    // The handle is looked at after each step, so 1 means the tween ended in the very next frame.
    // A handle that is already empty on entry gives 1 as well, not 0.
    for (int i = 1; i <= limit; ++i) {
      Step();
      if (!h) return i;
    }
    return -1;
  }
};

// ----- timing of the durations the game uses --------------------------------

struct TimingCase {
  // Becomes the test's name, so it must stay unique after the name function has replaced its
  // punctuation.
  const char* what;
  float duration;
  Ease ease;
  // A realtime tween ignores timeScale: the popup takes 48 frames at scale 0 just as at scale 1.
  bool realtime;
  float timeScale;
  int frames;  // 1/60 s frames until completion; -1: never within 10 s
};

class TweenTimingTest : public TweenTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TweenTimingTest, CompletesOnTheFrameItsDurationIsReachedWithTheExactEndValue) {
  const TimingCase& c = GetParam();
  // Set before the tween starts so that the whole run is scaled. In the slow motion row each frame
  // adds 0.3 / 60 = 0.005 s of game time, so 0.3 s take 60 frames.
  Time::SetTimeScale(c.timeScale);
  Transform* t = Make();
  // From 0 to 1 the scale equals the eased progress itself, so peak is the highest output of the
  // ease seen on a frame.
  t->SetLocalScale(Vec3{0, 0, 0});
  int completes = 0;
  float peak = 0;
  TweenHandle h = DOScale(t, 1.0f, c.duration).SetEase(c.ease).SetRealtime(c.realtime).OnComplete([&] { ++completes; });
  h.OnUpdate([&] { peak = std::max(peak, t->localScale().x); });
  // 600 frames are 10 s. The row that expects -1 runs into this limit.
  int frames = FramesUntilDone(h, 600);
  EXPECT_EQ(frames, c.frames);
  if (c.frames < 0) {
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(t->localScale().x, 0.0f);  // game time stood still
    return;
  }
  EXPECT_EQ(completes, 1);
  // Compared without a tolerance: the last frame has to write the end value itself, not an eased
  // value close to it.
  EXPECT_EQ(t->localScale(), (Vec3{1, 1, 1}));
  // OutBack runs past its end value before it settles, and the linear rows do not.
  if (c.ease == Ease::OutBack) {
    EXPECT_GT(peak, 1.05f);  // the popup's pop
  }
  // One more second shows that completion is not reported again after the end.
  StepSeconds(1);
  EXPECT_EQ(completes, 1);
}

// Realtime rows last duration * 60 frames: 0.8 * 60 = 48 and 0.2 * 60 = 12. Game-time rows divide
// that by the time scale. A zero length still takes one frame, because a tween ends in a step and
// not in the call that makes it.
INSTANTIATE_TEST_SUITE_P(Durations, TweenTimingTest,
                         ::testing::Values(TimingCase{"popup open", 0.8f, Ease::OutBack, true, 1, 48},
                                           TimingCase{"popup open, time stopped", 0.8f, Ease::OutBack, true, 0, 48},
                                           TimingCase{"popup close", 0.2f, Ease::Linear, true, 0, 12},
                                           TimingCase{"loading bar", 3.0f, Ease::Linear, false, 1, 180},
                                           TimingCase{"game time at scale 0", 0.5f, Ease::Linear, false, 0, -1},
                                           TimingCase{"slow motion", 0.3f, Ease::Linear, false, 0.3f, 60},
                                           TimingCase{"zero length", 0.0f, Ease::Linear, false, 1, 1}),
                         [](const auto& info) {
                           std::string n = info.param.what;
                           // GoogleTest takes only letters, digits and underscores here, so the
                           // second row becomes popup_open__time_stopped.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Starts its move from Update, so the tween comes into being in the middle of a frame. Both
// moments are read from Time::time(), and -1 marks one that has not come yet.
struct Starter : Component {
  float duration = 0.5f;
  double startedAt = -1, doneAt = -1;
  void Update() override {
    // startedAt doubles as the guard that lets the move start once. Without it each frame would
    // add another move and overwrite the start time.
    if (startedAt >= 0) return;
    startedAt = Time::time();
    // The callback holds this. The move targets the component's own object, and a tween ends
    // without callbacks when its object is destroyed.
    DOMoveX(transform(), 5, duration).SetEase(Ease::Linear).OnComplete([this] { doneAt = Time::time(); });
  }
};

TEST_F(TweenTest, ATweenMadeDuringAFrameRunsItsWholeDurationFromThatMoment) {
  auto* s = Make()->gameObject()->AddComponent<Starter>();
  // Must be set before the first Step, since Update reads it in the frame in which it starts the
  // move.
  s->duration = 0.25f;
  // Three frames are about 0.05 s: enough for the start, far short of the 0.25 s end.
  Step(3);
  EXPECT_GE(s->startedAt, 0);
  EXPECT_LT(s->doneAt, 0);
  // The 0.25 s are 15 whole frames, so the measured span can be held to 1e-4. A tween that also
  // counted the frame it was made in would come out about 0.0167 s short.
  StepSeconds(0.5);
  ASSERT_GE(s->doneAt, 0);
  // Completed in the first frame at least 0.25 s after it was made.
  EXPECT_NEAR(s->doneAt - s->startedAt, 0.25, 1e-4);
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValue) {
  Transform* t = Make();
  // Delay and move add up to 60 frames: 45 are stepped below in three parts, which leaves the 15
  // expected at the end.
  TweenHandle h = DOMoveX(t, 10, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
  StepSeconds(0.25);
  t->SetPosition({4, 0, 0});  // moved by someone else during the delay
  StepSeconds(0.25);
  EXPECT_FLOAT_EQ(t->position().x, 4.0f);
  StepSeconds(0.25);
  // Halfway from 4 to 10. Had the start been read when the tween was made, at x = 0, this would be
  // 5.
  EXPECT_NEAR(t->position().x, 7.0f, 1e-3f);
  EXPECT_EQ(FramesUntilDone(h), 15);
  EXPECT_EQ(t->position().x, 10.0f);
}

// ----- loops -----------------------------------------------------------------

TEST_F(TweenTest, EndlessBackAndForthPulseNeverDriftsOrCompletes) {
  Transform* t = Make();
  int completes = 0, cycles = 0;
  // One cycle is a pass in one direction: up to 1.1 in the first second, back to 1 in the next.
  // After an even number of seconds the scale is therefore 1 again.
  TweenHandle h = DOScale(t, 1.1f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::BackAndForth);
  h.OnComplete([&] { ++completes; }).OnStepComplete([&] { ++cycles; });
  StepSeconds(1);
  EXPECT_NEAR(t->localScale().x, 1.1f, 1e-5f);
  StepSeconds(0.5);
  EXPECT_NEAR(t->localScale().x, 1.05f, 1e-4f);
  StepSeconds(0.5);
  EXPECT_NEAR(t->localScale().x, 1.0f, 1e-5f);
  StepSeconds(98);  // 100 s in all: still on the beat
  EXPECT_NEAR(t->localScale().x, 1.0f, 1e-3f);
  // OnStepComplete counts each one-second pass, so 100 s give 100, while OnComplete stays silent
  // because -1 loops have no last pass.
  EXPECT_EQ(cycles, 100);
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(h.active());
}

TEST_F(TweenTest, LoopsCarryTheFramesOvershootIntoTheNextCycle) {
  // 0.11 s is 6.6 frames: dropping the remainder would make every cycle 7
  // frames long and the pulse fall behind by 6 cycles in 11 s.
  int cycles = 0;
  // The setter does nothing because only the cycle count matters here.
  DOFloat(0, 1, 0.11f, [](float) {}).SetLoops(-1, LoopType::Restart).OnStepComplete([&] { ++cycles; });
  // 100 cycles of 0.11 s end at 11 s, right on frame 660, so the run asks for half a frame more
  // than that.
  StepSeconds(11.0 + 1.0 / 120);
  EXPECT_EQ(cycles, 100);
}

struct LoopCase {
  LoopType type;
  // The total number of passes, not the repeats after the first: 3 loops of 1 s last 180 frames.
  int loops;
  float endX;
  float midSecondCycleX;  // at 1.5 s
};

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, FiniteLoopsEndWhereTheirTypeSays) {
  const LoopCase& c = GetParam();
  Transform* t = Make();
  int cycles = 0, completes = 0;
  TweenHandle h = DOMoveX(t, 2, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
  h.OnStepComplete([&] { ++cycles; }).OnComplete([&] { ++completes; });
  StepSeconds(1.5);
  EXPECT_NEAR(t->position().x, c.midSecondCycleX, 1e-4f);
  // Sixty frames a pass, less the 90 already stepped: 3 loops leave 90 and 2 loops leave 30.
  EXPECT_EQ(FramesUntilDone(h), 60 * c.loops - 90);
  EXPECT_EQ(t->position().x, c.endX);
  EXPECT_EQ(cycles, c.loops);
  EXPECT_EQ(completes, 1);
}

// The move goes from 0 to 2. Restart begins again at 0, so 1.5 s reads 1. BackAndForth ends at 0
// after two passes and at 2 after three. Incremental adds 2 per pass, so 1.5 s reads 2 + 1 = 3 and
// three passes end at 6.
INSTANTIATE_TEST_SUITE_P(Types, TweenLoopTest,
                         ::testing::Values(LoopCase{LoopType::Restart, 3, 2, 1},
                                           LoopCase{LoopType::BackAndForth, 2, 0, 1},
                                           LoopCase{LoopType::BackAndForth, 3, 2, 1},
                                           LoopCase{LoopType::Incremental, 3, 6, 3}));

// ----- control: kill, complete, rewind, pause --------------------------------

struct EndCase {
  // Used unchanged as the test's name, so letters and digits only. The body also compares it with
  // "KillAll", so renaming that row changes what is expected of the other tween.
  const char* what;
  // Runs at 0.5 s and must have ended the tween by the time it returns, because the handle is
  // checked right after it.
  std::function<void(TweenHandle&, Transform*)> act;
  int completes;
  int kills;
  // A negative value skips the position check, for the row whose object no longer exists.
  float x;  // where the object is left (the tween runs 0 -> 10 over 1 s, acted on at 0.5 s)
};

class TweenEndTest : public TweenTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TweenEndTest, OnCompleteRunsOnceAndNeverAfterAKill) {
  const EndCase& c = GetParam();
  Transform* t = Make();
  // Carries a tween of its own, which shows whether the action reached beyond its target.
  Transform* other = Make("other");
  int completes = 0, kills = 0, otherCompletes = 0;
  TweenHandle h = DOMoveX(t, 10, 1.0f).SetEase(Ease::Linear);
  h.OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  DOMoveX(other, 1, 1.0f).OnComplete([&] { ++otherCompletes; });
  StepSeconds(0.5);
  c.act(h, t);
  EXPECT_FALSE(h.active());
  // This makes 1.5 s in all, past the one-second end of both tweens, so one that was still running
  // would have completed by now.
  StepSeconds(1);
  EXPECT_EQ(completes, c.completes);
  EXPECT_EQ(kills, c.kills);
  if (c.x >= 0) {
    EXPECT_NEAR(t->position().x, c.x, 1e-4f);
  }
  // Ending one tween leaves the other alone (except KillAll, which ends both).
  EXPECT_EQ(otherCompletes, std::string(c.what) == "KillAll" ? 0 : 1);
}

// Kill runs OnKill and leaves the object at 5. Kill(true) and Complete jump to 10 and run
// OnComplete as well as OnKill. Deactivating or destroying the object runs neither. KillAllTweens
// and KillTweens return how many tweens they ended.
INSTANTIATE_TEST_SUITE_P(
    Ways, TweenEndTest,
    ::testing::Values(
        EndCase{"Kill", [](TweenHandle& h, Transform*) { h.Kill(); }, 0, 1, 5},
        EndCase{"KillComplete", [](TweenHandle& h, Transform*) { h.Kill(true); }, 1, 1, 10},
        EndCase{"Complete", [](TweenHandle& h, Transform*) { h.Complete(); }, 1, 1, 10},
        EndCase{"KillAll", [](TweenHandle&, Transform*) { EXPECT_EQ(KillAllTweens(), 2); }, 0, 1, 5},
        EndCase{"KillTarget", [](TweenHandle&, Transform* t) { EXPECT_EQ(KillTweens(t->gameObject()), 1); }, 0, 1, 5},
        EndCase{"Deactivated", [](TweenHandle&, Transform* t) { t->gameObject()->SetActive(false); }, 0, 0, 5},
        EndCase{"ParentDeactivated",
                [](TweenHandle&, Transform* t) {
                  // Only the new parent is switched off. The tween has to end although its
                  // target's own active flag was not touched.
                  GameObject* p = GameObject::Create("parent");
                  t->SetParent(p->transform());
                  p->SetActive(false);
                },
                0, 0, 5},
        EndCase{"Destroyed",
                [](TweenHandle& h, Transform* t) {
                  Destroy(t->gameObject());
                  // Steps the World directly because this lambda belongs to no fixture and cannot
                  // call Step().
                  World::Current().Step(1.0 / 60);  // applied at the end of this frame
                  EXPECT_FALSE(h.active());
                },
                0, 0, -1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TweenTest, RewindLeavesTheStartValueAndStaysPaused) {
  Transform* t = Make();
  t->SetLocalScale({1, 1, 1});
  TweenHandle pulse = DOScale(t, 1.1f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::BackAndForth);
  // At 1.3 s the pulse is 0.3 s into its way back, at 1.07, so Rewind has to undo a finished pass
  // as well as the current one.
  StepSeconds(1.3);
  pulse.Rewind();
  EXPECT_EQ(t->localScale(), (Vec3{1, 1, 1}));
  EXPECT_FALSE(pulse.isPlaying());
  EXPECT_TRUE(pulse.active());
  StepSeconds(2);
  EXPECT_EQ(t->localScale(), (Vec3{1, 1, 1}));
  // Play starts the first pass over, so half a second later the scale is 1.05. Resuming from the
  // old place would mean 1.8 s and read 1.02.
  pulse.Play();
  StepSeconds(0.5);
  EXPECT_NEAR(t->localScale().x, 1.05f, 1e-4f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumesWithoutLosingTime) {
  Transform* t = Make();
  TweenHandle h = DOMoveX(t, 1, 1.0f).SetEase(Ease::Linear);
  StepSeconds(0.5);
  h.Pause();
  StepSeconds(3);
  EXPECT_NEAR(t->position().x, 0.5f, 1e-4f);
  EXPECT_TRUE(h.active());
  h.Play();
  // Half of the 60 frames were done before the pause, and its 3 s count for nothing.
  EXPECT_EQ(FramesUntilDone(h), 30);
}

TEST_F(TweenTest, RestartReplaysFromTheStartValues) {
  Transform* t = Make();
  int completes = 0;
  TweenHandle h = DOMoveX(t, 1, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  StepSeconds(0.75);
  // Puts x back to 0 at once, before the next step, and drops the 45 frames already played, so a
  // full 60 follow.
  h.Restart();
  EXPECT_EQ(t->position().x, 0.0f);
  EXPECT_EQ(FramesUntilDone(h), 60);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, EmptyAndEndedHandlesIgnoreEveryCall) {
  TweenHandle none;
  Transform* t = Make();
  // Ends by itself during the next 0.2 s, which leaves a handle that once had a tween beside one
  // that never did. Both must behave alike.
  TweenHandle done = DOWait(0.1f);
  StepSeconds(0.2);
  for (TweenHandle* h : {&none, &done}) {
    EXPECT_FALSE(*h);
    // The callback fails the test if it ever runs, so the Complete() below proves that nothing was
    // attached.
    h->SetEase(Ease::OutBack).SetLoops(3).OnComplete([] { FAIL(); });
    h->Pause();
    h->Play();
    h->Rewind();
    h->Complete();
    h->Kill();
    EXPECT_EQ(h->duration(), 0.0f);
  }
  // A handle from an earlier World never reaches a tween of this one.
  TweenHandle old = DOMoveX(t, 1, 1);
  // The old objects belong to the World being replaced, so t is not used from here on.
  world = std::make_unique<World>();
  Transform* fresh = Make();
  // The only tween of the new World, so a Kill through the old handle that reached in here would
  // have to hit it.
  TweenHandle mine = DOMoveX(fresh, 1, 1);
  EXPECT_FALSE(old.active());
  old.Kill();
  EXPECT_TRUE(mine.active());
}

TEST_F(TweenTest, CallbacksMayEndOrStartTweensSafely) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  int chained = 0;
  // Would run for 1 s, but a's OnUpdate kills it early and then calls Kill on the ended handle in
  // each later frame.
  TweenHandle hb = DOMoveX(b, 1, 1.0f);
  DOMoveX(a, 1, 0.5f).OnUpdate([&] { hb.Kill(); }).OnComplete([&] {
    // Called from inside a completion, while the engine is stepping. The move made right after it
    // must outlive the KillAllTweens.
    KillAllTweens();
    DOMoveY(a, 2, 0.5f).OnComplete([&] { ++chained; });
  });
  // 0.5 s for the first move and 0.5 s for the chained one, with 0.1 s to spare.
  StepSeconds(1.1);
  EXPECT_FALSE(hb.active());
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(a->position().y, 2.0f);
}

TEST_F(TweenTest, LaterTweensWinOnTheSameValue) {
  Transform* t = Make();
  DOMoveX(t, 1, 1.0f).SetEase(Ease::Linear);
  DOMoveX(t, -1, 1.0f).SetEase(Ease::Linear);
  StepSeconds(0.5);
  // The second read its start after the first had stepped once (to 1/60).
  const float start2 = 1.0f / 60;
  // The numbers are 0.0167 - 1.0167 * 0.5 = -0.4917. If the first tween won, x would stand at 0.5.
  EXPECT_NEAR(t->position().x, start2 + (-1 - start2) * 0.5f, 1e-4f);
}

// ----- transform kinds ---------------------------------------------------------

TEST_F(TweenTest, OneAxisMoveLeavesTheOtherAxesToTheirOwners) {
  Transform* parent = Make("crowd");
  Transform* soldier = Make("soldier");
  soldier->SetParent(parent);
  TweenHandle jumpUp = DOMoveY(soldier, 3, 0.4f).SetEase(Ease::Linear);
  for (int i = 0; i < 24; ++i) {
    // Pushes the parent along z during all 24 frames of the jump, 2.4 in total. A move that wrote
    // the whole position would hold the soldier's z back.
    parent->SetPosition(parent->position() + Vec3{0, 0, 0.1f});
    Step();
  }
  EXPECT_FALSE(jumpUp.active());
  EXPECT_NEAR(soldier->position().z, 2.4f, 1e-4f);
  EXPECT_EQ(soldier->position().y, 3.0f);
}

TEST_F(TweenTest, LocalMoveAndWorldMoveUseTheirOwnSpace) {
  Transform* parent = Make("arena", {10, 0, 0});
  Transform* cam = Make("camera");
  cam->SetParent(parent);
  // Local values under a parent at x = 10, so the same pose reads x = 10 in world space.
  DOLocalMove(cam, {0, 8.49f, -11.37f}, 0.5f);
  DOLocalRotate(cam, {47.222f, 0, 0}, 0.5f);
  StepSeconds(0.5);
  EXPECT_TRUE(ApproxEqual(cam->localPosition(), {0, 8.49f, -11.37f}, 1e-5f));
  EXPECT_TRUE(ApproxEqual(cam->position(), {10, 8.49f, -11.37f}, 1e-4f));
  EXPECT_NEAR(cam->localEulerAngles().x, 47.222f, 1e-3f);
  Transform* other = Make("o");
  other->SetParent(parent);
  // World values: the object reaches x = 1 although its parent stands at 10, which makes its local
  // x -9.
  DOMove(other, {1, 2, 3}, 0.2f);
  StepSeconds(0.2);
  EXPECT_TRUE(ApproxEqual(other->position(), {1, 2, 3}, 1e-5f));
}

TEST_F(TweenTest, ShortestRotationTakesTheShortWayRound) {
  Transform* t = Make();
  t->SetEulerAngles({0, 270, 0});
  // From 270 to 0 is 90 degrees by way of 360 and 270 degrees the other way. Halfway along the
  // short one is 315; the long one would read 135.
  DORotate(t, {0, 0, 0}, 1.0f).SetEase(Ease::Linear);
  StepSeconds(0.5);
  EXPECT_NEAR(t->eulerAngles().y, 315.0f, 1e-2f);
  StepSeconds(0.5);
  // Compares the rotations themselves, since the angles 0 and 360 describe the same pose.
  EXPECT_LT(Quat::Angle(t->rotation(), Quat::Identity()), 1e-2f);
}

TEST_F(TweenTest, SpinWheelTurnsWholeRoundsAndStopsOnTheChosenSegment) {
  // 8 segments, 3 rounds, result segment 2: z = 3 * 360 - 2 * 45 = 990.
  Transform* wheel = Make("wheel");
  double swept = 0;
  float last = 0;
  // 990 is two rounds plus 270 degrees, so the wheel ends in the pose of -90. Beyond360 keeps the
  // full rounds, which the shortest way would drop.
  TweenHandle h = DOLocalRotate(wheel, {0, 0, 990}, 4.0f, RotateMode::Beyond360).SetEase(Ease::OutQuart);
  h.OnUpdate([&] {
    float z = wheel->localEulerAngles().z;
    // Euler angles fold back into one round, so the distance is summed from frame to frame.
    // DeltaAngle gives the shorter signed difference, and a negative one is read as forward travel
    // by adding 360. This holds while a frame turns less than a round; the fastest, the first,
    // turns about 16 degrees.
    swept += DeltaAngle(last, z) >= 0 ? DeltaAngle(last, z) : DeltaAngle(last, z) + 360;
    last = z;
  });
  EXPECT_EQ(FramesUntilDone(h), 240);
  EXPECT_NEAR(swept, 990.0, 0.5);
  EXPECT_LT(Quat::Angle(wheel->localRotation(), Quat::Euler(0, 0, -90)), 1e-2f);
}

TEST_F(TweenTest, LookAtTurnsToFaceThePoint) {
  Transform* s = Make("soldier", {0, 0, 0});
  // With upright set the height difference is dropped, so (5, 3, 0) is faced along (1, 0, 0). The
  // projectile below leaves it out and pitches up by 45 degrees.
  DOLookAt(s, {5, 3, 0}, 0.1f, /*upright=*/true);
  StepSeconds(0.1);
  EXPECT_TRUE(ApproxEqual(s->forward(), {1, 0, 0}, 1e-4f));
  Transform* p = Make("projectile", {0, 0, 0});
  DOLookAt(p, {0, 5, 5}, 0.1f);
  StepSeconds(0.1);
  EXPECT_TRUE(ApproxEqual(p->forward(), Vec3{0, 1, 1}.Normalized(), 1e-4f));
}

// A battle unit renews its turn toward its target in its Update, every
// frame. The renewal reuses the killed turn's memory; whatever it does must
// read exactly as a Kill followed by a fresh DOLookAt: the fresh turn runs
// after tweens made before it, first moves in the next frame, and a copy of
// the old handle is empty.
class Turner : public Component {
 public:
  // Empty by default, and then Update does nothing. Code placed here runs within the frame's
  // component updates, as a battle unit's would.
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

TEST_F(TweenTest, ARenewedTurnReadsExactlyAsAKillAndAFreshLookAt) {
  // Plays the same 40-frame script in a new World and returns all it saw as one flat list, so that
  // the two ways of renewing can be compared entry by entry.
  auto play = [&](bool renew) {
    world.reset();
    world = std::make_unique<World>();
    std::vector<float> log;
    Transform* u = Make("unit", {0, 0, 0});
    TweenHandle turn, stale;
    std::vector<std::string> killed;
    int f = 0;
    u->gameObject()->AddComponent<Turner>()->onUpdate = [&] {
      Vec3 target{std::sin(0.3f * float(f)) * 4, 0, 3 + 0.1f * float(f)};
      // This rotation lasts 18 frames and competes with the turn for the same value, so its order
      // against the renewed turns shows in the result.
      if (f == 5) DORotate(u, {0, 120, 0}, 0.3f).OnKill([&] { killed.push_back("rotate"); });
      if (f == 12) DOMove(u, {1, 0, 2}, 0.25f).OnKill([&] { killed.push_back("move"); });
      // Copied just before this frame's renewal (20 % 7 is 6, so there is one), and logged after
      // it to see whether the copy still counts as active.
      if (f == 20) stale = turn;
      // Frames without a renewal let the last turn run on.
      if (f % 7 != 3 && f < 30) {
        // Frames 3, 10, 17 and 24 come without a renewal, and so do those from 30 on, where the
        // last turn of 5 frames runs to its end.
        if (renew) {
          DOLookAtReplacing(turn, u, target, 5.0f / 60.0f, true);
        } else {
          // On the first frame the handle is still empty, and Kill does nothing on an empty
          // handle.
          turn.Kill();
          turn = DOLookAt(u, target, 5.0f / 60.0f, true);
        }
      }
      if (f == 20) log.push_back(stale.active() ? 1.0f : 0.0f);
    };
    // The hook reads the same f by reference, so f may move on only after Step.
    for (; f < 40; ++f) {
      Step();
      Quat q = u->rotation();
      Vec3 p = u->position();
      log.insert(log.end(), {q.x, q.y, q.z, q.w, p.x, p.z, float(TweenSystem::Current().activeCount())});
    }
    // Ends whatever still runs while the locals its callbacks write to exist. The names in killed
    // are logged after this, so their order is compared too.
    KillTweens(u->gameObject());
    for (const std::string& k : killed) log.push_back(k == "rotate" ? 2.0f : 3.0f);
    return log;
  };
  const std::vector<float> fresh = play(false), renewed = play(true);
  // Checked first because the loop below indexes both lists by the length of one.
  ASSERT_EQ(renewed.size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(renewed[i], fresh[i]) << "entry " << i;
}

// The road of a level: start at the player, then its points.
const std::vector<Vec3> kRoad = {{0, 0, 5}, {3, 0, 10}, {3, 2, 16}, {-2, 2, 22}, {0, 0, 30}};

TEST_F(TweenTest, PathEndsOnTheLastPointPassesEveryPointAndFacesAlongIt) {
  Transform* player = Make("Player", {0, 0, 0});
  // Starts far above any real distance, so the first update already replaces it.
  std::vector<float> nearest(kRoad.size(), 1e9f);
  std::vector<float> stepLen;
  Vec3 prev = player->position();
  float worstFacing = 1;
  const float duration = 7.3f;  // not a whole number of frames
  TweenHandle h = DOPath(player, kRoad, duration, {10, true, false}).SetEase(Ease::Linear);
  h.OnUpdate([&] {
    Vec3 p = player->position();
    for (std::size_t i = 0; i < kRoad.size(); ++i) nearest[i] = std::min(nearest[i], Distance(p, kRoad[i]));
    // prev still holds the last frame's position here, so it must be updated at the very end of
    // the callback.
    Vec3 moved = p - prev;
    // A step shorter than this has no dependable direction to compare with.
    if (moved.Length() > 1e-4f) worstFacing = std::min(worstFacing, Dot(player->forward(), moved.Normalized()));
    stepLen.push_back(moved.Length());
    prev = p;
  });
  EXPECT_EQ(FramesUntilDone(h), int(std::ceil(duration * 60)));
  EXPECT_EQ(player->position(), kRoad.back());
  for (std::size_t i = 0; i < kRoad.size(); ++i) EXPECT_LT(nearest[i], 0.4f) << "point " << i;
  // The value is a cosine: 0.98 allows about 11 degrees between facing and movement.
  EXPECT_GT(worstFacing, 0.98f);  // forward follows the tangent, pitch included
  // Constant speed along the sampled length (the last frame is partial).
  auto [lo, hi] = std::minmax_element(stepLen.begin(), stepLen.end() - 1);
  // Slowest and fastest frame may differ by 2 percent at most, although the points of the road are
  // not evenly spaced.
  EXPECT_LT(*hi - *lo, 0.02f * *hi);
}

TEST_F(TweenTest, PathThroughOnePointAndProjectileArc) {
  Transform* t = Make("p", {0, 0, 0});
  // The path leads from the object's own position to its single point, so half the time gives z =
  // 3.
  DOPath(t, {{0, 0, 6}}, 2.0f).SetEase(Ease::Linear);
  StepSeconds(1);
  EXPECT_TRUE(ApproxEqual(t->position(), {0, 0, 3}, 1e-3f));
  // Through the raised midpoint to the wall, as enemy projectiles fly.
  Transform* b = Make("bullet", {0, 0, 0});
  Vec3 target{4, 0, 0};
  float top = 0;
  TweenHandle h = DOPath(b, {Vec3{2, 2, 0}, target}, 0.4f).SetEase(Ease::Linear).OnUpdate([&] {
    top = std::max(top, b->position().y);
  });
  EXPECT_EQ(FramesUntilDone(h), 24);
  EXPECT_EQ(b->position(), target);
  EXPECT_GE(top, 2.0f - 1e-3f);
}

TEST_F(TweenTest, JumpPeaksAtItsHeightAndLands) {
  Transform* box = Make("gift", {0, 1, 0});
  float top = -1e9f;
  TweenHandle h = DOJump(box, {-3, 1, 0}, 4, 1, 0.5f).SetEase(Ease::Linear).OnUpdate([&] {
    top = std::max(top, box->position().y);
  });
  EXPECT_EQ(FramesUntilDone(h), 30);
  // The jump height counts from the start: 1 + 4 = 5.
  EXPECT_NEAR(top, 5.0f, 1e-3f);  // frame 15 of 30 is the apex
  EXPECT_EQ(box->position(), (Vec3{-3, 1, 0}));

  Transform* two = Make("two", {0, 0, 0});
  // Entry i is the height after frame i + 1, so ys[14] belongs to frame 15, at 0.25 s.
  std::vector<float> ys;
  TweenHandle h2 =
      DOJump(two, {0, 0, 4}, 2, 2, 1.0f).SetEase(Ease::Linear).OnUpdate([&] { ys.push_back(two->position().y); });
  FramesUntilDone(h2);
  ASSERT_EQ(ys.size(), 60u);
  EXPECT_NEAR(ys[14], 2.0f, 1e-3f);  // first apex at 0.25 s
  EXPECT_NEAR(ys[29], 0.0f, 1e-3f);  // touches down between the jumps
  EXPECT_NEAR(ys[44], 2.0f, 1e-3f);
}

struct ShakeCase {
  bool fadeOut;
  // A bound for each axis on its own; a component of 0 must keep that axis still.
  Vec3 strength;
};

class TweenShakeTest : public TweenTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(TweenShakeTest, ShakeStaysWithinItsStrengthAndEndsWhereItStarted) {
  const ShakeCase& c = GetParam();
  // A fixed seed gives the same offsets on each run, which the comparisons of most and late depend
  // on.
  Random::InitState(7);
  Transform* cam = Make("camera", {1, 2, 3});
  float most = 0, late = 0;
  int frame = 0;
  TweenHandle h = DOShakePosition(cam, 0.3f, c.strength, 30, 90, c.fadeOut).OnUpdate([&] {
    Vec3 off = cam->position() - Vec3{1, 2, 3};
    EXPECT_LE(std::fabs(off.x), c.strength.x + 1e-5f);
    EXPECT_LE(std::fabs(off.y), c.strength.y + 1e-5f);
    EXPECT_LE(std::fabs(off.z), c.strength.z + 1e-5f);
    most = std::max(most, off.Length());
    // Collects frames 14 to 18, the tail of the shake, where a fading one must have become weaker.
    if (++frame >= 14) late = std::max(late, off.Length());
  });
  EXPECT_EQ(FramesUntilDone(h), 18);
  EXPECT_GT(most, 0.05f);  // it did shake
  if (c.fadeOut) {
    EXPECT_LT(late, 0.6f * most);
  }
  EXPECT_EQ(cam->position(), (Vec3{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TweenShakeTest,
                         ::testing::Values(ShakeCase{true, {0.3f, 0.3f, 0.3f}}, ShakeCase{false, {0.3f, 0.3f, 0.3f}},
                                           ShakeCase{true, {0.1f, 0, 0}}));

// ----- generic values -----------------------------------------------------------

struct FakeImage : Component {
  Color color{1, 1, 1, 1};
  float fillAmount = 0;
};

TEST_F(TweenTest, GenericValuesDriveGettersAndSettersOfTheirTarget) {
  auto* img = GameObject::Create("img_fill")->AddComponent<FakeImage>();
  // The getters and setters go through this Ref, and the object is passed to each tween as its
  // target, so the tween ends with it.
  Ref<FakeImage> ref(img);
  DOFloat([ref] { return ref->fillAmount; }, [ref](float v) { ref->fillAmount = v; }, 1.0f, 2.0f, img->gameObject())
      .SetEase(Ease::OutQuart);
  DOColor([ref] { return ref->color; }, [ref](Color c) { ref->color = c; }, Color{0, 1, 0, 1}, 1.0f, img->gameObject())
      .SetEase(Ease::Linear);
  StepSeconds(0.5);
  EXPECT_NEAR(img->color.r, 0.5f, 1e-4f);
  // Fill runs for 2 s, so it is a quarter done when the colour, which runs for 1 s, is half done.
  EXPECT_NEAR(img->fillAmount, Evaluate(Ease::OutQuart, 0.25f), 1e-4f);
  StepSeconds(1.5);
  EXPECT_EQ(img->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(img->fillAmount, 1.0f);

  DOFade([ref] { return ref->color; }, [ref](Color c) { ref->color = c; }, 0.0f, 1.0f, img->gameObject())
      .SetEase(Ease::Linear);
  StepSeconds(0.5);
  img->color.r = 0.25f;  // set by something else: the fade keeps it
  StepSeconds(0.5);
  // Green keeps its 1 and red the 0.25 set halfway, so the fade reads the colour afresh and
  // changes only alpha.
  EXPECT_EQ(img->color, (Color{0.25f, 1, 0, 0}));
}

TEST_F(TweenTest, GenericTweenDiesSilentlyWithItsTarget) {
  auto* img = GameObject::Create("img")->AddComponent<FakeImage>();
  Ref<FakeImage> ref(img);
  int calls = 0;
  TweenHandle h = DOFloat(
      0, 1, 1.0f, [ref, &calls](float v) { ref->fillAmount = v, ++calls; }, img->gameObject());
  h.OnKill([&] { ADD_FAILURE() << "silent end runs no callback"; });
  StepSeconds(0.5);
  Destroy(img->gameObject());
  // Read before the next step, because Destroy takes effect at the end of a frame.
  int before = calls;
  StepSeconds(1);
  EXPECT_FALSE(h.active());
  EXPECT_LE(calls, before + 1);  // the frame that destroyed it may still step
}

TEST_F(TweenTest, TextIntCountsUpThroughTheConverterAndEndsExactly) {
  std::vector<std::string> shown;
  auto write = [&](const std::string& s) { shown.push_back(s); };
  TweenHandle h =
      DOTextInt(write, 100, 1100, 1.0f, [](int v) { return "<color=green>" + std::to_string(v) + "</color>"; })
          .SetEase(Ease::Linear)
          .SetRealtime();
  // Stops game time, so the count can finish only because it runs in real time.
  Time::SetTimeScale(0);
  EXPECT_EQ(FramesUntilDone(h), 60);
  ASSERT_EQ(shown.size(), 60u);
  // Frame 30 of 60: 100 + 1000 * 0.5 = 600, passed through the converter.
  EXPECT_EQ(shown[29], "<color=green>600</color>");
  EXPECT_EQ(shown.back(), "<color=green>1100</color>");

  shown.clear();
  // 0.05 s are three frames, one number down in each. The start value 5 is not written.
  TweenHandle plain = DOTextInt(write, 5, 2, 0.05f).SetEase(Ease::Linear).SetRealtime();
  FramesUntilDone(plain);
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2"}));
}

TEST_F(TweenTest, AuthoredCurveEasesAndMayReturnToTheStart) {
  auto curve = AnimationCurve::FromJsonOrLinear(nlohmann::json::parse(R"([[0,0,0,0],[0.5,1,0,0],[1,0,0,0]])"),
                                                "scaleAnimationCurve");
  Transform* counter = Make("Gold");
  // The curve is 1 at its middle and 0 at its end, so the scale touches 1.2 after 0.5 s and
  // finishes at the start value instead of the target.
  TweenHandle h = DOScale(counter, 1.2f, 1.0f).SetEase(curve);
  StepSeconds(0.5);
  EXPECT_NEAR(counter->localScale().x, 1.2f, 1e-4f);
  EXPECT_EQ(FramesUntilDone(h), 30);
  EXPECT_EQ(counter->localScale(), (Vec3{1, 1, 1}));
}

// ----- bad input -----------------------------------------------------------------

TEST_F(TweenTest, BadArgumentsAreLoggedAndFallBackSoundly) {
  // A tween that cannot start gives an empty handle, which accepts further calls without effect.
  EXPECT_FALSE(DOMove(nullptr, {1, 1, 1}, 1));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "DOMove: no transform"));
  EXPECT_FALSE(DOFloat(0, 1, 1, nullptr));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "DOFloat: needs a setter"));

  Transform* t = Make("t", {1, 0, 0});
  int done = 0;
  // A negative duration counts as zero: the next frame writes the target and completes.
  TweenHandle neg = DOMoveX(t, 5, -2).OnComplete([&] { ++done; });
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "duration"));
  EXPECT_EQ(FramesUntilDone(neg), 1);
  EXPECT_EQ(t->position().x, 5.0f);

  TweenHandle nan = DOWait(std::nanf("")).OnComplete([&] { ++done; });
  EXPECT_EQ(FramesUntilDone(nan), 1);

  // A road without points: the runner still gets its completion, in time.
  Transform* p = Make("Player", {2, 0, 0});
  TweenHandle path = DOPath(p, {}, 0.5f, {10, true}).OnComplete([&] { ++done; });
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "DOPath: no points"));
  EXPECT_EQ(FramesUntilDone(path), 30);
  EXPECT_EQ(p->position(), (Vec3{2, 0, 0}));
  // One completion each from the negative duration, the NaN wait and the path without points.
  EXPECT_EQ(done, 3);
}

TEST_F(TweenTest, AThrowingCallbackEndsOnlyItsOwnTween) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  int bDone = 0;
  // Throws in the first update of a's move, and b's move has to run on to its end in the same
  // World.
  TweenHandle bad = DOMoveX(a, 1, 1).OnUpdate([] { throw std::runtime_error("boom"); });
  DOMoveX(b, 1, 0.5f).OnComplete([&] { ++bDone; });
  StepSeconds(0.6);
  EXPECT_FALSE(bad.active());
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Tween OnUpdate callback failed: boom"));
  EXPECT_EQ(bDone, 1);
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

// A facility whose per-frame hook makes the first tween of the World (a UI
// button handler opening a popup does this), which creates the tween engine
// while the World walks its systems.
struct ButtonSystem : System {
  Ref<Transform> popup;
  TweenHandle opened;
  void OnUpdate() override {
    // An ended handle reads as empty, so this keeps one popup tween at a time, and a step after
    // its end would start another.
    if (popup && !opened) opened = DOScale(popup.get(), 1.0f, 0.8f).SetEase(Ease::OutBack).SetRealtime();
  }
};

struct LateSystem : System {
  int order() const override { return 10; }
  int updates = 0;
  // Counts the frames in which the walk over the systems got as far as this one.
  void OnUpdate() override { ++updates; }
};

TEST_F(TweenTest, TheFirstTweenMayBeMadeInsideAnotherSystemsHook) {
  Transform* popup = Make("PopupLuckySpin");
  popup->SetLocalScale({0, 0, 0});
  // Both systems are fetched before the first Step, so they are there when the walk begins, while
  // no tween has been made yet.
  ButtonSystem& ui = world->GetSystem<ButtonSystem>();
  LateSystem& late = world->GetSystem<LateSystem>();
  ui.popup = popup;
  Step();
  ASSERT_TRUE(ui.opened.active());
  EXPECT_EQ(late.updates, 1);  // the walk went on to the systems after it
  StepSeconds(0.8);
  EXPECT_EQ(popup->localScale(), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace cf
