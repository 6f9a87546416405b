/*
 * Checks cubic key-frame curves, first as numbers and then as JSON content. Curves built in code
 * are sampled between, on and beyond their keys. Parsing then takes two JSON spellings of one
 * curve and compares samples, since equal keys must give equal values. Broken content goes through
 * both parsers: one returns nothing and fills an error string, the other logs the same text and
 * returns a straight line.
 */
#include "platform/curve.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace cf {
namespace {

TEST(AnimationCurve, HermiteBetweenKeysAndHeldOutside) {
  AnimationCurve flat = AnimationCurve::EaseInOut();  // flat tangents: smoothstep
  // With flat tangents the value is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(flat.Evaluate(-1.0f), 0.0f);
  EXPECT_FLOAT_EQ(flat.Evaluate(3.0f), 1.0f);

  AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
  // The slope is (10 - 2) / 4 = 2, so time 1 gives 2 + 2 = 4. Normalized 0.5 means half of the
  // span, time 2, which gives 6.
  EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 4.0f);
  EXPECT_FLOAT_EQ(line.EvaluateNormalized(0.5f), 6.0f);

  // Up and back to 0, as the count-up pulse is authored.
  AnimationCurve bump({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
  EXPECT_FLOAT_EQ(bump.Evaluate(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(bump.Evaluate(0.75f), 0.5f);
  EXPECT_FLOAT_EQ(bump.Evaluate(1.0f), 0.0f);
  // A curve without keys has nothing to hold, and evaluates to 0.
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
}

TEST(AnimationCurve, ParsesBothJsonFormsAndRoundTrips) {
  std::string err;
  auto a = AnimationCurve::FromJson(nlohmann::json::parse(R"({"keys":[{"time":0,"value":0,"outTangent":2},
      {"time":1,"value":1,"inTangent":0}]})"),
                                    "x", err);
  ASSERT_TRUE(a) << err;
  ASSERT_EQ(a->keys().size(), 2u);
  EXPECT_FLOAT_EQ(a->keys()[0].outTangent, 2.0f);
  EXPECT_FLOAT_EQ(a->keys()[1].inTangent, 0.0f);

  // The short form orders its numbers time, value, in tangent, out tangent, so the 2 ends up as
  // the first key's out tangent, as in the object form above.
  auto b = AnimationCurve::FromJson(nlohmann::json::parse("[[0,0,0,2],[1,1,0,0]]"), "x", err);
  ASSERT_TRUE(b) << err;
  for (float t : {0.1f, 0.5f, 0.9f}) EXPECT_FLOAT_EQ(a->Evaluate(t), b->Evaluate(t));

  auto c = AnimationCurve::FromJson(a->ToJson(), "x", err);
  ASSERT_TRUE(c) << err;
  EXPECT_FLOAT_EQ(c->Evaluate(0.3f), a->Evaluate(0.3f));
}

struct BadCurve {
  const char* json;
  const char* error;
};

TEST(AnimationCurve, BrokenContentNamesThePathAndFallsBackToLinear) {
  const BadCurve cases[] = {
      {R"({"points":[]})", "settings.json: loadingEase: needs a \"keys\" array"},
      {R"({"keys":{}})", "settings.json: loadingEase.keys: needs an array of key frames"},
      {R"([])", "settings.json: loadingEase: needs at least one key frame"},
      {R"([[0,0],[1]])", "settings.json: loadingEase[1]: needs [time, value]"},
      {R"([[0,0],[1,"a"]])", "settings.json: loadingEase[1][1]: needs a finite number"},
      {R"({"keys":[{"time":0}]})", "settings.json: loadingEase.keys[0].value: missing"},
      {R"({"keys":[{"time":0,"value":0,"inTangent":null}]})",
       "settings.json: loadingEase.keys[0].inTangent: needs a finite number"},
      {R"([[0,0],[0,1]])", "settings.json: loadingEase[1].time: must be later"},
      {R"([[0,0],7])", "settings.json: loadingEase[1]: needs a key frame object or array"},
  };
  for (const BadCurve& c : cases) {
    std::string err;
    EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(c.json), "settings.json: loadingEase", err)) << c.json;
    // A substring match, so the message may carry more text around the path and reason.
    EXPECT_NE(err.find(c.error), std::string::npos) << c.json << " -> " << err;

    // The capture is emptied per case, so a message logged for an earlier one cannot satisfy the
    // check below.
    Log::SetEcho(false);
    Log::ClearCapture();
    AnimationCurve fb = AnimationCurve::FromJsonOrLinear(nlohmann::json::parse(c.json), "settings.json: loadingEase");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, c.error)) << c.json;
    EXPECT_FLOAT_EQ(fb.EvaluateNormalized(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(fb.EvaluateNormalized(1.0f), 1.0f);
  }
}

}  // namespace
}  // namespace cf
