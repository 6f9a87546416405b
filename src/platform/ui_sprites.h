// The sprite atlas of the UI: every shape the screens use, drawn
// procedurally at start-up into one CPU-side RGBA image (the game ships no
// image files). Shapes are the plain ones a mobile UI is made of (white
// rounded rectangle and circle, tinted by the image colour) and the game's
// icons in their own colours (coin, brick, key, lock, star, gear, the
// play / advertisement mark, arrow, pointing hand, treasure chest).
//
// Drawn with 4 x 4 supersampling per pixel, so edges are smooth at the
// size they are drawn and the atlas is the same bit for bit on every run.
// The sprite table is ready at once; the pixels are drawn the first time
// something reads them (the renderer's upload), so a headless run never
// draws them.
// Rows run top to bottom (row 0 is the top of the image), as textures are
// uploaded. An unknown sprite name logs one error and draws as "White".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace cf {

struct Sprite {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;  // pixels in the atlas, y from the top
  float border = 0;                // nine-slice border in pixels (0: not sliced)
};

class SpriteAtlas {
 public:
  static constexpr int kSize = 512;
  static constexpr int kCell = 128;

  // The shared atlas; its pixels are drawn on first read.
  static const SpriteAtlas& Get();
  // A fresh atlas (the benchmark draws one through pixels()).
  SpriteAtlas();

  const Sprite* Find(std::string_view name) const;
  // The sprite, or "White" with one logged error per unknown name.
  const Sprite& FindOrFallback(std::string_view name) const;
  const std::vector<Sprite>& sprites() const { return sprites_; }

  int width() const { return kSize; }
  int height() const { return kSize; }
  const std::vector<uint8_t>& pixels() const;  // RGBA8, row 0 on top; drawn on first read
  Color PixelAt(int x, int y) const;
  // Sprite-relative lookup in 0..1 (v = 0 at the sprite's bottom).
  Color Sample(const Sprite& s, Vec2 uv) const;

 private:
  void Draw() const;
  mutable std::vector<uint8_t> pixels_;
  std::vector<Sprite> sprites_;
};

}  // namespace cf
