// cf_level_gen: writes the sixty normal levels of content/levels.json.
//
//   cf_level_gen [--seed N] [--out FILE]     write (standard output without --out)
//   cf_level_gen [--seed N] --check FILE     exit 1 unless FILE is what the seed gives
//
// The same seed gives the same bytes: the generator draws from its own
// splitmix64 stream (never the standard library's distributions, whose
// results differ between library versions) and rounds every coordinate to
// hundredths before it is written.
//
// Level 1 is the tutorial as it has always been (a free soldier, two gate
// pairs that both add, two level-1 enemies): the first-level scenarios steer
// by its layout. From level 2 on a level is a road of straight pieces joined
// by gentle S-bends (from level 8), with a sequence of events laid along the
// straight pieces only, so every gate row and hazard stands square to the
// road: gate pairs of different value (later one of them negative), free
// soldiers to capture, standing and moving traps (blades, hammers, rollers),
// fall zones, jump pads, barrel pairs (some hidden behind their switch),
// raised sections jumped onto and off, split roads, cages and, in every third
// level, a key.
// Counts, sizes and values rise with the level number.
//
// The enemy army is sized in level-1 equivalents (a level-L soldier is
// 2^(L-1) of them, the merges it took): it grows slowly up to the level
// where an army of fifteen unmerged soldiers stops winning (about 15 to 20),
// then faster, staying well below what a player who merges has gathered by
// then (every crowd that reaches the arena stays in the saved army). The bot
// (crowdforge --bot) is the check that every level is beatable.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kLevels = 60;
constexpr uint64_t kDefaultSeed = 2026;

// ---- tunables -------------------------------------------------------------
constexpr double kEventSpacing = 5.5;  // road units between two events
constexpr double kFirstEvent = 6.5;    // the first event's distance from the start
constexpr double kArenaGap = 8.0;      // road end to the board's first row
constexpr double kCellStep = 1.6;      // board cell spacing
constexpr double kMeleeLine = 4.3;     // enemy melee line beyond the board's front row
constexpr double kRangedLine = 6.1;    // enemy ranged line
constexpr double kEnemyRowStep = 1.6;
constexpr double kBendLength = 10.0;  // one S-bend, along the road
constexpr double kBendPointStep = 2.0;

