#include "platform/ui_sprites.h"

#include <cmath>
#include <functional>
#include <set>

#include "platform/log.h"

namespace cf {
namespace {

using Inside = std::function<bool(Vec2)>;
struct Shape {
  Inside inside;
  Color color;
};

Inside CircleAt(Vec2 c, float r) {
  return [=](Vec2 p) { return (p - c).Length() <= r; };
}
Inside RingAt(Vec2 c, float r0, float r1) {
  return [=](Vec2 p) {
    float d = (p - c).Length();
    return d <= r1 && d >= r0;
  };
}
Inside RoundBox(Vec2 c, Vec2 half, float r) {
  return [=](Vec2 p) {
    float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
    float out = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
    return out + std::min(std::max(qx, qy), 0.0f) - r <= 0.0f;
  };
}
Inside Box(float x0, float y0, float x1, float y1) {
  return [=](Vec2 p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
}
Inside Polygon(std::vector<Vec2> pts) {
  return [pts = std::move(pts)](Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Vec2 &a = pts[i], &b = pts[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
}
Inside Union(std::vector<Inside> parts) {
  return [parts = std::move(parts)](Vec2 p) {
    for (const auto& f : parts)
      if (f(p)) return true;
    return false;
  };
}
Inside Minus(Inside a, Inside b) {
  return [=](Vec2 p) { return a(p) && !b(p); };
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
  return [=](Vec2 p) {
    Vec2 d = p - c;
    float r = d.Length();
    if (r < 17.0f) return false;
    if (r <= 40.0f) return true;
    if (r > 56.0f) return false;
    float a = std::atan2(d.y, d.x) * kRad2Deg + 360.0f;
    float m = std::fmod(a, 45.0f);
    return m < 11.0f || m > 34.0f;
  };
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
  constexpr int kSub = 4;
  std::vector<Def> defs = Definitions();
  // Each pixel looks at its four corners, which it shares with its
  // neighbours: the corners of a shape are looked at once, on a lattice.
  std::vector<std::vector<uint8_t>> corner;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const Def& def = defs[i];
    const Sprite& sp = sprites_[i];
    const int cx = sp.x, cy = sp.y;
    corner.assign(def.shapes.size(), std::vector<uint8_t>(std::size_t(kCell + 1) * (kCell + 1)));
    for (std::size_t k = 0; k < def.shapes.size(); ++k)
      for (int y = 0; y <= kCell; ++y)
        for (int x = 0; x <= kCell; ++x)
          corner[k][std::size_t(y) * (kCell + 1) + std::size_t(x)] = def.shapes[k].inside({float(x), float(y)});
    for (int py = 0; py < kCell; ++py)
      for (int px = 0; px < kCell; ++px) {
        // Sprite space has y up; the image row of local row py is counted from the top.
        Color acc = Color::Clear();
        for (std::size_t k = 0; k < def.shapes.size(); ++k) {
          const Shape& s = def.shapes[k];
          // Pixels well inside or outside a shape need one look; only pixels
          // whose corners disagree (an edge) are supersampled.
          float fx = float(px), fy = float(py);
          const uint8_t* row0 = &corner[k][std::size_t(py) * (kCell + 1) + std::size_t(px)];
          const uint8_t* row1 = row0 + (kCell + 1);
          bool c0 = row0[0], c1 = row0[1], c2 = row1[0], c3 = row1[1];
          int hits;
          if (c0 == c1 && c1 == c2 && c2 == c3 && c3 == s.inside({fx + 0.5f, fy + 0.5f})) {
            hits = c0 ? kSub * kSub : 0;
          } else {
            hits = 0;
            for (int sy = 0; sy < kSub; ++sy)
              for (int sx = 0; sx < kSub; ++sx)
                if (s.inside({fx + (float(sx) + 0.5f) / kSub, fy + (float(sy) + 0.5f) / kSub})) ++hits;
          }
          if (hits == 0) continue;
          Color src = s.color;
          src.a *= float(hits) / float(kSub * kSub);
          acc = Over(acc, src);
        }
        std::size_t o = (std::size_t(cy + kCell - 1 - py) * kSize + std::size_t(cx + px)) * 4;
        pixels_[o + 0] = uint8_t(std::lround(acc.r * 255));
        pixels_[o + 1] = uint8_t(std::lround(acc.g * 255));
        pixels_[o + 2] = uint8_t(std::lround(acc.b * 255));
        pixels_[o + 3] = uint8_t(std::lround(acc.a * 255));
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
