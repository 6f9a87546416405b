/*
 * Turns text into code points, measures it and rasterises glyphs into one shared atlas. The
 * constructor reads the whole font file and sets loaded_ only once the rasteriser accepts it;
 * until then measuring uses fixed em fractions and Glyph draws nothing. Advances and kerning are
 * cached in font units and multiplied by Scale on each call, so one entry serves every text size.
 * Glyph instead works at one base size, packs bitmaps left to right in rows, and raises the atlas
 * version when pixels change. The shared font, its path and its generation live in static slots
 * that SetDefaultPath changes together.
 */
#include "platform/font.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/json.h"
#include "platform/log.h"

// Our own copy of the rasteriser, private to this file (STBTT_STATIC), so a
// renderer that also uses stb_truetype cannot clash with it at link time.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace cf {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 matches nothing and gets 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > n) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and out-of-range values are malformed too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The minimum is indexed by length: C0 80 decodes to 0, below 0x80, so it is refused. Only one
    // byte is skipped, so the 80 is then judged alone and yields a second U+FFFD.
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// info keeps a pointer into data, so data must stay alive and unmoved for as long as the font is
// used.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
};

namespace {
std::string& DefaultPathSlot() {
  static std::string p = Font::kDefaultPath;
  return p;
}
std::unique_ptr<Font>& DefaultFontSlot() {
  static std::unique_ptr<Font> f;
  return f;
}
uint64_t& DefaultGenerationSlot() {
  static uint64_t g = 1;
  return g;
}
// Fallback metrics, in em units, when no font file could be read.
constexpr float kFallbackAscent = 0.76f, kFallbackDescent = -0.24f, kFallbackAdvance = 0.6f;
}  // namespace

Font& Font::Default() {
  auto& f = DefaultFontSlot();
  if (!f) f = std::make_unique<Font>(DefaultPathSlot());
  return *f;
}

// Setting the same path again is a no-op once the font exists. Otherwise the old font is
// destroyed, so references obtained from Default() or its glyphs must not be held across this
// call; the next Default() loads the new one.
void Font::SetDefaultPath(std::string path) {
  if (path == DefaultPathSlot() && DefaultFontSlot()) return;
  DefaultPathSlot() = std::move(path);
  DefaultFontSlot().reset();
  ++DefaultGenerationSlot();
}

uint64_t Font::defaultGeneration() { return DefaultGenerationSlot(); }

const std::string& Font::defaultPath() { return DefaultPathSlot(); }

Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()) {
  // A font is a regular file of a few megabytes at most.
  std::string why;
  auto bytes = ReadTextFile(path, &why, 32u << 20);
  if (!bytes) {
    Log::Error("Font: cannot read '" + path + "' (" + why + "); text is measured with fallback metrics and not drawn");
    return;
  }
  const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
  impl_->data.assign(b, b + bytes->size());  // one block copy, not a byte-by-byte one
  // Empty data is turned into -1 here, so the rasteriser never reads a header that isn't there.
  int offset = impl_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl_->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl_->info, impl_->data.data(), offset)) {
    Log::Error("Font: '" + path + "' is not a TrueType font; text is measured with fallback metrics and not drawn");
    impl_->data.clear();
    return;
  }
  stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
  emScale_ = stbtt_ScaleForMappingEmToPixels(&impl_->info, 1.0f);
  loaded_ = true;
}

Font::~Font() = default;

float Font::Scale(float px) const { return loaded_ ? emScale_ * px : px; }

float Font::Ascent(float px) const { return loaded_ ? impl_->ascent * Scale(px) : kFallbackAscent * px; }
float Font::Descent(float px) const { return loaded_ ? impl_->descent * Scale(px) : kFallbackDescent * px; }
// Descent is negative, so subtracting it adds height: the fallback gives 0.76 + 0.24 = 1 em, or 20
// for a 20 pixel font.
float Font::LineHeight(float px) const {
  return loaded_ ? (impl_->ascent - impl_->descent + impl_->lineGap) * Scale(px)
                 : (kFallbackAscent - kFallbackDescent) * px;
}

float Font::Advance(char32_t cp, float px) const {
  if (!loaded_) return cp == U'\n' ? 0.0f : kFallbackAdvance * px;
  auto it = advanceUnits_.find(cp);
  if (it == advanceUnits_.end()) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, int(cp), &adv, &lsb);
    it = advanceUnits_.emplace(cp, adv).first;
  }
  return float(it->second) * Scale(px);
}

// The ordered pair is packed into one key, left character in the high 32 bits, so "AV" and "VA"
// have separate entries.
float Font::Kerning(char32_t a, char32_t b, float px) const {
  if (!loaded_) return 0.0f;
  uint64_t key = (uint64_t(a) << 32) | uint64_t(b);
  auto it = kernUnits_.find(key);
  if (it == kernUnits_.end())
    it = kernUnits_.emplace(key, stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))).first;
  return float(it->second) * Scale(px);
}

float Font::MeasureLine(std::u32string_view line, float px) const {
  float w = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    w += Advance(line[i], px);
    if (i + 1 < line.size()) w += Kerning(line[i], line[i + 1], px);
  }
  return w;
}

// Glyph index 0 is the font's missing-glyph box.
bool Font::HasGlyph(char32_t cp) const { return loaded_ && stbtt_FindGlyphIndex(&impl_->info, int(cp)) != 0; }

const std::vector<uint8_t>& Font::atlasPixels() const {
  if (atlas_.empty()) atlas_.assign(std::size_t(kAtlasSize) * kAtlasSize, 0);
  return atlas_;
}

// Every outcome is cached, including blanks and glyphs that found no room, so none is tried twice.
// The returned reference survives later insertions, since unordered_map doesn't move its elements.
const FontGlyph& Font::Glyph(char32_t cp) {
  if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
  FontGlyph g;
  if (loaded_) {
    float sc = Scale(float(kBasePixelSize));
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&impl_->info, int(cp), sc, sc, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    g.xoff = float(x0);
    g.yoff = float(y0);
    if (w > 0 && h > 0) {
      // Shelf packing with a one-pixel gutter so bilinear sampling never bleeds.
      if (penX_ + w + 1 > kAtlasSize) {
        // Start a new shelf below the tallest glyph of this one: with penX_ 1000 and w 30, 1031
        // exceeds 1024, so a shelf at y 1 with height 40 is followed by one at y 42.
        penX_ = 1;
        penY_ += rowH_ + 1;
        rowH_ = 0;
      }
      if (penY_ + h + 1 > kAtlasSize) {
        if (!atlasFullLogged_) Log::Error("Font: glyph atlas is full; further new glyphs are not drawn");
        atlasFullLogged_ = true;
      } else {
        // Called for its side effect: it allocates the pixels that the next call writes into.
        atlasPixels();
        stbtt_MakeCodepointBitmap(&impl_->info, atlas_.data() + std::size_t(penY_) * kAtlasSize + penX_, w, h,
                                  kAtlasSize, sc, sc, int(cp));
        g.x = penX_;
        g.y = penY_;
        g.w = w;
        g.h = h;
        g.inAtlas = true;
        penX_ += w + 1;
        rowH_ = std::max(rowH_, h);
        ++atlasVersion_;
      }
    }
  }
  return glyphs_.emplace(cp, g).first->second;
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
      // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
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

}  // namespace cf