struct Rng {
  uint64_t s;
  uint64_t Next() {
    uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
  int Int(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }
  bool Chance(double p) { return Unit() < p; }
  int Sign() { return Chance(0.5) ? 1 : -1; }
};

double R2(double v) {
  double r = std::round(v * 100.0) / 100.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0"
}
Json P(double x, double y, double z) { return Json::array({R2(x), R2(y), R2(z)}); }

// The road's centre line: x as a function of the distance d travelled (the
// road runs toward -z). Straight pieces keep x; a bend eases from one x to
// the next with zero slope at both ends.
struct Bend {
  double d0, x0, x1;
};
struct Road {
  double length = 0;
  std::vector<Bend> bends;
  double X(double d) const {
    double x = bends.empty() ? 0.0 : bends.front().x0;
    for (const Bend& b : bends) {
      if (d <= b.d0) break;
      double t = std::min(1.0, (d - b.d0) / kBendLength);
      x = b.x0 + (b.x1 - b.x0) * t * t * (3 - 2 * t);
    }
    return x;
  }
  bool InBend(double d, double margin) const {
    for (const Bend& b : bends)
      if (d > b.d0 - margin && d < b.d0 + kBendLength + margin) return true;
    return false;
  }
};

Json RoadPoints(const Road& road) {
  // Points every few units on straight pieces, close together through bends,
  // so the path's spline keeps to the drawn road.
  std::vector<double> ds{0.0};
  double d = 0;
  while (d < road.length - 1e-6) {
    double step = road.InBend(d + 0.5, 0.0) ? kBendPointStep : 7.0;
    for (const Bend& b : road.bends)
      if (d < b.d0 - 1e-6 && d + step > b.d0) step = b.d0 - d;  // land on the bend's start
    d = std::min(road.length, d + step);
    ds.push_back(d);
  }
  Json pts = Json::array();
  for (double v : ds) pts.push_back(P(road.X(v), 0, -v));
  return pts;
}

Json Hazard(const char* kind, double x, double d) {
  Json h;
  h["kind"] = kind;
  h["position"] = P(x, 0, -d);
  return h;
}

// ---- the enemy army ------------------------------------------------------

// Level-1 equivalents of the enemy of level n.
double EnemyBudget(int n) {
  if (n <= 20) return 2.0 + 0.5 * (n - 1);
  return (2.0 + 0.5 * 19) * std::pow(1.09, n - 20);
}

Json EnemyArmy(int n, double frontZ, double cx, Rng& rng) {
  double budget = EnemyBudget(n);
  // The strongest level that still leaves a handful of units.
  int top = 1;
  while (top < 9 && budget / std::pow(2.0, top) >= 4.0) ++top;
  struct Unit {
    bool ranged;
    int level;
  };
  std::vector<Unit> units;
  double left = budget;
  int level = top;
  while (left >= 0.999 && units.size() < 14) {
    double cost = std::pow(2.0, level - 1);
    if (cost > left + 1e-9) {
      if (level == 1) break;
      --level;
      continue;
    }
    // About two in five are ranged; the first is always melee.
    units.push_back({!units.empty() && rng.Chance(0.4), level});
    left -= cost;
  }
  std::vector<Unit> melee, ranged;
  for (const Unit& u : units) (u.ranged ? ranged : melee).push_back(u);
  Json list = Json::array();
  auto place = [&](const std::vector<Unit>& row, double line) {
    static const double k4[] = {-2.4, -0.8, 0.8, 2.4};
    static const double k5[] = {-3.2, -1.6, 0.0, 1.6, 3.2};
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::size_t r = i / 5, c = i % 5;
      std::size_t inRow = std::min<std::size_t>(5, row.size() - r * 5);
      double x = inRow <= 4 ? k4[c + (4 - inRow) / 2] : k5[c];
      Json e;
      e["type"] = row[i].ranged ? "Range" : "Melee";
      e["level"] = row[i].level;
      e["position"] = P(cx + x, 0, frontZ - line - kEnemyRowStep * double(r));
      list.push_back(e);
    }
  };
  place(melee, kMeleeLine);
  // The shooters stand behind the last melee row.
  std::size_t meleeRows = (melee.size() + 4) / 5;
  place(ranged, kRangedLine + kEnemyRowStep * double(meleeRows > 1 ? meleeRows - 1 : 0));
  return list;
}

Json Arena(double endD, double cx, int n, Rng& rng, Json enemies = nullptr) {
  Json a;
  a["heightAdd"] = 0.12;
  double z0 = -(endD + kArenaGap);
  Json cols = Json::array();
  for (int x = 0; x < 5; ++x) {
    Json col = Json::array();
    for (int y = 0; y < 3; ++y) col.push_back(P(cx + 3.2 - kCellStep * x, 0, z0 - kCellStep * y));
    cols.push_back(col);
  }
  a["matrixPos"] = cols;
  a["s1"] = P(cx + 1.6, 0, z0);
  a["s2"] = P(cx - 1.6, 0, z0);
  a["enemies"] = enemies.is_null() ? EnemyArmy(n, z0 - 2 * kCellStep, cx, rng) : enemies;
  return a;
}

// ---- level 1: the tutorial -------------------------------------------------

Json TutorialLevel() {
  Json l;
  l["level"] = 1;
  l["roads"] = Json::array({Json{{"pathPoints", Json::array({P(0, 0, 0), P(0, 0, -21), P(0, 0, -42)})}}});
  Json enemies = Json::array();
  for (double x : {-2.4, -0.8}) enemies.push_back(Json{{"type", "Melee"}, {"level", 1}, {"position", P(x, 0, -57.5)}});
  Rng unused{0};
  l["arena"] = Arena(42, 0, 1, unused, enemies);
  l["crowd"] = 1;
  l["gates"] = Json::array({Json{{"position", P(0, 0, -12.6)}, {"values", Json::array({6, 2})}},
                            Json{{"position", P(0, 0, -26.04)}, {"values", Json::array({3, 5})}}});
  l["hazards"] = Json::array({Hazard("free", 0, 6.3)});
  return l;
}

// ---- levels 2..60 ----------------------------------------------------------

enum class Event { Gate, Free, Trap, Moving, Fall, Pad, Barrels, Cage, Key, Raised, Split };

// Road length an event takes beyond the usual spacing: a raised block is
// jumped onto ahead of it and off after it, a split road has its switch
// before it; both leave room to land before what follows.
double ExtraLength(Event e, int n) {
  if (e == Event::Raised) return 5.0 + 0.02 * n;
  if (e == Event::Split) return 4.0;
  return 0.0;
}

