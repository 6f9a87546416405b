// cf_font_subset: the web page's font, cut down to the glyphs the game can
// show. Reads a TrueType font and every text the game is made of (the
// content tables and the sources, where every caption lives), and writes a
// font that keeps the glyphs of those characters (with the parts of
// composite glyphs) and the printable ASCII range; every other glyph is
// left empty. Glyph numbers do not change, so metrics and kerning (GPOS)
// stay as they are; the character map is written afresh for the kept
// characters only. Tables no renderer of ours reads (names, hinting,
// PostScript names, substitutions) are dropped.
//
//   cf_font_subset FONT.ttf OUT.ttf TEXT_DIR...      write the subset
//   cf_font_subset FONT.ttf --check OUT.ttf TEXT_DIR...   exit 1 if OUT differs
//
// The committed content/fonts/game-glyphs.ttf is checked by a test, so a new
// character in a caption that the font lacks shows up as a failing check.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

uint16_t U16(const Bytes& b, std::size_t o) { return uint16_t(b.at(o) << 8 | b.at(o + 1)); }
uint32_t U32(const Bytes& b, std::size_t o) { return uint32_t(U16(b, o)) << 16 | U16(b, o + 2); }
void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, uint16_t(v >> 16));
  Put16(b, uint16_t(v));
}
void Set16(Bytes& b, std::size_t o, uint16_t v) {
  b.at(o) = uint8_t(v >> 8);
  b.at(o + 1) = uint8_t(v);
}

bool ReadFile(const fs::path& p, Bytes& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Every code point of the UTF-8 text files under the folders.
std::set<uint32_t> CodePoints(const std::vector<fs::path>& dirs) {
  std::set<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.insert(c);
  static const std::set<std::string> kText = {".json", ".cpp", ".h", ".txt", ".md"};
  for (const fs::path& d : dirs) {
    if (!fs::exists(d)) continue;
    for (const auto& e : fs::recursive_directory_iterator(d)) {
      if (!e.is_regular_file() || !kText.count(e.path().extension().string())) continue;
      Bytes t;
      if (!ReadFile(e.path(), t)) continue;
      for (std::size_t i = 0; i < t.size();) {
        uint8_t c = t[i];
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + std::size_t(n) > t.size()) {
          ++i;
          continue;
        }
        uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1f : n == 3 ? c & 0x0f : c & 0x07;
        for (int k = 1; k < n; ++k) cp = cp << 6 | (t[i + std::size_t(k)] & 0x3f);
        if (cp >= 32 && cp != 0xfeff && cp <= 0xffff) cps.insert(cp);
        i += std::size_t(n);
      }
    }
  }
  return cps;
}

struct Font {
  Bytes data;
  std::map<std::string, std::pair<uint32_t, uint32_t>> tables;  // tag -> offset, length
  Bytes Table(const std::string& tag) const {
    auto it = tables.find(tag);
    if (it == tables.end()) return {};
    return Bytes(data.begin() + it->second.first, data.begin() + it->second.first + it->second.second);
  }
};

bool Parse(Font& f, std::string& error) {
  if (f.data.size() < 12) return error = "too short for a font", false;
  uint16_t n = U16(f.data, 4);
  for (uint16_t i = 0; i < n; ++i) {
    std::size_t o = 12 + 16 * std::size_t(i);
    std::string tag(f.data.begin() + long(o), f.data.begin() + long(o) + 4);
    uint32_t off = U32(f.data, o + 8), len = U32(f.data, o + 12);
    if (uint64_t(off) + len > f.data.size()) return error = "table " + tag + " lies outside the file", false;
    f.tables[tag] = {off, len};
  }
  for (const char* need : {"cmap", "glyf", "loca", "head", "hhea", "hmtx", "maxp"})
    if (!f.tables.count(need)) return error = std::string("no ") + need + " table", false;
  return true;
}

