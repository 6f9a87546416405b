// UI text: colour markup, line layout and the Text element.
//
// The markup is the small subset the game writes: <color=name> or
// <color=#rrggbb[aa]> … </color>, nestable. Anything else that looks like a
// tag — an unknown colour, a stray </color>, a tag that never closes its '>'
// — is shown as written, so a typo is visible on screen instead of eating
// the text; an unclosed <color> runs to the end of the text.
//
// Layout is pure: text, style and box in, positioned glyphs out, measured
// with the shared Font (so it runs headless). Positions are in the text
// rectangle's space with the origin at its bottom-left, y up: x is the pen
// position and y the baseline of each glyph.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ui_canvas.h"

namespace cf {

class Font;

struct TextRun {
  std::u32string text;
  Color color;
  bool operator==(const TextRun&) const = default;
};

// Named colours the markup understands (lower case, as the game writes them).
bool NamedColor(std::string_view name, Color& out);
std::vector<TextRun> ParseMarkup(std::string_view text, Color base);
// The text without its markup, as UTF-8 (what `print ui` shows).
std::string StripMarkup(std::string_view text);

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct TextStyle {
  float fontSize = 36.0f;
  Color color = Color::White();
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1.0f;
};

struct PlacedGlyph {
  char32_t codepoint;
  float x, y;  // pen position on the baseline
  Color color;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // blanks are not listed
  std::vector<float> lineWidths;
  float width = 0, height = 0;  // the text's extent (widest line, all lines)
};

TextLayout LayoutText(std::string_view text, const TextStyle& style, Vec2 box, const Font& font);

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 36.0f;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1.0f;

  // Laid out in the current rectangle; recomputed only when something changed.
  const TextLayout& layout();
  float preferredWidth();   // one line, no wrapping
  float preferredHeight();  // wrapped in the current width

 private:
  TextStyle Style() const;
  TextLayout cache_;
  std::string cacheText_;
  TextStyle cacheStyle_{};
  Vec2 cacheBox_{-1, -1};
  uint64_t cacheFont_ = 0;
  bool cacheValid_ = false;
};

}  // namespace cf