Json BuildLevel(int n, Rng& rng) {
  // What this level holds.
  std::vector<Event> early, late;  // early: before the crowd has grown; late: after the first gate
  int gates = 2 + (n >= 12) + (n >= 36);
  int traps = (n >= 6) + (n >= 40);
  int moving = (n >= 2) + (n >= 11) + (n >= 30);
  bool raised = n >= 4 && n % 4 == 0;
  bool split = n >= 5 && n % 5 == 0;
  int falls = (n >= 5) + (n >= 45);
  int pads = n >= 5 ? 1 : 0;
  int barrels = (n >= 3) + (n >= 50);
  int cages = (n >= 4) + (n >= 55);
  int frees = 1 + (n >= 4);
  bool key = n % 3 == 0;
  for (int i = 0; i < traps; ++i) late.push_back(Event::Trap);
  for (int i = 0; i < moving; ++i) late.push_back(Event::Moving);
  if (raised) late.push_back(Event::Raised);
  if (split) late.push_back(Event::Split);
  for (int i = 0; i < falls; ++i) late.push_back(Event::Fall);
  for (int i = 0; i < pads; ++i) late.push_back(Event::Pad);
  for (int i = 0; i < barrels; ++i) late.push_back(Event::Barrels);
  for (int i = 0; i < cages; ++i) late.push_back(Event::Cage);
  for (int i = 1; i < frees; ++i) late.push_back(Event::Free);
  if (key) late.push_back(Event::Key);
  for (int i = 1; i < gates; ++i) late.push_back(Event::Gate);
  // Shuffle the later events (Fisher-Yates on our own stream), then make
  // sure no two gate rows follow each other and the last event is no gate.
  for (std::size_t i = late.size(); i > 1; --i) std::swap(late[i - 1], late[std::size_t(rng.Int(0, int(i) - 1))]);
  std::vector<Event> seq{Event::Free, Event::Gate};
  seq.insert(seq.end(), late.begin(), late.end());
  // Barrels take the front of the crowd whatever it does: they wait until a
  // second gate row has made it big enough to lose a few, and do not come
  // late, when the road has thinned it again.
  {
    std::size_t second = 2;
    while (second < seq.size() && seq[second] != Event::Gate) ++second;
    if (second < seq.size()) {
      const std::size_t lateFrom = seq.size() * 3 / 5;
      std::vector<Event> kept;
      int moved = 0;
      std::size_t secondAt = 0;
      for (std::size_t i = 0; i < seq.size(); ++i) {
        bool misplaced = seq[i] == Event::Barrels && i >= 2 && (i < second || i >= std::max(lateFrom, second + 1));
        if (misplaced) {
          ++moved;
          continue;
        }
        if (i == second) secondAt = kept.size();
        kept.push_back(seq[i]);
      }
      kept.insert(kept.begin() + std::ptrdiff_t(secondAt + 1), std::size_t(moved), Event::Barrels);
      seq = kept;
    }
  }
  // A gate row right behind a side hazard can leave its better panel behind
  // that hazard, and two barrel pairs in a row leave no crowd to choose with:
  // such neighbours are pulled apart (a few passes settle it).
  auto sideHazard = [](Event e) {
    return e == Event::Moving || e == Event::Trap || e == Event::Fall || e == Event::Cage;
  };
  for (int pass = 0; pass < 4; ++pass)
    for (std::size_t i = 3; i + 1 < seq.size(); ++i) {
      bool clash = (seq[i] == Event::Gate && sideHazard(seq[i - 1])) ||
                   (seq[i] == Event::Barrels && seq[i - 1] == Event::Barrels);
      if (clash && seq[i + 1] != seq[i]) std::swap(seq[i], seq[i + 1]);
    }

  // The road: long enough for the events, with bends from level 8.
  int bends = n < 8 ? 0 : std::min(2, 1 + (n - 8) / 24);
  double extra = 0;
  for (Event e : seq) extra += ExtraLength(e, n);
  double length = std::max(42.0 + 0.8 * (n - 1), kFirstEvent + kEventSpacing * double(seq.size()) + extra + 4.0);
  length += bends * (kBendLength + 4.0);
  Road road;
  road.length = std::round(length);
  // Bends sit between events; events are laid out around them below.
  std::vector<double> eventD;
  {
    double d = kFirstEvent;
    double piece = (road.length - 6.0) / double(bends + 1);  // a bend after each piece but the last
    int placedBends = 0;
    double x = 0;
    for (std::size_t i = 0; i < seq.size(); ++i) {
      if (placedBends < bends && d > piece * double(placedBends + 1)) {
        double shift = (1.5 + 2.5 * double(n) / kLevels) * rng.Sign();
        if (std::fabs(x + shift) > 4.5) shift = -shift;
        road.bends.push_back({d - 2.0, x, x + shift});
        x += shift;
        d += kBendLength + 2.0;
        ++placedBends;
      }
      double half = ExtraLength(seq[i], n) * 0.5;
      eventD.push_back(d + half);
      d += kEventSpacing - (n > 30 ? 0.5 : 0.0) + 2 * half;  // later levels come thicker
    }
    // The road ends a little after its last event (the board follows it).
    road.length = std::max(std::round(42.0 + 0.8 * (n - 1)), std::round(d + 2.0));
  }

  Json gateRows = Json::array(), hazards = Json::array();
  int gateIndex = 0;
  for (std::size_t i = 0; i < seq.size(); ++i) {
    double d = eventD[i], cx = road.X(d);
    int side = rng.Sign();
    switch (seq[i]) {
      case Event::Gate: {
        int good = 3 + rng.Int(0, 2) + n / 8 + (gateIndex == 0 ? 1 : 0);
        int other;
        // The first row meets the starting crowd side by side, too wide to
        // pick one panel: it only ever adds.
        if (n >= 4 && gateIndex > 0 && rng.Chance(std::min(0.7, 0.25 + n / 100.0)))
          other = -(1 + rng.Int(0, 1) + n / 15);
        else
          other = 1 + rng.Int(0, std::max(0, good - 3));
        Json row;
        row["position"] = P(cx, 0, -d);
        row["values"] = side > 0 ? Json::array({good, other}) : Json::array({other, good});
        gateRows.push_back(row);
        ++gateIndex;
        break;
      }
      case Event::Free: {
        int count = 1 + (n >= 6 ? rng.Int(0, 1) : 0) + (n >= 24 ? rng.Int(0, 1) : 0);
        double x0 = count == 1 && n < 4 ? 0.0 : 1.6 * side;
        for (int k = 0; k < count; ++k) hazards.push_back(Hazard("free", cx + x0 - side * 0.9 * k, d + 0.9 * (k % 2)));
        break;
      }
      case Event::Trap: {
        // A block on one side, or later one across the middle that splits the crowd.
        bool middle = n >= 16 && rng.Chance(0.35);
        double w = middle ? 1.6 + 0.01 * n : 1.6 + 0.015 * n;
        Json h = Hazard("trap", middle ? cx : cx + side * (3.0 - w / 2), d);
        h["size"] = P(w, 1.0, 0.6);
        hazards.push_back(h);
        break;
      }
      case Event::Moving: {
        // A blade or hammer sweeping across one side, or a roller running down a lane.
        int kind = rng.Int(0, n >= 6 ? 2 : 1);
        double period = R2(3.2 - 0.02 * n + 0.2 * rng.Int(0, 2));
        double phase = 0.25 * rng.Int(0, 3);
        Json h;
        Json motion;
        if (kind == 2) {
          h = Hazard("roller", cx + side * 1.9, d);
          h["size"] = P(2.0, 0.8, 0.8);
          motion["offset"] = P(0, 0, -(3.6 + 0.01 * n));
        } else {
          double reach = 1.4 + 0.008 * n;
          h = Hazard(kind == 0 ? "blade" : "hammer", cx + side * 2.3, d);
          h["size"] = kind == 0 ? P(0.3, 1.2, 1.2) : P(1.0, 2.0, 0.8);
          motion["offset"] = P(-side * reach, 0, 0);
        }
        motion["period"] = period;
        motion["phase"] = phase;
        h["motion"] = motion;
        hazards.push_back(h);
        break;
      }
      case Event::Raised: {
        Json h = Hazard("raised", cx, d);
        h["size"] = P(6.0, 1.0 + 0.01 * n, 3.6 + 0.01 * n);
        hazards.push_back(h);
        break;
      }
      case Event::Split: {
        Json h = Hazard("split", cx, d);
        h["size"] = P(3.2 - 0.006 * n, 0, 2.4 + 0.005 * n);
        h["trigger"] = 1.5;
        hazards.push_back(h);
        break;
      }
      case Event::Fall: {
        double w = 1.2 + 0.012 * n;
        Json h = Hazard("fall", cx + side * (3.0 - w / 2), d);
        h["size"] = P(w, 1.0, 3.0);
        hazards.push_back(h);
        break;
      }
      case Event::Pad: {
        Json h = Hazard("pad", cx, d);
        h["size"] = P(2.0, 0.4, 1.0);
        hazards.push_back(h);
        break;
      }
      case Event::Barrels: {
        Json h = Hazard("tnt", cx, d);
        h["radius"] = R2(1.2 + 0.004 * n);
        bool hidden = n >= 4 && (n % 2 == 0 || rng.Chance(0.3));
        if (hidden) {
          h["hidden"] = true;
          h["trigger"] = 4.0;
        }
        hazards.push_back(h);
        break;
      }
      case Event::Cage:
        hazards.push_back(Hazard("cage", cx + side * 2.0, d));
        break;
      case Event::Key:
        hazards.push_back(Hazard("key", cx + side * 1.8 * rng.Int(0, 1), d));
        break;
    }
  }

  Json l;
  l["level"] = n;
  l["roads"] = Json::array({Json{{"pathPoints", RoadPoints(road)}}});
  double endX = road.X(road.length);
  l["arena"] = Arena(road.length, endX, n, rng);
  l["crowd"] = 1 + (n - 1) / 12;
  l["gates"] = gateRows;
  l["hazards"] = hazards;
  return l;
}

