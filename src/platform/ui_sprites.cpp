#include "platform/ui_sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "platform/log.h"

namespace cf {
namespace {

// A shape's inside test with a box that holds all of the shape, and a box
// (maybe empty) that the shape surely fills: pixels outside the first need
// no look at all, pixels inside the second are covered without one. The
// inner boxes keep half a pixel from the edge, far beyond float rounding, so
// every point in them is one the test calls inside.
// Shapes are a small tagged tree, not closures: the test runs a few hundred
// thousand times per atlas, and a call through std::function per look was a
// third of the drawing. Each kind's arithmetic is the one it always had, so
// the pixels stay the same bit for bit.
struct Inside {
  enum class Kind : uint8_t { Circle, Ring, RoundBox, Box, Polygon, Union, Minus, Gear };
  Kind kind = Kind::Box;
  Vec2 c{}, half{};                          // centre; a rounded box's half size
  float r0 = 0, r1 = 0;                      // radius (circle, rounded box's corners), ring radii
  float bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;  // a plain box's edges
  std::vector<Vec2> pts;                     // polygon
  std::vector<Inside> parts;                 // union: any; minus: [0] and not [1]
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float ix0 = 1, iy0 = 1, ix1 = 0, iy1 = 0;
  // When a pixel's four corners agree, may its centre look be skipped?
  // `cornersInHoldCentre`: convex, so a pixel whose corners are inside is
  // inside. `cornersOutHoldCentre`: nothing thinner than a pixel pokes
  // between corners (corners rounded by a pixel or more, or a box on whole
  // pixels), so a pixel whose corners are outside is outside.
  bool cornersInHoldCentre = false, cornersOutHoldCentre = false;

