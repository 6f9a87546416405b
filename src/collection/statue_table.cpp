/*
 * Turns the statue file into a checked table of statues made of coloured blocks. ReadStatueTable
 * goes along the row, ReadStatue checks one entry, and Generate draws its shapes into a grid of
 * cells shared by all body parts and keeps the visible skin. Problems go into the ContentReport
 * with the path of the offending value, and an empty optional tells the caller to drop that entry.
 * The shapes are drawn in file order, which decides who owns a cell and its colour.
 * GameStatueTable loads the game's table on first use and keeps it.
 */
#include "collection/statue_table.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace cf {
namespace {

// One filled cell of the grid. `part` is the index of the body part that filled it first; Paint
// changes the colour and leaves the owner alone.
struct Cell {
  int part = -1;
  Color color;
};

using Key = std::tuple<int, int, int>;  // x, y, z

// Add fills empty cells, Paint recolours filled ones of any part, and Carve empties cells of any
// part. A carved cell can be filled again by a later shape.
enum class ShapeMode { Add, Paint, Carve };

// The layout of `v` depends on `kind`. A box has two opposite corners, an ellipsoid its centre and
// three radii, a capsule two end points and a radius, and a cone or cylinder its centre x and z, a
// radius and two heights.
struct Shape {
  std::string kind;
  std::vector<double> v;
  ShapeMode mode = ShapeMode::Add;
  Color color;
  bool mirror = false;
};

// The cells a shape covers, by its integer bounding box.
template <class F>
void ForEachCell(const Shape& s, F&& visit) {
  // Both bounds are inclusive, and `inside` is tested at whole coordinates, which are the cell
  // centres in the shapes' own units.
  auto run = [&](int x0, int y0, int z0, int x1, int y1, int z1, auto&& inside) {
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
          if (inside(double(x), double(y), double(z))) visit(x, y, z);
  };
  const auto& v = s.v;
  // The two values may come in either order, and the range is widened to whole cells: from 2.5 to
  // -1 gives -1 to 3, five cells. A box fills that whole range; the other shapes test each cell in
  // it.
  auto lo = [](double a, double b) { return int(std::floor(std::min(a, b))); };
  auto hi = [](double a, double b) { return int(std::ceil(std::max(a, b))); };
  if (s.kind == "box") {
    run(lo(v[0], v[3]), lo(v[1], v[4]), lo(v[2], v[5]), hi(v[0], v[3]), hi(v[1], v[4]), hi(v[2], v[5]),
        [](double, double, double) { return true; });
  } else if (s.kind == "ellipsoid") {
    double cx = v[0], cy = v[1], cz = v[2], rx = v[3], ry = v[4], rz = v[5];
    run(lo(cx - rx, cx), lo(cy - ry, cy), lo(cz - rz, cz), hi(cx + rx, cx), hi(cy + ry, cy), hi(cz + rz, cz),
        [=](double x, double y, double z) {
          double a = (x - cx) / rx, b = (y - cy) / ry, c = (z - cz) / rz;
          // The small allowance keeps cells lying exactly on the surface, which rounding could
          // otherwise drop.
          return a * a + b * b + c * c <= 1.0 + 1e-9;
        });
  } else if (s.kind == "capsule") {
    Vec3 p{float(v[0]), float(v[1]), float(v[2])}, q{float(v[3]), float(v[4]), float(v[5])};
    double r = v[6];
    run(lo(p.x - r, q.x - r), lo(p.y - r, q.y - r), lo(p.z - r, q.z - r), hi(p.x + r, q.x + r), hi(p.y + r, q.y + r),
        hi(p.z + r, q.z + r), [=](double x, double y, double z) {
          Vec3 c{float(x), float(y), float(z)};
          Vec3 d = q - p;
          float len2 = Dot(d, d);
          // `t` is the nearest point of the axis, held between the two ends, which is what rounds
          // them off. When both ends coincide the length is 0, t stays 0 and the capsule becomes a
          // sphere.
          float t = len2 > 0 ? std::clamp(Dot(c - p, d) / len2, 0.0f, 1.0f) : 0.0f;
          Vec3 e = c - (p + d * t);
          return Dot(e, e) <= float(r * r) + 1e-4f;
        });
  } else if (s.kind == "cone" || s.kind == "cylinder") {
    const bool cone = s.kind == "cone";
    double cx = v[0], cz = v[1], r = v[2], y0 = std::min(v[3], v[4]), y1 = std::max(v[3], v[4]);
    run(lo(cx - r, cx), int(std::floor(y0)), lo(cz - r, cz), hi(cx + r, cx), int(std::ceil(y1)), hi(cz + r, cz),
        [=](double x, double y, double z) {
          if (y < y0 || y > y1) return false;
          // The cone narrows towards one cell above its top, so the top layer keeps some width.
          // With radius 5 from y 0 to 4, the layers have radii 5, 4, 3, 2 and 1. The wide end is
          // the lower one, whichever height comes first in the file.
          double rr = cone ? r * (y1 + 1 - y) / (y1 + 1 - y0) : r;
          return (x - cx) * (x - cx) + (z - cz) * (z - cz) <= rr * rr + 1e-9;
        });
  }
}

// ReadShape requires exactly this many numbers, and ForEachCell indexes `v` without checking on
// the strength of that. A new kind must be added here, to ReadShape's list and to ForEachCell.
std::size_t ArityOf(const std::string& kind) {
  if (kind == "box" || kind == "ellipsoid") return 6;
  if (kind == "capsule") return 7;
  if (kind == "cone" || kind == "cylinder") return 5;
  return 0;
}

std::optional<Color> ReadColor(const Json& shape, const std::string& at, const Json& palette, ContentReport& r) {
  auto it = shape.find("color");
  if (it == shape.end() || !it->is_string()) {
    r.Fail(at + ".color", "missing: a colour name of \"colors\" or \"#rrggbb\"");
    return std::nullopt;
  }
  std::string name = it->get<std::string>();
  // Anything not starting with '#' is looked up in the palette, one level deep: the entry found
  // must itself be a hex colour, not another name.
  if (!name.empty() && name[0] != '#') {
    auto p = palette.find(name);
    if (p == palette.end() || !p->is_string()) {
      r.Fail(at + ".color", "'" + name + "' is not a colour of \"colors\"");
      return std::nullopt;
    }
    name = p->get<std::string>();
  }
  Color c;
  if (!Color::FromHex(name.c_str(), c)) {
    r.Fail(at + ".color", "'" + name + "' is not a colour (#rrggbb)");
    return std::nullopt;
  }
  return c;
}

// Checks one entry and stops at its first problem. The count of numbers is settled before any of
// them is used, and radii are checked before the grid bounds, which build on them.
std::optional<Shape> ReadShape(const Json& j, const std::string& at, const Json& palette, ContentReport& r) {
  if (!j.is_object()) {
    r.Fail(at, "expected an object, found " + KindName(j));
    return std::nullopt;
  }
  Shape s;
  for (const char* kind : {"box", "ellipsoid", "capsule", "cone", "cylinder"})
    if (j.contains(kind)) {
      // A second kind is refused rather than ignored, as the order of this list would otherwise
      // decide silently which one is drawn.
      if (!s.kind.empty()) {
        r.Fail(at, "has both '" + s.kind + "' and '" + kind + "'; one shape per entry");
        return std::nullopt;
      }
      s.kind = kind;
    }
  if (s.kind.empty()) {
    r.Fail(at, "needs one of box, ellipsoid, capsule, cone, cylinder");
    return std::nullopt;
  }
  const Json& nums = j[s.kind];
  const std::size_t arity = ArityOf(s.kind);
  if (!nums.is_array() || nums.size() != arity) {
    r.Fail(at + "." + s.kind, "expected " + std::to_string(arity) + " numbers");
    return std::nullopt;
  }
  for (std::size_t i = 0; i < nums.size(); ++i) {
    if (!nums[i].is_number() || !std::isfinite(nums[i].get<double>())) {
      r.Fail(at + "." + s.kind + "[" + std::to_string(i) + "]", "expected a number, found " + KindName(nums[i]));
      return std::nullopt;
    }
    s.v.push_back(nums[i].get<double>());
  }
  // Reports the index of the failing number. The chained calls below stop at the first bad radius,
  // so an ellipsoid reports one at a time.
  auto positive = [&](std::size_t i, const char* what) {
    if (s.v[i] > 0) return true;
    r.Fail(at + "." + s.kind + "[" + std::to_string(i) + "]", std::string(what) + " must be above 0");
    return false;
  };
  if (s.kind == "ellipsoid" && !(positive(3, "a radius") && positive(4, "a radius") && positive(5, "a radius")))
    return std::nullopt;
  if (s.kind == "capsule" && !positive(6, "the radius")) return std::nullopt;
  const bool upright = s.kind == "cone" || s.kind == "cylinder";
  if (upright && !positive(2, "the radius")) return std::nullopt;
  // Every shape stays inside the grid: on or above the plinth, within the limit.
  double reach = s.kind == "capsule" ? s.v[6] : upright ? s.v[2] : 0;
  // Checks a centre with its reach on both sides. The reach is 0 for a box, whose corners are its
  // real limits; the ellipsoid has a radius per axis and is tested on its own.
  auto within = [&](double c, double lo, double hi) { return c - reach >= lo && c + reach <= hi; };
  bool inside = true;
  const double L = kStatueGridLimit;
  // The two rounds cover the two corners of a box or the two end points of a capsule, each three
  // numbers long.
  if (s.kind == "box" || s.kind == "capsule")
    for (int k = 0; k < 2; ++k)
      inside = inside && within(s.v[std::size_t(3 * k)], -L, L) && s.v[std::size_t(3 * k + 1)] >= 0 &&
               s.v[std::size_t(3 * k + 1)] <= 2 * L && within(s.v[std::size_t(3 * k + 2)], -L, L);
  // The ellipsoid may dip to -0.5, so one centred at y 2 with a radius of 2.5 is accepted. That
  // adds no cell below layer 0, as the next one down is at -1.
  if (s.kind == "ellipsoid")
    inside = std::abs(s.v[0]) + s.v[3] <= L && s.v[1] - s.v[4] >= -0.5 && s.v[1] + s.v[4] <= 2 * L &&
             std::abs(s.v[2]) + s.v[5] <= L;
  if (upright)
    inside = within(s.v[0], -L, L) && within(s.v[1], -L, L) && std::min(s.v[3], s.v[4]) >= 0 &&
             std::max(s.v[3], s.v[4]) <= 2 * L;
  if (!inside) {
    r.Fail(at + "." + s.kind, "outside the statue's grid (x and z within " + std::to_string(kStatueGridLimit) +
                                  ", y from 0 to " + std::to_string(2 * kStatueGridLimit) + ")");
    return std::nullopt;
  }
  // Without a mode the shape adds. A value that is not text is turned into an empty string and so
  // falls through to the error.
  if (auto m = j.find("mode"); m != j.end()) {
    std::string mode = m->is_string() ? m->get<std::string>() : "";
    if (mode == "add")
      s.mode = ShapeMode::Add;
    else if (mode == "paint")
      s.mode = ShapeMode::Paint;
    else if (mode == "carve")
      s.mode = ShapeMode::Carve;
    else {
      r.Fail(at + ".mode", "expected \"add\", \"paint\" or \"carve\"");
      return std::nullopt;
    }
  }
  if (auto m = j.find("mirror"); m != j.end()) {
    if (!m->is_boolean()) {
      r.Fail(at + ".mirror", "expected true or false, found " + KindName(*m));
      return std::nullopt;
    }
    s.mirror = m->get<bool>();
  }
  // Carving leaves nothing to colour, so a carve entry needs no colour and one given there is not
  // read.
  if (s.mode != ShapeMode::Carve) {
    auto c = ReadColor(j, at, palette, r);
    if (!c) return std::nullopt;
    s.color = *c;
  }
  return s;
}

// Fills the grid part by part and returns the skin cells of each part.
std::optional<std::vector<StatueBodyPart>> Generate(const Json& parts, const std::string& at, const Json& palette,
                                                    float blockSize, ContentReport& r) {
  std::map<Key, Cell> grid;
  std::vector<std::string> names;
  // Most errors clear this flag and move on, so a single run reports the problems of several parts
  // and shapes. Only the size limits stop the run at once.
  bool ok = true;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const std::string pat = at + ".bodyParts[" + std::to_string(p) + "]";
    const Json& part = parts[p];
    std::string name;
    if (!ReadString(part, "name", pat, r, name)) {
      ok = false;
      continue;
    }
    // Names match the part indices only while no part has been skipped. That holds wherever they
    // are used, because a skipped part clears `ok` and the function returns before then.
    names.push_back(name);
    const Json* shapes = part.is_object() && part.contains("shapes") ? &part["shapes"] : nullptr;
    if (!shapes || !shapes->is_array() || shapes->empty()) {
      r.Fail(pat + ".shapes", "needs a list of at least one shape");
      ok = false;
      continue;
    }
    if (shapes->size() > kShapeLimit) {
      r.Fail(pat + ".shapes",
             std::to_string(shapes->size()) + " shapes; a body part has at most " + std::to_string(kShapeLimit));
      return std::nullopt;
    }
    for (std::size_t k = 0; k < shapes->size(); ++k) {
      auto s = ReadShape((*shapes)[k], pat + ".shapes[" + std::to_string(k) + "]", palette, r);
      if (!s) {
        ok = false;
        continue;
      }
      // Stays set once raised, so the rest of the shape and its mirror image are ignored. The
      // bound is eight times the block limit because the grid also holds the hidden inside, which
      // yields no blocks.
      bool overflow = false;
      auto apply = [&](int x, int y, int z) {
        // Past any statue's size: stop growing, and say so below.
        if (overflow || (grid.size() > kStatueBlockLimit * 8 && (overflow = true))) return;
        Key key{x, y, z};
        auto it = grid.find(key);
        // The first part to fill a cell keeps it: if part 1 adds a box over a cell of part 0, that
        // cell keeps both its owner and its colour. Only Paint or Carve reaches across parts.
        switch (s->mode) {
          case ShapeMode::Add:
            if (it == grid.end())
              grid[key] = {int(p), s->color};
            else if (it->second.part == int(p))
              it->second.color = s->color;  // a later shape of the same part paints over
            break;
          case ShapeMode::Paint:
            if (it != grid.end()) it->second.color = s->color;
            break;
          case ShapeMode::Carve:
            if (it != grid.end()) grid.erase(it);
            break;
        }
      };
      ForEachCell(*s, apply);
      // The copy is reflected across x = 0, after the whole original is drawn. Cells at x = 0 are
      // visited twice, which has no further effect in any of the three modes.
      if (s->mirror) ForEachCell(*s, [&](int x, int y, int z) { apply(-x, y, z); });
      if (overflow) {
        r.Fail(pat + ".shapes[" + std::to_string(k) + "]", "the figure grows past any statue's size");
        return std::nullopt;
      }
    }
  }
  // From here on every part was read in full, so `out` can be indexed by the part number stored in
  // a cell.
  if (!ok) return std::nullopt;
  std::vector<StatueBodyPart> out(names.size());
  for (std::size_t p = 0; p < names.size(); ++p) out[p].name = names[p];
  // std::map orders by x, y, z; the blocks want layer, depth, across.
  std::vector<std::pair<Key, Cell>> skin;
  // Only cells with an empty neighbour become blocks. A solid cube of 3 x 3 x 3 cells gives 25
  // blocks: its centre is enclosed, and the middle of the bottom layer is dropped by the rule for
  // the plinth below.
  for (const auto& [key, cell] : grid) {
    auto [x, y, z] = key;
    // The order matters: index 3 is the cell underneath, and the test for the bottom layer names
    // the other five.
    const Key around[6] = {{x + 1, y, z}, {x - 1, y, z}, {x, y + 1, z}, {x, y - 1, z}, {x, y, z + 1}, {x, y, z - 1}};
    bool exposed = false;
    for (const Key& n : around) exposed = exposed || !grid.count(n);
    // The bottom layer stands on the plinth: seen only from the side.
    if (y == 0 && grid.count(around[0]) && grid.count(around[1]) && grid.count(around[2]) && grid.count(around[4]) &&
        grid.count(around[5]))
      exposed = false;
    if (exposed) skin.push_back({key, cell});
  }
  // Sorts from the bottom layer up, then by z, then by x. No two cells share a key, so the order
  // is fully determined, and each part's list inherits it below.
  std::stable_sort(skin.begin(), skin.end(), [](const auto& a, const auto& b) {
    auto [ax, ay, az] = a.first;
    auto [bx, by, bz] = b.first;
    return std::tie(ay, az, ax) < std::tie(by, bz, bx);
  });
  for (const auto& [key, cell] : skin) {
    auto [x, y, z] = key;
    // Half a cell is added to y so that the bottom layer rests on 0. With an edge of 0.15, cell
    // (2, 0, -1) has its centre at (0.3, 0.075, -0.15).
    out[std::size_t(cell.part)].blocks.push_back(
        {{float(x) * blockSize, (float(y) + 0.5f) * blockSize, float(z) * blockSize}, cell.color});
  }
  // Tested on the finished skin, so a part whose cells all ended up hidden is refused like one
  // that added none.
  for (std::size_t p = 0; p < out.size(); ++p)
    if (out[p].blocks.empty()) {
      r.Fail(at + ".bodyParts[" + std::to_string(p) + "]",
             "'" + out[p].name + "' adds no block (every cell it covers belongs to an earlier part)");
      ok = false;
    }
  if (!ok) return std::nullopt;
  return out;
}

