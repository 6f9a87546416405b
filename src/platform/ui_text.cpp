/*
 * Turns a marked-up UTF-8 string into positioned glyphs for the Text element. ParseMarkup splits
 * the string into coloured runs; LayoutText flattens those into one character array, measures it
 * with the font, cuts it into lines as index ranges and then places each line by alignment.
 * Text::layout() wraps this in a cache keyed by every input, so callers can ask for the layout
 * repeatedly at little cost.
 */
#include "platform/ui_text.h"

#include "platform/font.h"

namespace cf {
namespace {

struct Named {
  const char* name;
  Color color;
};
constexpr Named kNamed[] = {
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 0.92f, 0.016f, 1}},
    {"orange", {1, 0.65f, 0, 1}},
    {"purple", {0.5f, 0, 0.5f, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"brown", {0.65f, 0.16f, 0.16f, 1}},
    {"silver", {0.75f, 0.75f, 0.75f, 1}},
};

// Accepts red, "red" and #rrggbb forms. A lone quote is one character long, so it is not stripped
// and simply fails as an unknown name.
bool ResolveColor(std::string_view v, Color& out) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  // The copy into a std::string supplies the terminating zero, which a string_view does not
  // guarantee.
  if (!v.empty() && v[0] == '#') return Color::FromHex(std::string(v).c_str(), out);
  return NamedColor(v, out);
}

// Joins text to the previous run when the colour is the same, so a nested tag that repeats the
// current colour does not split the run.
void Append(std::vector<TextRun>& runs, std::u32string_view s, Color c) {
  if (s.empty()) return;
  if (!runs.empty() && runs.back().color == c)
    runs.back().text += s;
  else
    runs.push_back({std::u32string(s), c});
}

// Needs at <= s.size(); the subtraction is unsigned and would wrap round otherwise.
bool StartsWith(std::u32string_view s, std::size_t at, std::u32string_view what) {
  return s.size() - at >= what.size() && s.substr(at, what.size()) == what;
}


}  // namespace

// Leaves out untouched when the name is unknown. Matching is exact, including case.
bool NamedColor(std::string_view name, Color& out) {
  for (const Named& n : kNamed)
    if (name == n.name) {
      out = n.color;
      return true;
    }
  return false;
}

std::vector<TextRun> ParseMarkup(std::string_view utf8, Color base) {
  std::u32string s = DecodeUtf8(utf8);
  std::vector<TextRun> runs;
  // The bottom entry is the base colour and is never popped, so stack.back() is valid throughout.
  std::vector<Color> stack{base};
  std::size_t i = 0, plainStart = 0;
  // Emits the pending text [plainStart, end) in the colour on top of the stack. It must therefore
  // run before a push or pop: in "a<color=red>b", the "a" is flushed while the base colour is
  // still on top.
  auto flush = [&](std::size_t end) {
    Append(runs, std::u32string_view(s).substr(plainStart, end - plainStart), stack.back());
  };
  while (i < s.size()) {
    if (s[i] != U'<') {
      ++i;
      continue;
    }
    if (StartsWith(s, i, U"</color>")) {
      if (stack.size() > 1) {
        flush(i);
        stack.pop_back();
        i += 8;
        plainStart = i;
        continue;
      }
    } else if (StartsWith(s, i, U"<color=")) {
      std::size_t close = s.find(U'>', i + 7);
      if (close != std::u32string::npos) {
        std::string value = EncodeUtf8(std::u32string_view(s).substr(i + 7, close - i - 7));
        Color c;
        if (ResolveColor(value, c)) {
          flush(i);
          stack.push_back(c);
          i = close + 1;
          plainStart = i;
          continue;
        }
      }
    }
    // plainStart stays where it was, so the rejected '<' and what follows remain part of the
    // pending plain text.
    ++i;  // not a tag we understand: shown as written
  }
  flush(s.size());
  return runs;
}

// Any base colour would do here, since only the text of the runs is kept.
std::string StripMarkup(std::string_view text) {
  std::u32string all;
  for (const TextRun& r : ParseMarkup(text, Color::White())) all += r.text;
  return EncodeUtf8(all);
}

