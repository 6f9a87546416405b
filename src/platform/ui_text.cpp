#include "platform/ui_text.h"

#include "platform/font.h"

namespace cf {
namespace {

struct Named {
  const char* name;
  Color color;
};
constexpr Named kNamed[] = {
    {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},          {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},      {"lime", {0, 1, 0, 1}},           {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}},   {"purple", {0.5f, 0, 0.5f, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},  {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},       {"brown", {0.65f, 0.16f, 0.16f, 1}}, {"silver", {0.75f, 0.75f, 0.75f, 1}},
};

bool ResolveColor(std::string_view v, Color& out) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') return Color::FromHex(std::string(v).c_str(), out);
  return NamedColor(v, out);
}

void Append(std::vector<TextRun>& runs, std::u32string_view s, Color c) {
  if (s.empty()) return;
  if (!runs.empty() && runs.back().color == c)
    runs.back().text += s;
  else
    runs.push_back({std::u32string(s), c});
}

bool StartsWith(std::u32string_view s, std::size_t at, std::u32string_view what) {
  return s.size() - at >= what.size() && s.substr(at, what.size()) == what;
}

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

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
  std::vector<Color> stack{base};
  std::size_t i = 0, plainStart = 0;
  auto flush = [&](std::size_t end) { Append(runs, std::u32string_view(s).substr(plainStart, end - plainStart), stack.back()); };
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
    ++i;  // not a tag we understand: shown as written
  }
  flush(s.size());
  return runs;
}

std::string StripMarkup(std::string_view text) {
  std::u32string all;
  for (const TextRun& r : ParseMarkup(text, Color::White())) all += r.text;
  return EncodeUtf8(all);
}

TextLayout LayoutText(std::string_view text, const TextStyle& st, Vec2 box, const Font& font) {
  struct Ch {
    char32_t cp;
    Color color;
  };
  std::vector<Ch> chars;
  if (st.richText) {
    for (const TextRun& r : ParseMarkup(text, st.color))
      for (char32_t c : r.text) chars.push_back({c, r.color});
  } else {
    for (char32_t c : DecodeUtf8(text)) chars.push_back({c, st.color});
  }
  const float px = st.fontSize > 0 ? st.fontSize : 0.0f;
  auto width = [&](const std::vector<Ch>& line, bool trimTrailing) {
    std::size_t n = line.size();
    while (trimTrailing && n > 0 && line[n - 1].cp == U' ') --n;
    float w = 0;
    for (std::size_t k = 0; k < n; ++k) {
      w += font.Advance(line[k].cp, px);
      if (k + 1 < n) w += font.Kerning(line[k].cp, line[k + 1].cp, px);
    }
    return w;
  };

  std::vector<std::vector<Ch>> lines(1);
  for (const Ch& c : chars) {
    if (c.cp == U'\n') {
      lines.emplace_back();
      continue;
    }
    if (c.cp == U'\r') continue;
    std::vector<Ch>& line = lines.back();
    if (st.wrap && box.x > 0 && c.cp != U' ' && !line.empty()) {
      std::vector<Ch> probe = line;
      probe.push_back(c);
      if (width(probe, true) > box.x + 1e-3f) {
        // Break after the last blank of the line, else between characters.
        std::size_t cut = line.size();
        while (cut > 0 && line[cut - 1].cp != U' ') --cut;
        std::vector<Ch> rest;
        if (cut > 0) {
          rest.assign(line.begin() + long(cut), line.end());
          line.resize(cut);
        }
        lines.push_back(std::move(rest));
      }
    }
    lines.back().push_back(c);
  }

  TextLayout out;
  const float lineStep = font.LineHeight(px) * st.lineSpacing;
  const float ascent = font.Ascent(px);
  out.height = lineStep * float(lines.size());
  int row = int(st.alignment) / 3, col = int(st.alignment) % 3;
  float top = row == 0 ? box.y : row == 1 ? (box.y + out.height) * 0.5f : out.height;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const auto& line = lines[li];
    float lw = width(line, true);
    out.lineWidths.push_back(lw);
    out.width = std::max(out.width, lw);
    float x = col == 0 ? 0.0f : col == 1 ? (box.x - lw) * 0.5f : box.x - lw;
    float baseline = top - ascent - lineStep * float(li);
    for (std::size_t k = 0; k < line.size(); ++k) {
      if (line[k].cp != U' ') out.glyphs.push_back({line[k].cp, x, baseline, line[k].color});
      x += font.Advance(line[k].cp, px);
      if (k + 1 < line.size()) x += font.Kerning(line[k].cp, line[k + 1].cp, px);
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
bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.fontSize == b.fontSize && a.color == b.color && a.alignment == b.alignment && a.wrap == b.wrap &&
         a.richText == b.richText && a.lineSpacing == b.lineSpacing;
}
}  // namespace

const TextLayout& Text::layout() {
  RectTransform* rt = GetComponent<RectTransform>();
  Vec2 box = rt ? rt->size() : Vec2{0, 0};
  TextStyle st = Style();
  const Font* f = &Font::Default();
  if (!cacheValid_ || cacheText_ != text || !SameStyle(cacheStyle_, st) || !(cacheBox_ == box) || cacheFont_ != f) {
    cache_ = LayoutText(text, st, box, *f);
    cacheText_ = text;
    cacheStyle_ = st;
    cacheBox_ = box;
    cacheFont_ = f;
    cacheValid_ = true;
  }
  return cache_;
}

float Text::preferredWidth() {
  TextStyle st = Style();
  st.wrap = false;
  return LayoutText(text, st, {0, 0}, Font::Default()).width;
}

float Text::preferredHeight() { return layout().height; }

}  // namespace cf