  static bool InCircle(const Inside& s, Vec2 p) { return (p - s.c).Length() <= s.r0; }
  static bool InRoundBox(const Inside& s, Vec2 p) {
    const float r = s.r0;
    float qx = std::fabs(p.x - s.c.x) - s.half.x + r, qy = std::fabs(p.y - s.c.y) - s.half.y + r;
    float out = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
    return out + std::min(std::max(qx, qy), 0.0f) - r <= 0.0f;
  }
  static bool InBox(const Inside& s, Vec2 p) { return p.x >= s.bx0 && p.x <= s.bx1 && p.y >= s.by0 && p.y <= s.by1; }
  static bool InPolygon(const Inside& s, Vec2 p) {
    const std::vector<Vec2>& pts = s.pts;
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Vec2 &a = pts[i], &b = pts[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  }
  bool operator()(Vec2 p) const {
    switch (kind) {
      case Kind::Circle:
        return InCircle(*this, p);
      case Kind::Ring: {
        float d = (p - c).Length();
        return d <= r1 && d >= r0;
      }
      case Kind::RoundBox:
        return InRoundBox(*this, p);
      case Kind::Box:
        return InBox(*this, p);
      case Kind::Polygon:
        return InPolygon(*this, p);
      case Kind::Union:
        for (const Inside& f : parts)
          if (f(p)) return true;
        return false;
      case Kind::Minus:
        return parts[0](p) && !parts[1](p);
      case Kind::Gear: {
        Vec2 d = p - c;
        float r = d.Length();
        if (r < 17.0f) return false;
        if (r <= 40.0f) return true;
        if (r > 56.0f) return false;
        float a = std::atan2(d.y, d.x) * kRad2Deg + 360.0f;
        float m = std::fmod(a, 45.0f);
        return m < 11.0f || m > 34.0f;
      }
    }
    return false;
  }
  bool Fills(float ax, float ay, float bx, float by) const { return ax >= ix0 && bx <= ix1 && ay >= iy0 && by <= iy1; }
};
constexpr float kRootHalf = 0.70710678f;
struct Shape {
  Inside inside;
  Color color;
};

Inside Bounded(Inside s, float x0, float y0, float x1, float y1) {
  s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
  return s;
}
Inside Filling(Inside s, float x0, float y0, float x1, float y1) {
  s.ix0 = x0, s.iy0 = y0, s.ix1 = x1, s.iy1 = y1;
  return s;
}

Inside CircleAt(Vec2 c, float r) {
  const float h = r * kRootHalf - 0.5f;
  Inside s;
  s.kind = Inside::Kind::Circle, s.c = c, s.r0 = r;
  s.cornersInHoldCentre = true, s.cornersOutHoldCentre = r >= 1.0f;
  return Filling(Bounded(std::move(s), c.x - r, c.y - r, c.x + r, c.y + r), c.x - h, c.y - h, c.x + h, c.y + h);
}
Inside RingAt(Vec2 c, float r0, float r1) {
  Inside s;
  s.kind = Inside::Kind::Ring, s.c = c, s.r0 = r0, s.r1 = r1;
  return Bounded(std::move(s), c.x - r1, c.y - r1, c.x + r1, c.y + r1);
}
Inside RoundBox(Vec2 c, Vec2 half, float r) {
  Inside s;
  s.kind = Inside::Kind::RoundBox, s.c = c, s.half = half, s.r0 = r;
  s.cornersInHoldCentre = true, s.cornersOutHoldCentre = r >= 1.0f;
  // The rounded corners' circles meet this box's corners well inside.
  const float ex = half.x - r + r * kRootHalf - 0.5f, ey = half.y - r + r * kRootHalf - 0.5f;
  return Filling(Bounded(std::move(s), c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y), c.x - ex, c.y - ey,
                 c.x + ex, c.y + ey);
}
Inside Box(float x0, float y0, float x1, float y1) {
  Inside s;
  s.kind = Inside::Kind::Box, s.bx0 = x0, s.by0 = y0, s.bx1 = x1, s.by1 = y1;
  // On whole pixels a box's edges run through pixel corners: a centre inside
  // means the corners around it are inside too.
  s.cornersInHoldCentre = true;
  s.cornersOutHoldCentre = x0 == std::floor(x0) && y0 == std::floor(y0) && x1 == std::floor(x1) && y1 == std::floor(y1);
  // Its own comparisons are exact: the box fills itself.
  return Filling(Bounded(std::move(s), x0, y0, x1, y1), x0, y0, x1, y1);
}
Inside Polygon(std::vector<Vec2> pts) {
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (Vec2 v : pts) x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
  Inside s;
  s.kind = Inside::Kind::Polygon, s.pts = std::move(pts);
  return Bounded(std::move(s), x0, y0, x1, y1);
}
Inside Union(std::vector<Inside> parts) {
  Inside u;
  u.kind = Inside::Kind::Union;
  u.x0 = parts[0].x0, u.y0 = parts[0].y0, u.x1 = parts[0].x1, u.y1 = parts[0].y1;
  float filled = 0;
  for (const Inside& f : parts) {
    u.x0 = std::min(u.x0, f.x0), u.y0 = std::min(u.y0, f.y0), u.x1 = std::max(u.x1, f.x1), u.y1 = std::max(u.y1, f.y1);
    // What one part fills, the union fills: keep the largest.
    const float area = std::max(0.0f, f.ix1 - f.ix0) * std::max(0.0f, f.iy1 - f.iy0);
    if (area > filled) filled = area, u.ix0 = f.ix0, u.iy0 = f.iy0, u.ix1 = f.ix1, u.iy1 = f.iy1;
  }
  // Corners outside the union are outside every part: when each part's
  // corners speak for its centre, the union's do too.
  u.cornersOutHoldCentre =
      std::all_of(parts.begin(), parts.end(), [](const Inside& f) { return f.cornersOutHoldCentre; });
  u.parts = std::move(parts);
  return u;
}
Inside Minus(Inside a, Inside b) {
  Inside s;
  s.kind = Inside::Kind::Minus;
  const float x0 = a.x0, y0 = a.y0, x1 = a.x1, y1 = a.y1;
  s.parts.push_back(std::move(a));
  s.parts.push_back(std::move(b));
  return Bounded(std::move(s), x0, y0, x1, y1);
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 10; ++i) {
    float a = (90.0f + 36.0f * float(i)) * kDeg2Rad;
    float r = i % 2 == 0 ? outer : inner;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

Inside Gear(Vec2 c) {
  Inside g;
  g.kind = Inside::Kind::Gear, g.c = c;
  return Bounded(std::move(g), c.x - 56.0f, c.y - 56.0f, c.x + 56.0f, c.y + 56.0f);
}

constexpr Color kGoldDark{0.80f, 0.52f, 0.08f, 1}, kGold{1.0f, 0.78f, 0.18f, 1}, kGoldLight{1.0f, 0.92f, 0.55f, 1};
constexpr Color kInk{0.16f, 0.13f, 0.18f, 1};

struct Def {
  const char* name;
  float border;
  std::vector<Shape> shapes;
};

std::vector<Def> Definitions() {
  const Vec2 c{64, 64};
  std::vector<Def> d;
  d.push_back({"White", 0, {{Box(0, 0, 128, 128), Color::White()}}});
  d.push_back({"RoundedRect", 32, {{RoundBox(c, {62, 62}, 30), Color::White()}}});
  d.push_back({"Circle", 0, {{CircleAt(c, 62), Color::White()}}});
  d.push_back({"Coin",
               0,
               {{CircleAt(c, 58), kGoldDark},
                {CircleAt(c, 48), kGold},
                {RingAt(c, 38, 42), kGoldDark},
                {Box(58, 40, 70, 88), kGoldLight}}});
  const Color brick{0.78f, 0.30f, 0.20f, 1}, mortar{0.93f, 0.80f, 0.66f, 1};
  d.push_back({"Brick",
               0,
               {{RoundBox(c, {60, 34}, 6), brick},
                {Box(4, 62, 124, 66), mortar},
                {Box(62, 66, 66, 96), mortar},
                {Box(34, 32, 38, 62), mortar},
                {Box(90, 32, 94, 62), mortar}}});
  d.push_back({"Key",
               0,
               {{Minus(CircleAt({38, 64}, 24), CircleAt({38, 64}, 11)), kGold},
                {Box(58, 57, 120, 71), kGold},
                {Box(92, 40, 102, 57), kGold},
                {Box(108, 44, 118, 57), kGold}}});
  d.push_back({"Lock",
               0,
               {{Union({Minus(Minus(CircleAt({64, 80}, 30), CircleAt({64, 80}, 19)), Box(0, 0, 128, 80)),
                        Box(34, 62, 45, 80), Box(83, 62, 94, 80)}),
                 Color{0.62f, 0.66f, 0.72f, 1}},
                {RoundBox({64, 42}, {42, 32}, 8), kGold},
                {CircleAt({64, 50}, 9), kInk},
                {Box(60, 24, 68, 50), kInk}}});
  d.push_back({"Star", 0, {{Polygon(StarPoints({64, 60}, 62, 26)), Color{1.0f, 0.84f, 0.10f, 1}}}});
  d.push_back({"Gear", 0, {{Gear(c), Color{0.58f, 0.63f, 0.70f, 1}}}});
  d.push_back({"Play",
               0,
               {{RoundBox(c, {60, 44}, 16), Color{0.20f, 0.75f, 0.30f, 1}},
                {Polygon({{50, 40}, {86, 64}, {50, 88}}), Color::White()}}});
  d.push_back(
      {"Arrow", 0, {{Union({Box(10, 50, 72, 78), Polygon({{70, 22}, {118, 64}, {70, 106}})}), Color::White()}}});
  // A treasure chest: wooden body and domed lid, gold bands and a lock plate.
  const Color wood{0.62f, 0.36f, 0.18f, 1}, woodDark{0.42f, 0.23f, 0.12f, 1};
  d.push_back({"Chest",
               0,
               {{Union({RoundBox({64, 46}, {56, 36}, 8), RoundBox({64, 88}, {56, 22}, 20)}), woodDark},
                {Union({RoundBox({64, 46}, {50, 30}, 6), RoundBox({64, 88}, {50, 17}, 16)}), wood},
                {Box(8, 66, 120, 74), kGoldDark},
                {Box(24, 12, 36, 108), kGold},
                {Box(92, 12, 104, 108), kGold},
                {RoundBox({64, 66}, {14, 16}, 4), kGold},
                {CircleAt({64, 68}, 5), kInk}}});
  const Color skin{1.0f, 0.84f, 0.68f, 1}, line{0.55f, 0.36f, 0.25f, 1};
  d.push_back(
      {"Hand",
       0,
       {{Union({RoundBox({64, 40}, {34, 32}, 16), RoundBox({56, 82}, {13, 38}, 13), RoundBox({28, 58}, {12, 22}, 12)}),
         line},
        {Union({RoundBox({64, 40}, {30, 28}, 13), RoundBox({56, 82}, {9, 34}, 9), RoundBox({28, 58}, {8, 18}, 8)}),
         skin}}});
  return d;
}

Color Over(Color dst, Color src) {
  float a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return Color::Clear();
  auto ch = [&](float s, float dd) { return (s * src.a + dd * dst.a * (1 - src.a)) / a; };
  return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
}

// lround(v * 255) for the non-negative channels of a colour, without the
// library call: the fraction v - trunc(v) is exact, so halves round up as
// lround rounds them.
uint8_t ToByte(float channel) {
  const float v = channel * 255;
  const int whole = int(v);
  return uint8_t(whole + (v - float(whole) >= 0.5f ? 1 : 0));
}

constexpr int kCell = SpriteAtlas::kCell;

// Lays one shape over a cell's colours, only over the pixels its box
// reaches. Each pixel looks at its four corners, which it shares with its
// neighbours: the corners are looked at once, on a lattice. Pixels well
// inside or outside need at most one more look; only pixels whose corners
// disagree (an edge) are supersampled, 4 x 4.
template <class Test>
void Lay(const Inside& in, Color color, std::vector<uint8_t>& corner, std::vector<Color>& cell, Test test) {
  constexpr int kSub = 4;
  // Padded by a pixel so that rounding in a box's edge never drops a point
  // of the shape; every point a pixel looks at lies in its square.
  auto lo = [](float v) { return std::clamp(int(std::floor(v)) - 1, 0, kCell); };
  auto hi = [](float v) { return std::clamp(int(std::ceil(v)) + 1, 0, kCell); };
  const int x0 = lo(in.x0), y0 = lo(in.y0), x1 = hi(in.x1), y1 = hi(in.y1);  // pixels [x0, x1) x [y0, y1)
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float fx = float(x), fy = float(y);
      corner[std::size_t(y) * (kCell + 1) + std::size_t(x)] = in.Fills(fx, fy, fx, fy) || test({fx, fy});
    }
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) {
      const float fx = float(px), fy = float(py);
      const uint8_t* row0 = &corner[std::size_t(py) * (kCell + 1) + std::size_t(px)];
      const uint8_t* row1 = row0 + (kCell + 1);
      const bool c0 = row0[0], c1 = row0[1], c2 = row1[0], c3 = row1[1];
      int hits;
      if (in.Fills(fx, fy, fx + 1, fy + 1)) {
        hits = kSub * kSub;
      } else if (c0 == c1 && c1 == c2 && c2 == c3 &&
                 ((c0 ? in.cornersInHoldCentre : in.cornersOutHoldCentre) || c3 == test({fx + 0.5f, fy + 0.5f}))) {
        hits = c0 ? kSub * kSub : 0;
      } else {
        hits = 0;
        for (int sy = 0; sy < kSub; ++sy)
          for (int sx = 0; sx < kSub; ++sx)
            if (test({fx + (float(sx) + 0.5f) / kSub, fy + (float(sy) + 0.5f) / kSub})) ++hits;
      }
      if (hits == 0) continue;
      Color& acc = cell[std::size_t(py) * kCell + std::size_t(px)];
      // An opaque colour over the whole pixel is the colour itself: Over's
      // sums reduce to it exactly (x * 1 + 0, over 1).
      if (hits == kSub * kSub && color.a == 1.0f) {
        acc = color;
        continue;
      }
      Color src = color;
      src.a *= float(hits) / float(kSub * kSub);
      acc = Over(acc, src);
    }
}

}  // namespace

const SpriteAtlas& SpriteAtlas::Get() {
  static const SpriteAtlas atlas;
  return atlas;
}

SpriteAtlas::SpriteAtlas() {
  const int perRow = kSize / kCell;
  std::vector<Def> defs = Definitions();
  for (std::size_t i = 0; i < defs.size(); ++i)
    sprites_.push_back({defs[i].name, int(i) % perRow * kCell, int(i) / perRow * kCell, kCell, kCell, defs[i].border});
}

const std::vector<uint8_t>& SpriteAtlas::pixels() const {
  if (pixels_.empty()) Draw();
  return pixels_;
}

void SpriteAtlas::Draw() const {
  pixels_.assign(std::size_t(kSize) * kSize * 4, 0);
  std::vector<Def> defs = Definitions();
  // Shapes are laid over a cell's colours one after the other.
  std::vector<uint8_t> corner(std::size_t(kCell + 1) * (kCell + 1));
  std::vector<Color> cell(std::size_t(kCell) * kCell);
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const Def& def = defs[i];
    std::fill(cell.begin(), cell.end(), Color::Clear());
    for (const Shape& s : def.shapes) {
      const Inside& in = s.inside;
      switch (in.kind) {
        // The plain kinds get their test inlined into the loops; the rest go
        // through the tree.
        case Inside::Kind::Circle:
          Lay(in, s.color, corner, cell, [&](Vec2 p) { return Inside::InCircle(in, p); });
          break;
        case Inside::Kind::RoundBox:
          Lay(in, s.color, corner, cell, [&](Vec2 p) { return Inside::InRoundBox(in, p); });
          break;
        case Inside::Kind::Box:
          Lay(in, s.color, corner, cell, [&](Vec2 p) { return Inside::InBox(in, p); });
          break;
        case Inside::Kind::Polygon:
          Lay(in, s.color, corner, cell, [&](Vec2 p) { return Inside::InPolygon(in, p); });
          break;
        default:
          Lay(in, s.color, corner, cell, [&](Vec2 p) { return in(p); });
          break;
      }
    }
    const Sprite& sp = sprites_[i];
    for (int py = 0; py < kCell; ++py)
      for (int px = 0; px < kCell; ++px) {
        // Sprite space has y up; the image row of local row py is counted from the top.
        const Color& acc = cell[std::size_t(py) * kCell + std::size_t(px)];
        std::size_t o = (std::size_t(sp.y + kCell - 1 - py) * kSize + std::size_t(sp.x + px)) * 4;
        pixels_[o + 0] = ToByte(acc.r);
        pixels_[o + 1] = ToByte(acc.g);
        pixels_[o + 2] = ToByte(acc.b);
        pixels_[o + 3] = ToByte(acc.a);
      }
  }
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
  for (const Sprite& s : sprites_)
    if (s.name == name) return &s;
  return nullptr;
}

const Sprite& SpriteAtlas::FindOrFallback(std::string_view name) const {
  if (const Sprite* s = Find(name)) return *s;
  static std::set<std::string, std::less<>> reported;
  if (reported.insert(std::string(name)).second)
    Log::Error("SpriteAtlas: no sprite named '" + std::string(name) + "'; drawn as White");
  return *Find("White");
}

Color SpriteAtlas::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= kSize || y >= kSize) return Color::Clear();
  pixels();
  std::size_t o = (std::size_t(y) * kSize + std::size_t(x)) * 4;
  return {pixels_[o] / 255.0f, pixels_[o + 1] / 255.0f, pixels_[o + 2] / 255.0f, pixels_[o + 3] / 255.0f};
}

Color SpriteAtlas::Sample(const Sprite& s, Vec2 uv) const {
  int px = std::clamp(int(uv.x * float(s.w)), 0, s.w - 1);
  int py = std::clamp(int(uv.y * float(s.h)), 0, s.h - 1);
  return PixelAt(s.x + px, s.y + s.h - 1 - py);
}

}  // namespace cf
