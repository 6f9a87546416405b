/*
 * Checks the path from marked-up UTF-8 text to positioned glyphs: decoding, colour runs, line
 * breaking, alignment and the font's own metrics and atlas. Layout expectations are computed from
 * the same font that LayoutText is given, so they hold for whatever font file is loaded. The
 * default font and the log capture are shared by the whole process, so a test that changes the
 * default path has to put it back.
 */
#include "platform/ui_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/log.h"

namespace cf {
namespace {

// Differs from every tag colour below, so a run's colour shows whether a tag applied.
constexpr Color kBase{0.2f, 0.3f, 0.4f, 1};
constexpr Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1}, kYellow{1, 0.92f, 0.016f, 1};

// Colours nest: a closing tag returns to the enclosing colour, so in the fourth case "c" is red
// again and "d" is back to kBase.
TEST(Markup, ColourTagsSplitTheTextIntoRuns) {
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  };
  const Case cases[] = {
      {"99999", {{U"99999", kBase}}},
      {"150 <color=white>K</color>", {{U"150 ", kBase}, {U"K", kWhite}}},
      {"12 <color=red>M</color>!", {{U"12 ", kBase}, {U"M", kRed}, {U"!", kBase}}},
      {"<color=#ff0000>a<color=yellow>b</color>c</color>d",
       {{U"a", kRed}, {U"b", kYellow}, {U"c", kRed}, {U"d", kBase}}},
      {"<color=\"red\">q</color>", {{U"q", kRed}}},
      // Not ours to interpret: shown as written.
      {"<color=plaid>x</color>", {{U"<color=plaid>x</color>", kBase}}},
      {"a</color>b", {{U"a</color>b", kBase}}},
      {"<b>bold</b>", {{U"<b>bold</b>", kBase}}},
      {"5 <color=red", {{U"5 <color=red", kBase}}},
      {"<color=#12345>x", {{U"<color=#12345>x", kBase}}},
      // An unclosed colour runs to the end.
      {"x<color=red>yz", {{U"x", kBase}, {U"yz", kRed}}},
      {"Lỗi <color=red>đỏ</color>", {{U"Lỗi ", kBase}, {U"đỏ", kRed}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseMarkup(c.text, kBase), c.runs) << c.text;
  EXPECT_EQ(StripMarkup("150 <color=white>K</color>"), "150 K");
}

// Bad bytes are replaced one by one, not per sequence: C0 AF gives two U+FFFD and ED A0 80 gives
// three. Valid text after them survives, as the "x" does.
TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u32string cps;
  };
  const Case cases[] = {
      {"Lỗi", U"L\u1ed7i"},
      {"\xF0\x9F\x99\x82", U"\U0001F642"},
      {"a\xC3", U"a\uFFFD"},                    // cut short
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\x80x", U"\uFFFDx"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.cps) << c.bytes;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so this reference is taken afresh even if
  // another test has swapped the default font.
  const Font& font = Font::Default();
  // The default of 40 must match the fontSize in Style, or measured and laid-out widths no longer
  // compare.
  float W(std::u32string_view s, float px = 40) const { return font.MeasureLine(s, px); }
  TextStyle Style(TextAlignment a, bool wrap = true) const {
    TextStyle st;
    st.fontSize = 40;
    st.alignment = a;
    st.wrap = wrap;
    st.color = kBase;
    return st;
  }
};

TEST_F(TextLayoutTest, TheFontMeasuresHeadless) {
  ASSERT_TRUE(font.loaded()) << Font::defaultPath();
  EXPECT_GT(font.Ascent(40), 0);
  EXPECT_LT(font.Descent(40), 0);
  EXPECT_NEAR(font.LineHeight(80), 2 * font.LineHeight(40), 1e-3);
  EXPECT_GT(W(U"WWW"), W(U"iii"));
  EXPECT_NEAR(W(U"AV"), font.Advance(U'A', 40) + font.Advance(U'V', 40) + font.Kerning(U'A', U'V', 40), 1e-4);
  EXPECT_TRUE(font.HasGlyph(U'ỗ'));
}

TEST_F(TextLayoutTest, WrapsAtBlanksAndAligns) {
  const float box = W(U"aaa bbb") + 1;  // room for two words, not three
  TextLayout l = LayoutText("aaa bbb ccc", Style(TextAlignment::UpperLeft), {box, 500}, font);
  ASSERT_EQ(l.lineWidths.size(), 2u);
  // The blank at the break does not count towards the line's width.
  EXPECT_NEAR(l.lineWidths[0], W(U"aaa bbb"), 1e-3);
  EXPECT_NEAR(l.lineWidths[1], W(U"ccc"), 1e-3);
  ASSERT_EQ(l.glyphs.size(), 9u);  // blanks are not drawn
  // Two words of three glyphs fill indices 0 to 5, so 6 starts the second line.
  EXPECT_EQ(l.glyphs[6].codepoint, U'c');
  EXPECT_FLOAT_EQ(l.glyphs[6].x, 0);
  EXPECT_NEAR(l.glyphs[0].y - l.glyphs[6].y, font.LineHeight(40), 1e-3);
  // y grows upwards and a glyph's y is its baseline, so the first line sits one ascent below the
  // box top at 500.
  EXPECT_NEAR(l.glyphs[0].y, 500 - font.Ascent(40), 1e-3);

  struct Case {
    TextAlignment a;
    float x0;  // pen x of the first glyph of "ccc"
    float topOfText;
  };
  // Height of the two-line block. Bottom-aligned text has its top at h; centred text has it at
  // (500 + h) / 2.
  const float h = 2 * font.LineHeight(40);
  const Case cases[] = {
      {TextAlignment::LowerRight, box - W(U"ccc"), h},
      {TextAlignment::MiddleCenter, (box - W(U"ccc")) / 2, (500 + h) / 2},
      {TextAlignment::UpperLeft, 0, 500},
  };
  for (Case c : cases) {
    TextLayout m = LayoutText("aaa bbb ccc", Style(c.a), {box, 500}, font);
    EXPECT_NEAR(m.glyphs[6].x, c.x0, 1e-3);
    EXPECT_NEAR(m.glyphs[0].y + font.Ascent(40), c.topOfText, 1e-3);
  }
}

TEST_F(TextLayoutTest, BreaksLongWordsNewlinesAndKeepsMarkupColours) {
  TextLayout l = LayoutText("abcdefgh", Style(TextAlignment::UpperLeft), {W(U"abc") + 0.5f, 500}, font);
  EXPECT_EQ(l.lineWidths.size(), 3u);  // abc / def / gh
  TextLayout n = LayoutText("one\ntwo", Style(TextAlignment::UpperLeft, false), {10, 500}, font);
  EXPECT_EQ(n.lineWidths.size(), 2u);  // newline even without wrapping, and no wrap at 10 wide
  TextLayout m = LayoutText("12 <color=red>M</color>", Style(TextAlignment::UpperLeft, false), {0, 0}, font);
  ASSERT_EQ(m.glyphs.size(), 3u);
  EXPECT_EQ(m.glyphs[2].codepoint, U'M');
  EXPECT_EQ(m.glyphs[2].color, kRed);
  EXPECT_EQ(m.glyphs[0].color, kBase);
  // The blank is not drawn but still advances the pen, so it counts in the width.
  EXPECT_NEAR(m.width, W(U"12 M"), 1e-3);
  TextStyle plain = Style(TextAlignment::UpperLeft, false);
  plain.richText = false;
  // With rich text off the tags are drawn as text: 11 + 1 + 8 characters.
  EXPECT_EQ(LayoutText("<color=red>M</color>", plain, {0, 0}, font).glyphs.size(), 20u);
}

TEST(FontFallback, AMissingFontLogsAndStillMeasures) {
  Log::SetEcho(false);
  // Drops earlier messages, so the matches below come from this test.
  Log::ClearCapture();
  Font missing("/nonexistent/Font.ttf");
  EXPECT_FALSE(missing.loaded());
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "/nonexistent/Font.ttf"));
  EXPECT_GT(missing.MeasureLine(U"abc", 40), 0);
  EXPECT_GT(missing.LineHeight(40), 0);
  EXPECT_FALSE(missing.Glyph(U'a').inAtlas);

  Font corrupt(CF_SOURCE_DIR "/CMakeLists.txt");
  EXPECT_FALSE(corrupt.loaded());
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "is not a TrueType font"));

  // A backend's path override replaces the shared font, and laid-out text follows it.
  Text label;
  label.text = "Level 12";
  label.wrap = false;
  float real = label.preferredWidth();
  // Lays the label out with the real font first, so the later calls show that a font change
  // invalidates that result.
  float cached = label.layout().width;
  const std::string original = Font::defaultPath();
  Font::SetDefaultPath("/nonexistent/Web.ttf");
  EXPECT_FALSE(Font::Default().loaded());
  EXPECT_NEAR(label.layout().width, Font::Default().MeasureLine(U"Level 12", label.fontSize), 1e-3);
  EXPECT_NE(label.layout().width, cached);
  // Later tests in the same process need the real font back.
  Font::SetDefaultPath(original);
  EXPECT_TRUE(Font::Default().loaded());
  EXPECT_NEAR(label.layout().width, real, 1e-3);
}

