// The web page's font (content/fonts/game-glyphs.ttf, the full DejaVu Sans
// cut to the game's characters) must lay out and draw the game's texts as
// the full font does: the same advances, kerning and line metrics, the same
// glyph bitmaps; characters outside the game's texts have no glyph there.
#include <gtest/gtest.h>

#include <string>

#include "platform/font.h"

namespace cf {
namespace {

TEST(PageFontTest, LaysOutAndDrawsTheGameTextsAsTheFullFont) {
  Font full(Font::kDefaultPath);
  Font page(std::string(CF_SOURCE_DIR) + "/content/fonts/game-glyphs.ttf");
  ASSERT_TRUE(full.loaded());
  ASSERT_TRUE(page.loaded());
  // Captions of every kind: ASCII, numbers with signs, the accented and
  // typographic characters the tables and screens use.
  const std::u32string texts[] = {U"Fight! +12 x2 -3", U"NO THANKS", U"Level 45", U"1,000 GOLD",
                                  DecodeUtf8("\xC3\x97 \xE2\x80\x94")};
  for (const std::u32string& t : texts) {
    SCOPED_TRACE(EncodeUtf8(t));
    EXPECT_FLOAT_EQ(page.MeasureLine(t, 40), full.MeasureLine(t, 40));
    for (std::size_t i = 0; i < t.size(); ++i) {
      ASSERT_TRUE(page.HasGlyph(t[i])) << "U+" << std::hex << uint32_t(t[i]);
      EXPECT_FLOAT_EQ(page.Advance(t[i], 40), full.Advance(t[i], 40));
      if (i + 1 < t.size()) {
        EXPECT_FLOAT_EQ(page.Kerning(t[i], t[i + 1], 40), full.Kerning(t[i], t[i + 1], 40));
      }
      const FontGlyph a = page.Glyph(t[i]), b = full.Glyph(t[i]);
      EXPECT_EQ(a.w, b.w);
      EXPECT_EQ(a.h, b.h);
      EXPECT_FLOAT_EQ(a.xoff, b.xoff);
      EXPECT_FLOAT_EQ(a.yoff, b.yoff);
    }
  }
  EXPECT_FLOAT_EQ(page.LineHeight(32), full.LineHeight(32));
  EXPECT_FLOAT_EQ(page.Ascent(32), full.Ascent(32));
  // A character no text of the game has (Greek) is not in the page's font.
  EXPECT_TRUE(full.HasGlyph(U'\u03A9'));
  EXPECT_FALSE(page.HasGlyph(U'\u03A9'));
}

}  // namespace
}  // namespace cf
