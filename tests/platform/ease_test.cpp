/*
 * Checks the easing functions against fixed numbers and against each other. A table pins the
 * midpoint of each easing, a loop over the enum pins the ends and the names, and the mirror test
 * ties the In, Out and InOut forms together at further points. The last test varies the optional
 * overshoot argument. A new easing needs a row in the table, and one in the family list if it
 * comes in three forms.
 */
#include "platform/ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cf {
namespace {

// Reference values at t = 0.5, worked out by hand from the textbook curves.
struct Mid {
  Ease ease;
  float value;
};
// For example InBack at 0.5 is 2.70158 · 0.125 - 1.70158 · 0.25 = -0.0876975, and OutBack is 1
// minus that. InExpo is 2 to the power -5 = 0.03125.
const Mid kMid[] = {
    {Ease::Linear, 0.5f},          {Ease::InSine, 0.2928932f},  {Ease::OutSine, 0.7071068f},
    {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},      {Ease::InCubic, 0.125f},
    {Ease::OutCubic, 0.875f},      {Ease::InQuart, 0.0625f},    {Ease::OutQuart, 0.9375f},
    {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},  {Ease::InExpo, 0.03125f},
    {Ease::OutExpo, 0.96875f},     {Ease::InCirc, 0.1339746f},  {Ease::OutCirc, 0.8660254f},
    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f}, {Ease::InElastic, -0.015625f},
    {Ease::OutElastic, 1.015625f}, {Ease::InBounce, 0.234375f}, {Ease::OutBounce, 0.765625f},
    {Ease::InOutSine, 0.5f},       {Ease::InOutQuad, 0.5f},     {Ease::InOutCubic, 0.5f},
    {Ease::InOutQuart, 0.5f},      {Ease::InOutQuint, 0.5f},    {Ease::InOutExpo, 0.5f},
    {Ease::InOutCirc, 0.5f},       {Ease::InOutBack, 0.5f},     {Ease::InOutElastic, 0.5f},
    {Ease::InOutBounce, 0.5f},
};

TEST(Ease, MidpointOfEveryEasing) {
  // Fails when an easing is added without a row here.
  ASSERT_EQ(std::size(kMid), std::size_t(kEaseCount));
  for (const Mid& m : kMid) EXPECT_NEAR(Evaluate(m.ease, 0.5f), m.value, 1e-5f) << EaseName(m.ease);
}

TEST(Ease, EndsAreExactAndNamesRoundTrip) {
  for (int i = 0; i < kEaseCount; ++i) {
    // The cast relies on the enum running from 0 to kEaseCount - 1 without gaps.
    Ease e = Ease(i);
    // Compared exactly, not within a tolerance, so a finished tween lands on its target. Inputs
    // outside 0 to 1 give the end values too.
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 2.0f), 1.0f) << EaseName(e);
    auto back = EaseFromName(EaseName(e));
    ASSERT_TRUE(back.has_value()) << EaseName(e);
    EXPECT_EQ(*back, e);
  }
  // A name that matches nothing gives an empty optional, not a default easing.
  EXPECT_FALSE(EaseFromName("outback").has_value());
  EXPECT_FALSE(EaseFromName("").has_value());
}

// Out is the mirror of In, and InOut is In squeezed into each half; checked
// at a few points per family so a typo in one formula shows.
TEST(Ease, FamiliesAreMirrorImages) {
  // The column order matters: In, Out, InOut, as the checks index them.
  const Ease families[][3] = {
      {Ease::InSine, Ease::OutSine, Ease::InOutSine},          {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},       {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},       {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},          {Ease::InBack, Ease::OutBack, Ease::InOutBack},
      {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}, {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
  };
  for (const auto& f : families) {
    for (float t : {0.1f, 0.25f, 0.4f, 0.7f, 0.9f}) {
      // For quad at t = 0.25: In(0.75) = 0.5625, so Out must be 0.4375.
      EXPECT_NEAR(Evaluate(f[1], t), 1.0f - Evaluate(f[0], 1.0f - t), 1e-5f) << EaseName(f[1]) << " t=" << t;
    }
    // InOutBack and InOutElastic use their own constants in each half.
    if (f[0] == Ease::InBack || f[0] == Ease::InElastic) continue;
    // These points stay below 0.5, so 2t remains in range. For quad at 0.25: In(0.5) / 2 = 0.125.
    for (float t : {0.1f, 0.25f, 0.4f})
      EXPECT_NEAR(Evaluate(f[2], t), Evaluate(f[0], 2 * t) / 2, 1e-5f) << EaseName(f[2]) << " t=" << t;
  }
}

TEST(Ease, BackOvershootIsTunable) {
  // The classic 1.70158 overshoots by about 10 % at its peak.
  float peak = 0;
  // The peak lies near t = 0.58, inside the range, so it is searched for in steps of 0.001.
  for (int i = 0; i <= 1000; ++i) peak = std::max(peak, Evaluate(Ease::OutBack, i / 1000.0f));
  EXPECT_NEAR(peak, 1.1f, 0.002f);
  // With overshoot 0 the quadratic term vanishes and only the cubic is left, 0.875 at the
  // midpoint.
  EXPECT_NEAR(Evaluate(Ease::OutBack, 0.5f, 0.0f), Evaluate(Ease::OutCubic, 0.5f), 1e-6f);
}

}  // namespace
}  // namespace cf