bool HoldsObject(const Json& v) {
  if (v.is_object()) return true;
  if (v.is_array())
    for (const Json& x : v)
      if (HoldsObject(x)) return true;
  return false;
}

// Objects one key a line, indented a space a level; a value with no object
// inside (a point, a road's path, the arena's cells, a row's gate values) on
// one line. The file still reads level by level, key by key, at 55 % of the
// fully indented size, and the game reads it at every start: most of the
// parse went on skipping the indentation of every number.
void Write(const Json& v, int depth, std::string& out) {
  if (!HoldsObject(v)) {
    out += v.dump();
    return;
  }
  const bool object = v.is_object();
  if (v.empty()) {
    out += object ? "{}" : "[]";
    return;
  }
  out += object ? "{\n" : "[\n";
  std::size_t i = 0;
  for (auto it = v.begin(); it != v.end(); ++it, ++i) {
    out.append(std::size_t(depth + 1), ' ');
    if (object) out += Json(it.key()).dump() + ": ";
    Write(*it, depth + 1, out);
    out += i + 1 < v.size() ? ",\n" : "\n";
  }
  out.append(std::size_t(depth), ' ');
  out += object ? "}" : "]";
}

std::string Generate(uint64_t seed) {
  Json levels = Json::array();
  levels.push_back(TutorialLevel());
  for (int n = 2; n <= kLevels; ++n) {
    Rng rng{seed * 1000003ULL + uint64_t(n)};
    levels.push_back(BuildLevel(n, rng));
  }
  Json doc;
  doc["levels"] = levels;
  std::string text;
  Write(doc, 0, text);
  return text + "\n";
}

int Usage() {
  std::cerr << "usage: cf_level_gen [--seed N] [--out FILE | --check FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = kDefaultSeed;
  std::string out, check;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string v = argv[++i];
    if (a == "--seed") {
      try {
        std::size_t used = 0;
        seed = std::stoull(v, &used);
        if (used != v.size()) return Usage();
      } catch (const std::exception&) {
        return Usage();
      }
    } else if (a == "--out") {
      out = v;
    } else if (a == "--check") {
      check = v;
    } else {
      return Usage();
    }
  }
  const std::string text = Generate(seed);
  if (!check.empty()) {
    std::ifstream in(check, std::ios::binary);
    if (!in) {
      std::cerr << "cf_level_gen: cannot read " << check << "\n";
      return 1;
    }
    std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (have != text) {
      std::cerr << "cf_level_gen: " << check << " is not what seed " << seed
                << " generates; regenerate it with cf_level_gen --seed " << seed << " --out " << check << "\n";
      return 1;
    }
    return 0;
  }
  if (out.empty()) {
    std::cout << text;
    return 0;
  }
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  f << text;
  if (!f) {
    std::cerr << "cf_level_gen: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}