std::optional<StatueDef> ReadStatue(const Json& j, const std::string& at, const Json& palette, ContentReport& r) {
  StatueDef d;
  double zoom = 60, camY = 2.9, startY = 3, size = 0.15;
  bool ok = ReadInt(j, "idStatue", at, r, d.idStatue);
  // `ok` stands on the right so that the reader runs even after an earlier failure, and all the
  // bad fields are reported together.
  ok = ReadString(j, "name", at, r, d.name) && ok;
  ok = ReadInt(j, "maxProgress", at, r, d.maxProgress) && ok;
  ok = ReadNumber(j, "zoomCam", at, r, zoom) && ok;
  ok = ReadNumber(j, "camY", at, r, camY) && ok;
  ok = ReadNumber(j, "blockStartY", at, r, startY) && ok;
  ok = ReadNumber(j, "blockSize", at, r, size) && ok;
  if (!ok) return std::nullopt;
  if (d.maxProgress < 1) {
    r.Fail(at + ".maxProgress", "a statue takes at least 1 brick, found " + std::to_string(d.maxProgress));
    return std::nullopt;
  }
  // Written as a negated range, here and below, so that a value that is not a number fails the
  // test too.
  if (!(zoom >= 10 && zoom <= 120)) {
    r.Fail(at + ".zoomCam", "a field of view from 10 to 120 degrees");
    return std::nullopt;
  }
  if (!(camY > 0 && camY < 100)) {
    r.Fail(at + ".camY", "a camera height above 0 and below 100");
    return std::nullopt;
  }
  if (!(startY > 0 && startY < 100)) {
    r.Fail(at + ".blockStartY", "a drop height above 0 and below 100");
    return std::nullopt;
  }
  if (!(size >= 0.01 && size <= 1)) {
    r.Fail(at + ".blockSize", "a block edge from 0.01 to 1");
    return std::nullopt;
  }
  d.zoomCam = float(zoom);
  d.camY = float(camY);
  d.blockStartY = float(startY);
  d.blockSize = float(size);
  const Json* parts = j.contains("bodyParts") ? &j["bodyParts"] : nullptr;
  if (!parts || !parts->is_array() || parts->empty()) {
    r.Fail(at + ".bodyParts", "needs a list of at least one body part");
    return std::nullopt;
  }
  if (parts->size() > kBodyPartLimit) {
    r.Fail(at + ".bodyParts",
           std::to_string(parts->size()) + " body parts; a statue has at most " + std::to_string(kBodyPartLimit));
    return std::nullopt;
  }
  auto generated = Generate(*parts, at, palette, d.blockSize, r);
  if (!generated) return std::nullopt;
  d.bodyParts = std::move(*generated);
  // Counts the visible blocks, not the filled cells. The lower bound further down ensures that
  // Statue::GetAllParts can give each piece a share of at least one.
  std::size_t n = d.blockCount();
  if (n > kStatueBlockLimit) {
    r.Fail(at + ".bodyParts", std::to_string(n) + " blocks; a statue has at most " + std::to_string(kStatueBlockLimit));
    return std::nullopt;
  }
  // Every brick must add something the player sees.
  if (n < std::size_t(d.maxProgress)) {
    r.Fail(at + ".maxProgress", std::to_string(d.maxProgress) + " pieces but only " + std::to_string(n) +
                                    " blocks: every piece needs at least one block");
    return std::nullopt;
  }
  return d;
}

}  // namespace

