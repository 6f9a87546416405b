/*
 * Checks three independent helpers: shortening large numbers for display, seeded shuffling, and
 * converting screen points to canvas coordinates. Only the shuffle depends on shared state, the
 * global Random, so its test seeds that first.
 */
#include "presentation/util.h"

#include <algorithm>
#include <numeric>

#include "test_support.h"

namespace cf {
namespace {

// Shortening starts at 100000, and the division truncates: 9999999 stays "9999 K" instead of
// rounding up to 10 M. Negative numbers are printed whole whatever their size.
TEST(UtilTest, LargeNumberConvertTable) {
  struct Case {
    int number;
    TextColor color;
    const char* text;
  };
  const Case cases[] = {
      {99999, TextColor::white, "99999"},
      {100000, TextColor::white, "100 <color=white>K</color>"},
      {150000, TextColor::white, "150 <color=white>K</color>"},
      {9999999, TextColor::yellow, "9999 <color=yellow>K</color>"},
      {10000000, TextColor::white, "10 <color=white>M</color>"},
      {12345678, TextColor::red, "12 <color=red>M</color>"},
      {999999999, TextColor::white, "999 <color=white>M</color>"},
      {1000000000, TextColor::red, "1 <color=red>B</color>"},
      {2147483647, TextColor::white, "2 <color=white>B</color>"},
      {-250000, TextColor::white, "-250000"},
      {0, TextColor::red, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Util::LargeNumberConvert(c.number, c.color), c.text) << c.number;
}

TEST(UtilTest, ShuffleKeepsEveryElementAndFollowsTheSeed) {
  std::vector<int> a(20);
  std::iota(a.begin(), a.end(), 0);
  Random::InitState(7);
  std::vector<int> x = a;
  Util::Shuffle(x);
  EXPECT_TRUE(std::is_permutation(x.begin(), x.end(), a.begin()));
  EXPECT_NE(x, a);
  // The first shuffle advanced the generator, so the seed must be set again before the same order
  // can be expected.
  Random::InitState(7);
  std::vector<int> y = a;
  Util::Shuffle(y);
  EXPECT_EQ(x, y);
  std::vector<int> empty, one{5};
  Util::Shuffle(empty);
  Util::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{5});
}

TEST(UtilTest, CanvasPositionExpandsTheReferenceToTheScreenShape) {
  struct Case {
    Vec2 screen, point, expected;
  };
  const Case cases[] = {
      // The reference shape: the centre is (0, 0), the top-right corner half the canvas.
      {{1080, 1920}, {540, 960}, {0, 0}},
      {{1080, 1920}, {1080, 1920}, {540, 960}},
      // A taller phone: the canvas grows in height (1080 x 2340).
      {{1080, 2340}, {1080, 2340}, {540, 1170}},
      // A wider tablet (3:4): the canvas grows in width (1440 x 1920).
      {{1536, 2048}, {0, 0}, {-720, -960}},
  };
  for (const Case& c : cases) {
    // The smaller screen-to-reference ratio sets the scale. For 1536 x 2048 the ratios are 1.42
    // and 1.07, so the canvas is 1440 x 1920 and the corner (0, 0) lands at (-720, -960).
    Vec2 p = PositionConverter::ScreenToCanvasExpand(c.point, c.screen, 1080, 1920);
    EXPECT_NEAR(p.x, c.expected.x, 0.01f);
    EXPECT_NEAR(p.y, c.expected.y, 0.01f);
  }
  // A screen of zero size gives no usable scale, so the expected answer is the origin.
  EXPECT_EQ(PositionConverter::ScreenToCanvasExpand({1, 1}, {0, 0}, 1080, 1920), Vec2(0, 0));
}

}  // namespace
}  // namespace cf
