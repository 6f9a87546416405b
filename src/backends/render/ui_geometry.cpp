/*
 * Turns the UI system's draw list, and separate overlay quads and labels, into one flat stream of
 * textured triangles. For each item a Frame maps the rectangle's local units to the canvas, and an
 * Emitter clips in canvas units, splits quads into triangles and only then scales the positions.
 * The vertex mode is 0 for sprite-atlas images and 1 for font-atlas glyphs, so both can share a
 * stream. Output is appended in draw order and never cleared here, so the caller decides when to
 * empty the vector.
 */
#include "backends/render/ui_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/font.h"
#include "platform/ui.h"

namespace cf {
namespace {

// Local coordinates run from (0, 0) to the rect's size, with y up. Rotation, scale and mirroring
// all live in ex and ey, so the emitting code can lay out as if the rect were upright.
struct Frame {
  Vec2 bl, ex, ey;  // canvas point of the rect's bottom-left; canvas per local unit along x and y
  Vec2 At(Vec2 local) const { return bl + ex * local.x + ey * local.y; }
};

struct Emitter {
  std::vector<UiVertex>& out;
  float scale;
  bool clipped;
  Rect clip;  // canvas units

  // The only place where scale is applied. No clipping happens here, so callers must test against
  // the clip rectangle first, in canvas units.
  void Tri(const Vec2 p[3], const Vec2 uv[3], Color c, float mode) {
    for (int i = 0; i < 3; ++i)
      out.push_back({p[i].x * scale, p[i].y * scale, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, mode});
  }
  // An axis-aligned quad is clipped exactly; others are dropped when wholly outside.
  void Quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c, float mode) {
    // p0 must be the lower-left corner and p1 the upper-right, or the emptiness test below would
    // discard the quad.
    if (clipped) {
      float x0 = std::max(p0.x, clip.x), y0 = std::max(p0.y, clip.y);
      float x1 = std::min(p1.x, clip.x + clip.width), y1 = std::min(p1.y, clip.y + clip.height);
      if (x1 <= x0 || y1 <= y0) return;
      auto lerpUv = [&](float a, float a0, float a1, float u0, float u1) {
        return a1 == a0 ? u0 : u0 + (u1 - u0) * (a - a0) / (a1 - a0);
      };
      // Both UV corners are computed before p0 and p1 are overwritten, since they interpolate over
      // the unclipped quad. A quad from x 0 to 10 with u 0 to 1, clipped at x = 4, starts at u =
      // 0.4.
      Vec2 nuv0{lerpUv(x0, p0.x, p1.x, uv0.x, uv1.x), lerpUv(y0, p0.y, p1.y, uv0.y, uv1.y)};
      Vec2 nuv1{lerpUv(x1, p0.x, p1.x, uv0.x, uv1.x), lerpUv(y1, p0.y, p1.y, uv0.y, uv1.y)};
      p0 = {x0, y0};
      p1 = {x1, y1};
      uv0 = nuv0;
      uv1 = nuv1;
    }
    Vec2 a[3] = {p0, {p1.x, p0.y}, p1}, ua[3] = {uv0, {uv1.x, uv0.y}, uv1};
    Vec2 b[3] = {p0, p1, {p0.x, p1.y}}, ub[3] = {uv0, uv1, {uv0.x, uv1.y}};
    Tri(a, ua, c, mode);
    Tri(b, ub, c, mode);
  }
  void FrameQuad(const Frame& f, Vec2 l0, Vec2 l1, Vec2 uv0, Vec2 uv1, Color c, float mode) {
    // Mirrored frames count as not aligned, because Quad relies on p0 lying below and left of p1.
    bool axisAligned = std::fabs(f.ex.y) < 1e-5f && std::fabs(f.ey.x) < 1e-5f && f.ex.x > 0 && f.ey.y > 0;
    if (axisAligned) return Quad(f.At(l0), f.At(l1), uv0, uv1, c, mode);
    if (clipped) {
      Vec2 ctr = f.At((l0 + l1) * 0.5f);
      if (!clip.Contains(ctr)) return;
    }
    Vec2 p[4] = {f.At(l0), f.At({l1.x, l0.y}), f.At(l1), f.At({l0.x, l1.y})};
    Vec2 a[3] = {p[0], p[1], p[2]}, ua[3] = {uv0, {uv1.x, uv0.y}, uv1};
    Vec2 b[3] = {p[0], p[2], p[3]}, ub[3] = {uv0, uv1, {uv0.x, uv1.y}};
    Tri(a, ua, c, mode);
    Tri(b, ub, c, mode);
  }
};

// Sprite rectangle in atlas UV (v from the top, as the atlas rows run).
struct SpriteUv {
  float u0, v0, u1, v1;  // v0 at the sprite's bottom
  // s and t are fractions from the sprite's bottom-left. v0 is larger than v1, so interpolating
  // towards v1 moves up the image.
  Vec2 At(float s, float t) const { return {u0 + (u1 - u0) * s, v0 + (v1 - v0) * t}; }
};

SpriteUv UvOf(const Sprite& s) {
  const float n = float(SpriteAtlas::kSize);
  // Half-texel inset keeps neighbouring cells from bleeding in under filtering.
  return {(float(s.x) + 0.5f) / n, (float(s.y + s.h) - 0.5f) / n, (float(s.x + s.w) - 0.5f) / n,
          (float(s.y) + 0.5f) / n};
}

// Where a ray from the centre at `angle` (radians, 0 = right, counter-clockwise)
// leaves the unit square [0,1]^2.
Vec2 SquareEdge(float angle) {
  // The unit direction is stretched until its larger component reaches half the square's side: 45
  // degrees gives (1, 1), 0 degrees gives (1, 0.5). That component is never below about 0.707, so
  // the division is safe from zero.
  float dx = std::cos(angle), dy = std::sin(angle);
  float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
  return {0.5f + dx * t, 0.5f + dy * t};
}

void EmitImage(Emitter& em, Image& img, const Frame& f, Vec2 size, Color c) {
  const SpriteAtlas& atlas = SpriteAtlas::Get();
  const Sprite& sp = img.sprite.empty() ? atlas.FindOrFallback("White") : atlas.FindOrFallback(img.sprite);
  SpriteUv uv = UvOf(sp);
  if (img.type == Image::Type::Filled) {
    float fill = img.clampedFillAmount();
    if (fill <= 0) return;
    if (img.fillMethod != Image::FillMethod::Radial360) {
      bool horiz = img.fillMethod == Image::FillMethod::Horizontal;
      bool fromEnd = img.fillOrigin == 1;
      Vec2 l0{0, 0}, l1{1, 1};
      // References into l0 and l1, so the assignment below trims just the chosen axis.
      float& lo = horiz ? l0.x : l0.y;
      float& hi = horiz ? l1.x : l1.y;
      if (fromEnd)
        lo = 1 - fill;
      else
        hi = fill;
      // Position and UV are cut by the same fractions, so the image is revealed rather than
      // squeezed. At fill 0.25 a 200-unit-wide image covers 0 to 50 with its left quarter, or 150
      // to 200 with its right quarter when filled from the end.
      em.FrameQuad(f, {l0.x * size.x, l0.y * size.y}, {l1.x * size.x, l1.y * size.y}, uv.At(l0.x, l0.y),
                   uv.At(l1.x, l1.y), c, 0);
      return;
    }
    // Radial: a fan from the centre, starting at the origin side, sweeping fill x 360 degrees.
    const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
    float a0 = starts[std::clamp(img.fillOrigin, 0, 3)];
    float dir = img.fillClockwise ? -1.0f : 1.0f;
    // 64 slices make a full turn: fill 0.5 gives 32, and small fills still get 4.
    int steps = std::max(4, int(std::ceil(64 * fill)));
    Vec2 centre{0.5f, 0.5f};
    for (int i = 0; i < steps; ++i) {
      // Each slice ends at the angle where the next begins, so the fan has no gaps. A clockwise
      // sweep reverses the triangles' winding, so drawing must not depend on back-face culling.
      Vec2 e0 = SquareEdge(a0 + dir * 2 * kPi * fill * float(i) / float(steps));
      Vec2 e1 = SquareEdge(a0 + dir * 2 * kPi * fill * float(i + 1) / float(steps));
      Vec2 n[3] = {centre, e0, e1};
      Vec2 p[3], t[3];
      for (int k = 0; k < 3; ++k) {
        p[k] = f.At({n[k].x * size.x, n[k].y * size.y});
        t[k] = uv.At(n[k].x, n[k].y);
      }
      if (em.clipped && !em.clip.Contains(p[0])) continue;
      em.Tri(p, t, c, 0);
    }
    return;
  }
  if (img.type == Image::Type::Sliced && sp.border > 0) {
    // Nine-slice: corners keep their size (border in canvas units), edges and middle stretch.
    float b = std::min({sp.border, size.x * 0.5f, size.y * 0.5f});
    // UV borders use the full sprite border even when b was reduced, so corners shrink instead of
    // being cropped. With a border of 12 in a rect 16 high, b is 8 and the whole corner image fits
    // in 8 units.
    float bu = sp.border / float(sp.w), bv = sp.border / float(sp.h);
    float xs[4] = {0, b, size.x - b, size.x}, ys[4] = {0, b, size.y - b, size.y};
    float us[4] = {0, bu, 1 - bu, 1}, vs[4] = {0, bv, 1 - bv, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        em.FrameQuad(f, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, uv.At(us[i], vs[j]), uv.At(us[i + 1], vs[j + 1]), c, 0);
    return;
  }
  em.FrameQuad(f, {0, 0}, size, uv.At(0, 0), uv.At(1, 1), c, 0);
}

void EmitText(Emitter& em, Text& text, const Frame& f, float alpha) {
  Font& font = Font::Default();
  const TextLayout& layout = text.layout();
  // Glyphs are stored in the atlas at one pixel size, and s converts their metrics to the
  // requested font size.
  float s = text.fontSize / float(Font::kBasePixelSize);
  const float n = float(Font::kAtlasSize);
  for (const PlacedGlyph& g : layout.glyphs) {
    const FontGlyph& fg = font.Glyph(g.codepoint);
    if (!fg.inAtlas || fg.w == 0) continue;
    // yoff counts downwards from the baseline while canvas y goes up, hence the subtraction: yoff
    // -30 at s = 0.5 puts the top 15 units above g.y.
    float left = g.x + fg.xoff * s, top = g.y - fg.yoff * s;
    Vec2 l0{left, top - float(fg.h) * s}, l1{left + float(fg.w) * s, top};
    Vec2 uv0{float(fg.x) / n, float(fg.y + fg.h) / n}, uv1{float(fg.x + fg.w) / n, float(fg.y) / n};
    // Colour is per glyph, so one text can mix colours; the item's alpha fades them together.
    Color c = g.color;
    c.a *= alpha;
    em.FrameQuad(f, l0, l1, uv0, uv1, c, 1);
  }
}

}  // namespace

void BuildUiGeometry(World& w, float scale, std::vector<UiVertex>& out) {
  UiSystem* ui = w.FindSystem<UiSystem>();
  if (!ui) return;
  for (const UiDrawItem& item : ui->drawList()) {
    Graphic* g = item.graphic;
    RectTransform* rt = item.rect;
    if (!g || !rt || item.alpha <= 0.001f) continue;
    Vec2 c[4];
    rt->GetWorldCorners(c);  // bottom-left, top-left, top-right, bottom-right
    Vec2 size = rt->size();
    // Also protects the divisions by size below.
    if (size.x <= 0 || size.y <= 0) continue;
    // The bottom and left edges divided by the local size give the axes. A rect 100 wide whose
    // corners lie 200 canvas units apart gets ex = (2, 0).
    Frame f{c[0], (c[3] - c[0]) / size.x, (c[1] - c[0]) / size.y};
    Emitter em{out, scale, item.clipped, item.clip};
    // Other kinds of Graphic produce no geometry.
    if (auto* img = dynamic_cast<Image*>(g)) {
      Color col = img->color;
      col.a *= item.alpha;
      if (col.a > 0.001f) EmitImage(em, *img, f, size, col);
    } else if (auto* text = dynamic_cast<Text*>(g)) {
      EmitText(em, *text, f, item.alpha);
    }
  }
}

void AppendSolidQuad(std::vector<UiVertex>& out, float x0, float y0, float x1, float y1, Color c) {
  const Sprite& white = SpriteAtlas::Get().FindOrFallback("White");
  const float n = float(SpriteAtlas::kSize);
  // All corners sample the middle of the white sprite, so filtering cannot pick up neighbouring
  // cells however large the quad is.
  Vec2 uv{(float(white.x) + float(white.w) * 0.5f) / n, (float(white.y) + float(white.h) * 0.5f) / n};
  Emitter em{out, 1.0f, false, {}};
  em.Quad({x0, y0}, {x1, y1}, uv, uv, c, 0);
}

void AppendSpriteQuad(std::vector<UiVertex>& out, std::string_view sprite, float x0, float y0, float x1, float y1,
                      Color c) {
  const Sprite& sp = SpriteAtlas::Get().FindOrFallback(sprite);
  const float n = float(SpriteAtlas::kSize);
  Emitter em{out, 1.0f, false, {}};
  // y0 is the bottom edge, so it takes the larger v, the sprite's lower row.
  em.Quad({x0, y0}, {x1, y1}, {float(sp.x) / n, float(sp.y + sp.h) / n}, {float(sp.x + sp.w) / n, float(sp.y) / n}, c,
          0);
}

void AppendWorldLabel(std::vector<UiVertex>& out, std::string_view text, float centreX, float baselineY, float capPx,
                      Color color, bool outline, Color outlineColor) {
  Font& font = Font::Default();
  if (!font.loaded() || capPx <= 0) return;
  // The cap height of the face, from its 'H' at the atlas size.
  const FontGlyph& h = font.Glyph(U'H');
  float capRatio = h.h > 0 ? -h.yoff / float(Font::kBasePixelSize) : 0.73f;
  // Size is given as capital height, so convert it to a font size: capPx 14 at a ratio of 0.7
  // gives 20. The 0.3 floor limits the enlargement.
  float px = capPx / std::max(0.3f, capRatio);
  float s = px / float(Font::kBasePixelSize);
  std::u32string line = DecodeUtf8(text);
  const float n = float(Font::kAtlasSize);

  struct Quad {
    Vec2 p0, p1, uv0, uv1;
  };
  // Glyph quads are laid out once and replayed for every copy below. The buffer keeps its capacity
  // between calls on a thread, so it must be cleared each time.
  static thread_local std::vector<Quad> quads;
  quads.clear();
  float pen = centreX - font.MeasureLine(line, px) * 0.5f;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const FontGlyph& g = font.Glyph(line[i]);
    if (g.inAtlas && g.w > 0) {
      float left = pen + g.xoff * s, top = baselineY - g.yoff * s;
      quads.push_back({{left, top - float(g.h) * s},
                       {left + float(g.w) * s, top},
                       {float(g.x) / n, float(g.y + g.h) / n},
                       {float(g.x + g.w) / n, float(g.y) / n}});
    }
    // The pen also advances past glyphs without a bitmap, such as spaces.
    pen += font.Advance(line[i], px);
    if (i + 1 < line.size()) pen += font.Kerning(line[i], line[i + 1], px);
  }
  if (quads.empty()) return;