std::size_t StatueDef::blockCount() const {
  std::size_t n = 0;
  for (const auto& p : bodyParts) n += p.blocks.size();
  return n;
}

// The top face of the highest block, half an edge above its centre: one layer of 0.15 blocks is
// 0.15 high. A statue without blocks has height 0.
float StatueDef::height() const {
  float top = 0;
  for (const auto& p : bodyParts)
    for (const auto& b : p.blocks) top = std::max(top, b.position.y + blockSize * 0.5f);
  return top;
}

// Returns the good statues from the start of the row, up to the first bad one. The table can
// therefore be empty, and callers must allow for that.
StatueTable ReadStatueTable(const Json& doc, ContentReport& report) {
  StatueTable table;
  if (!doc.is_object() || !doc.contains("statues")) {
    report.Fail("statues", "missing: the table is an object with a \"statues\" array");
    return table;
  }
  const Json& rows = doc["statues"];
  if (!rows.is_array() || rows.empty()) {
    report.Fail("statues", "expected a list of at least one statue");
    return table;
  }
  // Too many rows is reported, but the loop below still reads the ones that fit.
  if (rows.size() > kStatueRowLimit)
    report.Fail("statues", std::to_string(rows.size()) + " statues; the row holds at most " +
                               std::to_string(kStatueRowLimit) + ", the rest are left out");
  static const Json kNoPalette = Json::object();
  // Without a usable palette an empty one takes its place: colour names are then reported as
  // unknown, while "#rrggbb" values still work.
  const Json& palette = doc.contains("colors") && doc["colors"].is_object() ? doc["colors"] : kNoPalette;
  if (doc.contains("colors") && !doc["colors"].is_object())
    report.Fail("colors", "expected an object of name: #rrggbb");
  for (std::size_t i = 0; i < std::min(rows.size(), kStatueRowLimit); ++i) {
    const std::string at = "statues[" + std::to_string(i) + "]";
    auto s = ReadStatue(rows[i], at, palette, report);
    // Ids must equal the position in the row counted from 1, as PopupRewardCollection derives its
    // multiplier from the id alone.
    if (s && s->idStatue != int(i) + 1) {
      report.Fail(at + ".idStatue", "ids count 1, 2, 3 … along the row; expected " + std::to_string(i + 1) +
                                        ", found " + std::to_string(s->idStatue));
      s.reset();
    }
    if (!s) {
      if (i + 1 < rows.size())
        report.Fail(at, "the row ends before this statue; the " + std::to_string(rows.size() - i - 1) +
                            " after it are left out");
      // Skipping just the bad row would leave a gap in the ids, so the row ends here. If the third
      // of five statues fails, two are kept and the message counts two left out after it.
      break;
    }
    table.statues.push_back(std::move(*s));
  }
  return table;
}

StatueTable LoadStatueTable(const std::string& path, ContentReport& report) {
  Json j = ReadContentJson(path, report);
  // A null document gives an empty table, with no further complaint from the checks in
  // ReadStatueTable.
  if (j.is_null()) return {};
  return ReadStatueTable(j, report);
}

const StatueTable& GameStatueTable() {
  // Initialised once, on the first call, so the reference stays valid from then on and later
  // changes to the file are not picked up.
  static const StatueTable table = [] {
    ContentReport r{"content/statues.json", {}};
    return LoadStatueTable(ContentPath("statues.json"), r);
  }();
  return table;
}

}  // namespace cf