TEST(FontAtlas, GlyphsAreRasterisedOnceIntoTheAtlas) {
  // A private font, because another test may already have put 'A' into the shared one's atlas and
  // the version would then not move.
  Font font(Font::kDefaultPath);
  ASSERT_TRUE(font.loaded());
  uint64_t v0 = font.atlasVersion();
  const FontGlyph g = font.Glyph(U'A');
  ASSERT_TRUE(g.inAtlas);
  EXPECT_GT(font.atlasVersion(), v0);
  uint64_t v1 = font.atlasVersion();
  font.Glyph(U'A');
  EXPECT_EQ(font.atlasVersion(), v1);
  EXPECT_FALSE(font.Glyph(U' ').inAtlas);  // blanks take no space
  int covered = 0;
  // Counts well-covered pixels in the glyph's rectangle; the atlas is stored row by row. A 16 by
  // 24 glyph would need more than 48 of them.
  for (int y = g.y; y < g.y + g.h; ++y)
    for (int x = g.x; x < g.x + g.w; ++x) covered += font.atlasPixels()[std::size_t(y) * Font::kAtlasSize + x] > 128;
  EXPECT_GT(covered, g.w * g.h / 8);
  const FontGlyph b = font.Glyph(U'B');
  // Expects packing to move right or down; a packer placing 'B' to the left or above would fail
  // here even without overlap.
  EXPECT_TRUE(b.x >= g.x + g.w || b.y >= g.y + g.h);  // no overlap
}

}  // namespace
}  // namespace cf