  Emitter em{out, 1.0f, false, {}};
  auto emit = [&](float dx, float dy, Color c) {
    for (const Quad& q : quads) em.Quad({q.p0.x + dx, q.p0.y + dy}, {q.p1.x + dx, q.p1.y + dy}, q.uv0, q.uv1, c, 1);
  };
  // The fill is drawn twice, this far apart, to thicken the strokes.
  float bold = std::max(0.5f, capPx * 0.04f);
  if (outline && outlineColor.a > 0) {
    // Eight directions on a ring: round enough at label sizes, and the
    // anti-aliased edges of the copies blend into a soft rim.
    float r = std::max(1.0f, capPx * 0.1f);
    const float k = 0.7071f;
    const Vec2 dirs[8] = {{1, 0}, {k, k}, {0, 1}, {-k, k}, {-1, 0}, {-k, -k}, {0, -1}, {k, -k}};
    // Shifted by half of bold to centre the ring on the doubled fill. At capPx 20, r is 2 and bold
    // 0.8: copies reach from -1.6 to 2.4 around a fill spanning 0 to 0.8, leaving 1.6 on both
    // sides.
    for (Vec2 d : dirs) emit(d.x * r + bold * 0.5f, d.y * r, outlineColor);
  }
  // The fill comes after the outline so that it covers the copies beneath it.
  emit(0, 0, color);
  emit(bold, 0, color);
}

}  // namespace cf