// Code point -> glyph through the font's Unicode BMP map (format 4).
std::map<uint32_t, uint16_t> MapOf(const Bytes& cmap, const std::set<uint32_t>& cps) {
  std::map<uint32_t, uint16_t> out;
  uint16_t n = U16(cmap, 2);
  for (uint16_t i = 0; i < n; ++i) {
    uint16_t platform = U16(cmap, 4 + 8 * i), encoding = U16(cmap, 6 + 8 * i);
    uint32_t off = U32(cmap, 8 + 8 * i);
    if (!((platform == 3 && encoding == 1) || platform == 0) || U16(cmap, off) != 4) continue;
    uint16_t segs = U16(cmap, off + 6) / 2;
    std::size_t ends = off + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
    for (uint32_t cp : cps)
      for (uint16_t s = 0; s < segs; ++s) {
        uint16_t end = U16(cmap, ends + 2 * s), start = U16(cmap, starts + 2 * s);
        if (cp > end) continue;
        if (cp < start) break;
        uint16_t delta = U16(cmap, deltas + 2 * s), range = U16(cmap, ranges + 2 * s);
        uint16_t g;
        if (range == 0) {
          g = uint16_t(cp + delta);
        } else {
          std::size_t at = ranges + 2 * s + range + 2 * (cp - start);
          g = U16(cmap, at);
          if (g) g = uint16_t(g + delta);
        }
        if (g) out[cp] = g;
        break;
      }
    return out;
  }
  return out;
}

// A format-4 map of exactly these characters, one segment per run of
// consecutive characters with consecutive glyphs.
Bytes WriteCmap(const std::map<uint32_t, uint16_t>& map) {
  struct Seg {
    uint16_t start, end;
    int16_t delta;
  };
  std::vector<Seg> segs;
  for (auto [cp, g] : map) {
    int16_t delta = int16_t(uint16_t(g - cp));
    if (!segs.empty() && uint32_t(segs.back().end) + 1 == cp && segs.back().delta == delta)
      segs.back().end = uint16_t(cp);
    else
      segs.push_back({uint16_t(cp), uint16_t(cp), delta});
  }
  segs.push_back({0xffff, 0xffff, 1});
  uint16_t n = uint16_t(segs.size());
  uint16_t search = 1, selector = 0;
  while (search * 2 <= n) search *= 2, ++selector;
  Bytes sub;
  Put16(sub, 4);
  Put16(sub, uint16_t(16 + 8 * n));
  Put16(sub, 0);
  Put16(sub, uint16_t(2 * n));
  Put16(sub, uint16_t(2 * search));
  Put16(sub, selector);
  Put16(sub, uint16_t(2 * n - 2 * search));
  for (const Seg& s : segs) Put16(sub, s.end);
  Put16(sub, 0);
  for (const Seg& s : segs) Put16(sub, s.start);
  for (const Seg& s : segs) Put16(sub, uint16_t(s.delta));
  for (std::size_t i = 0; i < segs.size(); ++i) Put16(sub, 0);
  Bytes cmap;
  Put16(cmap, 0);
  Put16(cmap, 1);
  Put16(cmap, 3);
  Put16(cmap, 1);
  Put32(cmap, 12);
  cmap.insert(cmap.end(), sub.begin(), sub.end());
  return cmap;
}

uint32_t Checksum(const Bytes& t) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | (i + k < t.size() ? t[i + k] : 0);
    sum += v;
  }
  return sum;
}

