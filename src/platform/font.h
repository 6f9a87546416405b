// The UI font: DejaVu Sans read from a TrueType file, measured and
// rasterised with stb_truetype into a CPU-side glyph atlas.
//
// Measuring (advances, kerning, line metrics) needs no GPU, so text layout
// works headless and gives the same numbers in every backend. Glyphs are
// rasterised once, at a fixed base pixel size, into a single-channel atlas
// on first use; the renderer scales the quads to the text's size and
// re-uploads the atlas when `atlasVersion()` moves.
//
// The file is found through a path a backend may override before first use
// (the web build preloads the font into its virtual file system). A missing
// or corrupt file logs one error and falls back to built-in box metrics, so
// layout still works and text draws as nothing rather than stopping play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cf {

// UTF-8 to code points; malformed sequences become U+FFFD, one per bad byte.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

struct FontGlyph {
  // Atlas rectangle in pixels (empty for blanks and for glyphs that did not fit).
  int x = 0, y = 0, w = 0, h = 0;
  // Offset of the bitmap's top-left from the pen on the baseline, base-size pixels, y down.
  float xoff = 0, yoff = 0;
  bool inAtlas = false;
};

class Font {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr int kBasePixelSize = 48;
  static constexpr int kAtlasSize = 1024;

  // The shared UI font, loaded on first use from `defaultPath()`.
  static Font& Default();
  // Backends call this before the first text is measured; a later call
  // reloads the shared font from the new path.
  static void SetDefaultPath(std::string path);
  static const std::string& defaultPath();
  // Bumps whenever the shared font is replaced (layout caches compare it).
  static uint64_t defaultGeneration();

  // Loads a font file; on failure the font uses fallback box metrics.
  explicit Font(const std::string& path);
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  bool loaded() const { return loaded_; }

  // Metrics for a pixel size (the text's font size in canvas units).
  float Ascent(float pixelSize) const;   // above the baseline, positive
  float Descent(float pixelSize) const;  // below the baseline, negative
  float LineHeight(float pixelSize) const;
  float Advance(char32_t cp, float pixelSize) const;
  float Kerning(char32_t a, char32_t b, float pixelSize) const;
  // Width of a single line (no wrapping, no markup).
  float MeasureLine(std::u32string_view line, float pixelSize) const;
  bool HasGlyph(char32_t cp) const;

  // Rasterises on demand; the atlas is kAtlasSize squared, one byte (coverage) per pixel,
  // allocated on first use (measuring alone, as a headless run does, never needs it).
  const FontGlyph& Glyph(char32_t cp);
  const std::vector<uint8_t>& atlasPixels() const;
  uint64_t atlasVersion() const { return atlasVersion_; }

 private:
  struct Impl;
  float Scale(float pixelSize) const;
  std::unique_ptr<Impl> impl_;
  bool loaded_ = false;
  float emScale_ = 1.0f;  // pixels per font unit at a size of one pixel
  mutable std::vector<uint8_t> atlas_;
  uint64_t atlasVersion_ = 0;
  int penX_ = 1, penY_ = 1, rowH_ = 0;
  bool atlasFullLogged_ = false;
  std::unordered_map<char32_t, FontGlyph> glyphs_;
  // Font-unit metrics looked up once: layout asks for them per character.
  mutable std::unordered_map<char32_t, int> advanceUnits_;
  mutable std::unordered_map<uint64_t, int> kernUnits_;
};

}  // namespace cf