TextLayout LayoutText(std::string_view text, const TextStyle& st, Vec2 box, const Font& font) {
  struct Ch {
    char32_t cp;
    Color color;
    float adv;   // advance at this size
    float kern;  // kerning with the previous character, when on the same line
  };
  std::vector<Ch> chars;
  auto push = [&chars](char32_t c, Color col) {
    // Carriage returns are dropped before measuring, so "\r\n" acts as a single line break and
    // never comes between a kerning pair.
    if (c != U'\r') chars.push_back({c, col, 0, 0});
  };
  if (st.richText) {
    for (const TextRun& r : ParseMarkup(text, st.color))
      for (char32_t c : r.text) push(c, r.color);
  } else {
    for (char32_t c : DecodeUtf8(text)) push(c, st.color);
  }
  const float px = st.fontSize > 0 ? st.fontSize : 0.0f;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    chars[i].adv = chars[i].cp == U'\n' ? 0.0f : font.Advance(chars[i].cp, px);
    if (i > 0 && chars[i].cp != U'\n' && chars[i - 1].cp != U'\n')
      chars[i].kern = font.Kerning(chars[i - 1].cp, chars[i].cp, px);
  }

  // Greedy lines over index ranges; the running width makes it linear.
  struct Line {
    std::size_t begin, end;
  };
  std::vector<Line> lines;
  const bool wrap = st.wrap && box.x > 0;
  std::size_t begin = 0, lastBlank = std::string::npos;
  float w = 0;  // width of [begin, i), blanks included
  auto widthOf = [&](std::size_t b, std::size_t e) {
    float x = 0;
    for (std::size_t k = b; k < e; ++k) x += chars[k].adv + (k > b ? chars[k].kern : 0.0f);
    return x;
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const Ch& c = chars[i];
    if (c.cp == U'\n') {
      lines.push_back({begin, i});
      begin = i + 1;
      w = 0;
      lastBlank = std::string::npos;
      continue;
    }
    float step = c.adv + (i > begin ? c.kern : 0.0f);
    // Blanks never start a new line; they may hang past the edge and are trimmed when the line is
    // measured. The i > begin test keeps at least one character per line in a very narrow box, and
    // the small tolerance absorbs rounding in the summed widths.
    if (wrap && c.cp != U' ' && i > begin && w + step > box.x + 1e-3f) {
      // Break after the last blank of the line, else between characters.
      std::size_t cut = lastBlank != std::string::npos ? lastBlank + 1 : i;
      lines.push_back({begin, cut});
      // With advances of 10, no kerning and a box of 40, "ab cd" overflows at 'd'. The cut falls
      // at index 3, the new line starts at 'c' with w = 10, and adding 'd' makes it 20.
      begin = cut;
      lastBlank = std::string::npos;
      w = widthOf(begin, i);
      step = c.adv + (i > begin ? c.kern : 0.0f);
    }
    w += step;
    if (c.cp == U' ') lastBlank = i;
  }
  // Runs even without characters, so empty text still has one line of height, and a trailing
  // newline adds an empty last line.
  lines.push_back({begin, chars.size()});

  TextLayout out;
  const float lineStep = font.LineHeight(px) * st.lineSpacing;
  const float ascent = font.Ascent(px);
  out.height = lineStep * float(lines.size());
  // Relies on the enum's order, three columns per row: MiddleRight is 5, giving row 1 and column
  // 2.
  int row = int(st.alignment) / 3, col = int(st.alignment) % 3;
  // Top edge of the text block, with y up. In a box 100 high, a block of height 40 centred
  // vertically gets (100 + 40) / 2 = 70 and so spans 30 to 70.
  float top = row == 0 ? box.y : row == 1 ? (box.y + out.height) * 0.5f : out.height;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    std::size_t trimmed = line.end;
    while (trimmed > line.begin && chars[trimmed - 1].cp == U' ') --trimmed;
    float lw = widthOf(line.begin, trimmed);
    out.lineWidths.push_back(lw);
    out.width = std::max(out.width, lw);
    float x = col == 0 ? 0.0f : col == 1 ? (box.x - lw) * 0.5f : box.x - lw;
    float baseline = top - ascent - lineStep * float(li);
    for (std::size_t k = line.begin; k < line.end; ++k) {
      // The first character of a line skips its kerning, just as widthOf does; the two must agree
      // or aligned lines would shift.
      if (k > line.begin) x += chars[k].kern;
      if (chars[k].cp != U' ') out.glyphs.push_back({chars[k].cp, x, baseline, chars[k].color});
      x += chars[k].adv;
    }
  }
  return out;
}

TextStyle Text::Style() const {
  TextStyle s;
  s.fontSize = fontSize;
  s.color = color;
  s.alignment = alignment;
  s.wrap = wrap;
  s.richText = richText;
  s.lineSpacing = lineSpacing;
  return s;
}

namespace {
// A new TextStyle field that affects layout must be compared here and copied in Text::Style(), or
// changing it would keep showing the old layout.
bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.fontSize == b.fontSize && a.color == b.color && a.alignment == b.alignment && a.wrap == b.wrap &&
         a.richText == b.richText && a.lineSpacing == b.lineSpacing;
}
}  // namespace

// The returned reference points at the cache, so its contents change when a later call finds a
// different input.
const TextLayout& Text::layout() {
  RectTransform* rt = GetComponent<RectTransform>();
  Vec2 box = rt ? rt->size() : Vec2{0, 0};
  TextStyle st = Style();
  const Font& f = Font::Default();
  const uint64_t gen = Font::defaultGeneration();
  if (!cacheValid_ || cacheText_ != text || !SameStyle(cacheStyle_, st) || !(cacheBox_ == box) || cacheFont_ != gen) {
    cache_ = LayoutText(text, st, box, f);
    cacheText_ = text;
    cacheStyle_ = st;
    cacheBox_ = box;
    cacheFont_ = gen;
    cacheValid_ = true;
  }
  return cache_;
}

float Text::preferredWidth() {
  TextStyle st = Style();
  st.wrap = false;
  // Without wrapping the box affects only glyph positions, not the width, so an empty box is
  // enough.
  return LayoutText(text, st, {0, 0}, Font::Default()).width;
}

float Text::preferredHeight() { return layout().height; }

}  // namespace cf