bool Subset(const Font& f, const std::set<uint32_t>& cps, Bytes& out, std::string& error) {
  Bytes head = f.Table("head"), maxp = f.Table("maxp"), loca = f.Table("loca"), glyf = f.Table("glyf");
  const bool longLoca = U16(head, 50) == 1;
  const uint16_t glyphs = U16(maxp, 4);
  auto offset = [&](uint32_t g) -> uint32_t { return longLoca ? U32(loca, 4 * g) : 2u * U16(loca, 2 * g); };
  if (loca.size() < (longLoca ? 4u : 2u) * (glyphs + 1u)) return error = "loca is shorter than the glyph count", false;
  std::map<uint32_t, uint16_t> map = MapOf(f.Table("cmap"), cps);
  // The kept glyphs: .notdef, the mapped ones and the parts of composites.
  std::set<uint16_t> keep = {0};
  std::vector<uint16_t> todo;
  for (auto [cp, g] : map) todo.push_back(g);
  while (!todo.empty()) {
    uint16_t g = todo.back();
    todo.pop_back();
    if (g >= glyphs || !keep.insert(g).second) continue;
    uint32_t a = offset(g), b = offset(g + 1u);
    if (b <= a || b > glyf.size() || int16_t(U16(glyf, a)) >= 0) continue;  // empty or simple
    std::size_t p = a + 10;
    for (;;) {
      uint16_t flags = U16(glyf, p);
      todo.push_back(U16(glyf, p + 2));
      p += 4 + ((flags & 1) ? 4 : 2);
      p += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
      if (!(flags & 0x20)) break;
    }
  }
  Bytes newGlyf, newLoca;
  for (uint32_t g = 0; g < glyphs; ++g) {
    Put32(newLoca, uint32_t(newGlyf.size()));
    if (keep.count(uint16_t(g))) {
      uint32_t a = offset(g), b = offset(g + 1);
      if (b > a && b <= glyf.size()) newGlyf.insert(newGlyf.end(), glyf.begin() + a, glyf.begin() + b);
      while (newGlyf.size() % 4) newGlyf.push_back(0);
    }
  }
  Put32(newLoca, uint32_t(newGlyf.size()));
  Set16(head, 50, 1);                                       // long loca offsets
  head.at(8) = head.at(9) = head.at(10) = head.at(11) = 0;  // checksum adjustment, set below
  std::map<std::string, Bytes> tables = {
      {"cmap", WriteCmap(map)},  {"glyf", newGlyf},         {"loca", newLoca}, {"head", head},
      {"hhea", f.Table("hhea")}, {"hmtx", f.Table("hmtx")}, {"maxp", maxp}};
  for (const char* optional : {"OS/2", "GPOS", "GDEF"})
    if (f.tables.count(optional)) tables[optional] = f.Table(optional);
  const uint16_t n = uint16_t(tables.size());
  uint16_t search = 1, selector = 0;
  while (search * 2 <= n) search *= 2, ++selector;
  out.clear();
  Put32(out, 0x00010000);
  Put16(out, n);
  Put16(out, uint16_t(16 * search));
  Put16(out, selector);
  Put16(out, uint16_t(16 * n - 16 * search));
  uint32_t at = 12 + 16u * n;
  std::size_t headAt = 0;
  Bytes body;
  for (const auto& [tag, t] : tables) {  // std::map: tags in ascending order, as the format asks
    for (char c : tag) out.push_back(uint8_t(c));
    Put32(out, Checksum(t));
    Put32(out, at + uint32_t(body.size()));
    Put32(out, uint32_t(t.size()));
    if (tag == "head") headAt = at + body.size();
    body.insert(body.end(), t.begin(), t.end());
    while (body.size() % 4) body.push_back(0);
  }
  out.insert(out.end(), body.begin(), body.end());
  uint32_t adjust = 0xB1B0AFBAu - Checksum(out);
  for (int k = 0; k < 4; ++k) out.at(headAt + 8 + std::size_t(k)) = uint8_t(adjust >> (24 - 8 * k));
  std::cerr << "cf_font_subset: " << map.size() << " characters, " << keep.size() << " of " << glyphs << " glyphs, "
            << out.size() << " bytes (from " << f.data.size() << ")\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: cf_font_subset FONT.ttf [--check] OUT.ttf TEXT_DIR...\n";
    return 2;
  }
  int i = 2;
  bool check = std::string(argv[i]) == "--check";
  if (check) ++i;
  fs::path outPath = argv[i++];
  std::vector<fs::path> dirs(argv + i, argv + argc);
  Font f;
  std::string error;
  if (!ReadFile(argv[1], f.data)) {
    std::cerr << "cf_font_subset: cannot read " << argv[1] << "\n";
    return 1;
  }
  if (!Parse(f, error)) {
    std::cerr << "cf_font_subset: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  Bytes out;
  if (!Subset(f, CodePoints(dirs), out, error)) {
    std::cerr << "cf_font_subset: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  if (check) {
    Bytes have;
    if (!ReadFile(outPath, have) || have != out) {
      std::cerr << "cf_font_subset: " << outPath.string()
                << " is not the subset of today's texts (a caption has a character it lacks?); "
                   "write it again with: cf_font_subset "
                << argv[1] << " " << outPath.string() << " content src\n";
      return 1;
    }
    return 0;
  }
  std::ofstream o(outPath, std::ios::binary);
  o.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return o ? 0 : 1;
}
