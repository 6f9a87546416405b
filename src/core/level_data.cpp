/*
 * Parses the level table from JSON, checks it and holds the loaded table for the game. Data runs
 * from ReadContentJson through ParseLevels and ParseLevel into LevelData::FillLevel, which keys
 * the levels by number. Within a level the parsers stop at the first fault, report its path and
 * return false; ParseLevels then drops that level and goes on, so one run can report faults in
 * several levels. Levels() loads the table on first use and SetLevelData replaces it. ResolveLevel
 * chooses what to play when the requested number is not in the table.
 */
#include "core/level_data.h"

#include <algorithm>
#include <cstdlib>

#include "platform/log.h"

namespace cf {
namespace {

// What one level may hold: far above any authored level, low enough that a
// broken table cannot exhaust memory when the level is built.
constexpr std::size_t kMaxRoadsPerLevel = 16, kMaxPathPoints = 4096, kMaxGateRows = 256, kMaxHazards = 1024,
                      kMaxEnemiesPerArena = 200, kMaxLevels = 10000;
constexpr int kMaxUnitLevel = 100;
constexpr int64_t kMaxGateValue = 1000;

std::optional<LevelData> gLevels;

Vec3 V(const float p[3]) { return {p[0], p[1], p[2]}; }

// On failure out may be partly written: a bad third number leaves the first two stored. Callers
// therefore read into a scratch array and copy it to the definition only after true.
bool ReadVec3(const nlohmann::json& j, const std::string& path, ContentReport& r, float out[3]) {
  if (!j.is_array() || j.size() != 3) {
    r.Fail(path, "needs a point [x, y, z]");
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (!j[i].is_number()) {
      r.Fail(path + "[" + std::to_string(i) + "]", "needs a number");
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

bool ParseArena(const nlohmann::json& a, const std::string& path, ContentReport& r, ArenaDefinition& out) {
  // The comma operator reports the fault and then yields false, which keeps report and return in
  // one statement throughout these parsers.
  if (!a.is_object()) return r.Fail(path, "needs an object"), false;
  double h = 0;
  if (!ReadNumber(a, "heightAdd", path, r, h)) return false;
  out.heightAdd = float(h);
  auto m = a.find("matrixPos");
  // The outer list is x and the inner one y. The end test must come first, since m may not be
  // dereferenced when the member is absent.
  if (m == a.end() || !m->is_array() || m->size() != kArenaWidth)
    return r.Fail(path + ".matrixPos", "needs 5 columns of 3 cell anchors"), false;
  for (int x = 0; x < kArenaWidth; ++x) {
    const auto& col = (*m)[x];
    // Each level of nesting adds its index, so a bad y in column 2, cell 1 of the first level is
    // reported as levels[0].arena.matrixPos[2][1][1].
    std::string cp = path + ".matrixPos[" + std::to_string(x) + "]";
    if (!col.is_array() || col.size() != kArenaHeight) return r.Fail(cp, "needs 3 cell anchors"), false;
    for (int y = 0; y < kArenaHeight; ++y) {
      float p[3];
      if (!ReadVec3(col[y], cp + "[" + std::to_string(y) + "]", r, p)) return false;
      out.matrixPos[x][y] = V(p);
    }
  }
  // Both points are required. The key is compared as a string_view below because comparing two
  // const char pointers would compare addresses, not text.
  for (const char* key : {"s1", "s2"}) {
    float p[3];
    auto it = a.find(key);
    if (it == a.end()) return r.Fail(path + "." + key, "needs a point [x, y, z]"), false;
    if (!ReadVec3(*it, path + "." + key, r, p)) return false;
    (std::string_view(key) == "s1" ? out.s1 : out.s2) = V(p);
  }
  auto en = a.find("enemies");
  if (en == a.end() || !en->is_array() || en->empty())
    return r.Fail(path + ".enemies", "needs at least one enemy (a battle with none is won before it starts)"), false;
  // The count is checked before the loop, so an oversized list is refused without building its
  // units.
  if (!WithinLimit(en->size(), kMaxEnemiesPerArena, path + ".enemies", r)) return false;
  for (std::size_t i = 0; i < en->size(); ++i) {
    const auto& e = (*en)[i];
    std::string ep = path + ".enemies[" + std::to_string(i) + "]";
    if (!e.is_object()) return r.Fail(ep, "needs an object"), false;
    EnemyUnitDefinition u;
    auto t = e.find("type");
    // This stays empty when the member is absent, is not a string or names no known type, so one
    // test below covers all three.
    std::optional<SoldierType> type;
    if (t != e.end() && t->is_string()) type = ParseSoldierType(t->get<std::string>());
    if (!type) return r.Fail(ep + ".type", "needs \"Melee\" or \"Range\""), false;
    u.type = *type;
    if (!ReadInt(e, "level", ep, r, u.level)) return false;
    if (u.level < 1 || u.level > kMaxUnitLevel)
      return r.Fail(ep + ".level", "must be 1 to " + std::to_string(kMaxUnitLevel)), false;
    float p[3];
    auto pos = e.find("position");
    if (pos == e.end()) return r.Fail(ep + ".position", "needs a point [x, y, z]"), false;
    if (!ReadVec3(*pos, ep + ".position", r, p)) return false;
    u.position = V(p);
    out.enemies.push_back(u);
  }
  return true;
}

bool ParseMotion(const nlohmann::json& m, const std::string& path, ContentReport& r, TrapMotion& out) {
  if (!m.is_object()) return r.Fail(path, "needs an object with offset, period and phase"), false;
  float p[3];
  auto off = m.find("offset");
  if (off == m.end()) return r.Fail(path + ".offset", "needs a point [dx, dy, dz]"), false;
  if (!ReadVec3(*off, path + ".offset", r, p)) return false;
  out.offset = V(p);
  double period = 0;
  if (!ReadNumber(m, "period", path, r, period)) return false;
  if (!(period > 0)) return r.Fail(path + ".period", "must be more than 0 seconds"), false;
  out.period = float(period);
  // The phase may be left out, which keeps the default of TrapMotion; both ends, 0 and 1, are
  // allowed.
  if (m.contains("phase")) {
    double phase = 0;
    if (!ReadNumber(m, "phase", path, r, phase)) return false;
    if (phase < 0 || phase > 1) return r.Fail(path + ".phase", "must be 0 to 1"), false;
    out.phase = float(phase);
  }
  return true;
}

// What the new shaped kinds need of their fields beyond the common reading.
bool ParseHazardShape(const nlohmann::json& h, const std::string& hp, ContentReport& r, HazardDefinition& def) {
  // Looks at the JSON and not at def.size, because a size left at its default cannot be told from
  // one that was written.
  bool sized = h.contains("size");
  if (IsMovingTrapKind(def.kind)) {
    if (!sized) return r.Fail(hp + ".size", "needs the kill box [w, h, d]"), false;
    if (def.size.x <= 0 || def.size.y <= 0 || def.size.z <= 0)
      return r.Fail(hp + ".size", "needs every side more than 0"), false;
    // A moving kind may omit its motion, and def.motion is then left untouched. On other kinds a
    // motion is an error, so a misplaced one does not go unnoticed.
    if (auto m = h.find("motion"); m != h.end()) {
      TrapMotion motion;
      if (!ParseMotion(*m, hp + ".motion", r, motion)) return false;
      def.motion = motion;
    }
  } else if (h.contains("motion")) {
    return r.Fail(hp + ".motion", "only blade, hammer and roller move"), false;
  }
  if (def.kind == "raised") {
    if (!sized) return r.Fail(hp + ".size", "needs [w, h, len]"), false;
    if (def.size.x <= 0 || def.size.y <= 0 || def.size.z <= 0)
      return r.Fail(hp + ".size", "needs a width, height and length more than 0"), false;
  }
  if (def.kind == "split") {
    if (!sized) return r.Fail(hp + ".size", "needs [w, 0, len]"), false;
    // The height is not checked here, since a split is written as [w, 0, len].
    if (def.size.x <= 0 || def.size.z <= 0) return r.Fail(hp + ".size", "needs a width and length more than 0"), false;
    if (def.trigger <= 0)
      return r.Fail(hp + ".trigger", "must be more than 0 (the switch lies before the road)"), false;
  }
  return true;
}

// The level number, roads and arena are required; crowd, gates and hazards may be absent and keep
// their defaults. On false, out is half filled and must be thrown away, as ParseLevels does.
bool ParseLevel(const nlohmann::json& l, const std::string& path, ContentReport& r, LevelDefinition& out) {
  if (!l.is_object()) return r.Fail(path, "needs an object"), false;
  if (!ReadInt(l, "level", path, r, out.level)) return false;
  if (out.level < 1) return r.Fail(path + ".level", "must be 1 or more"), false;
  auto roads = l.find("roads");
  if (roads == l.end() || !roads->is_array() || roads->empty())
    return r.Fail(path + ".roads", "needs at least one road"), false;
  if (!WithinLimit(roads->size(), kMaxRoadsPerLevel, path + ".roads", r)) return false;
  for (std::size_t i = 0; i < roads->size(); ++i) {
    std::string rp = path + ".roads[" + std::to_string(i) + "].pathPoints";
    const auto& road = (*roads)[i];
    // A road that is not an object gets the end iterator, so the next test reports it like one
    // without points.
    auto pts = road.is_object() ? road.find("pathPoints") : road.end();
    if (pts == road.end() || !pts->is_array() || pts->empty()) return r.Fail(rp, "needs at least one point"), false;
    if (!WithinLimit(pts->size(), kMaxPathPoints, rp, r)) return false;
    RoadDefinition def;
    for (std::size_t k = 0; k < pts->size(); ++k) {
      float p[3];
      if (!ReadVec3((*pts)[k], rp + "[" + std::to_string(k) + "]", r, p)) return false;
      def.pathPoints.push_back(V(p));
    }
    out.roads.push_back(std::move(def));
  }
  if (auto c = l.find("crowd"); c != l.end()) {
    if (!ReadInt(l, "crowd", path, r, out.crowd)) return false;
    if (out.crowd < 1 || out.crowd > 1000) return r.Fail(path + ".crowd", "must be 1 to 1000"), false;
  }
  if (auto g = l.find("gates"); g != l.end()) {
    if (!g->is_array()) return r.Fail(path + ".gates", "needs a list of gate rows"), false;
    if (!WithinLimit(g->size(), kMaxGateRows, path + ".gates", r)) return false;
    for (std::size_t i = 0; i < g->size(); ++i) {
      const auto& row = (*g)[i];
      std::string gp = path + ".gates[" + std::to_string(i) + "]";
      if (!row.is_object()) return r.Fail(gp, "needs an object"), false;
      GateRowDefinition def;
      float p[3];
      auto pos = row.find("position");
      if (pos == row.end()) return r.Fail(gp + ".position", "needs a point [x, y, z]"), false;
      if (!ReadVec3(*pos, gp + ".position", r, p)) return false;
      def.position = V(p);
      auto vals = row.find("values");
      if (vals == row.end() || !vals->is_array() || vals->empty() || vals->size() > 2)
        return r.Fail(gp + ".values", "needs one or two gate values"), false;
      for (const auto& v : *vals) {
        if (!v.is_number_integer()) return r.Fail(gp + ".values", "needs whole numbers"), false;
        // IsInt32 goes first so that std::abs sees only values that passed it; the absolute value
        // of the most negative int64 would overflow. Both -1000 and 1000 are accepted, 1001 is
        // not.
        if (!IsInt32(v) || std::abs(v.get<int64_t>()) > kMaxGateValue)
          return r.Fail(gp + ".values", "a gate adds or removes at most " + std::to_string(kMaxGateValue)), false;
        def.values.push_back(v.get<int>());
      }
      out.gates.push_back(std::move(def));
    }
  }
  if (auto hz = l.find("hazards"); hz != l.end()) {
    if (!hz->is_array()) return r.Fail(path + ".hazards", "needs a list of road objects"), false;
    if (!WithinLimit(hz->size(), kMaxHazards, path + ".hazards", r)) return false;
    // A new kind has to be added here and to the message below, and to IsMovingTrapKind and
    // ParseHazardShape if it moves or needs a shape.
    static const char* kKinds[] = {"trap", "blade",  "hammer", "roller", "fall", "pad",
                                   "tnt",  "raised", "split",  "cage",   "free", "key"};
    for (std::size_t i = 0; i < hz->size(); ++i) {
      const auto& h = (*hz)[i];
      std::string hp = path + ".hazards[" + std::to_string(i) + "]";
      if (!h.is_object()) return r.Fail(hp, "needs an object"), false;
      HazardDefinition def;
      auto k = h.find("kind");
      // The string test must precede the comparison, because get<std::string> throws on any other
      // JSON type.
      if (k == h.end() || !k->is_string() ||
          std::none_of(std::begin(kKinds), std::end(kKinds), [&](const char* n) { return k->get<std::string>() == n; }))
        return r.Fail(hp + ".kind",
                      "needs one of trap, blade, hammer, roller, fall, pad, tnt, raised, split, cage, free, key"),
               false;
      def.kind = k->get<std::string>();
      float p[3];
      auto pos = h.find("position");
      if (pos == h.end()) return r.Fail(hp + ".position", "needs a point [x, y, z]"), false;
      if (!ReadVec3(*pos, hp + ".position", r, p)) return false;
      def.position = V(p);
      // Only the form of the size is checked here. Which sides must be positive depends on the
      // kind and is left to ParseHazardShape.
      if (auto sz = h.find("size"); sz != h.end()) {
        if (!ReadVec3(*sz, hp + ".size", r, p)) return false;
        def.size = V(p);
      }
      if (h.contains("radius")) {
        double v = 0;
        if (!ReadNumber(h, "radius", hp, r, v)) return false;
        if (v <= 0) return r.Fail(hp + ".radius", "must be more than 0"), false;
        def.radius = float(v);
      }
      if (h.contains("trigger")) {
        double v = 0;
        if (!ReadNumber(h, "trigger", hp, r, v)) return false;
        def.trigger = float(v);
      }
      if (auto hd = h.find("hidden"); hd != h.end()) {
        if (!hd->is_boolean()) return r.Fail(hp + ".hidden", "needs true or false"), false;
        def.hidden = hd->get<bool>();
      }
      // Must come after kind, size and trigger are stored in def, since the shape rules read them
      // from there.
      if (!ParseHazardShape(h, hp, r, def)) return false;
      out.hazards.push_back(std::move(def));
    }
  }
  auto arena = l.find("arena");
  if (arena == l.end()) return r.Fail(path + ".arena", "needs the arena"), false;
  return ParseArena(*arena, path + ".arena", r, out.arena);
}

}  // namespace

// ParseHazardShape demands a size of these kinds and allows a motion on them alone; its message
// names the same three.
bool IsMovingTrapKind(const std::string& kind) { return kind == "blade" || kind == "hammer" || kind == "roller"; }

// Replaces the whole table. emplace does not overwrite, so the first of two equal numbers stays.
// ParseLevels has already dropped repeats, so this matters for lists that come from elsewhere.
void LevelData::FillLevel(const std::vector<LevelDefinition>& levels) {
  Levels.clear();
  for (const auto& l : levels) {
    if (!Levels.emplace(l.level, l).second)
      Log::Error("LevelData.FillLevel: level " + std::to_string(l.level) + " is listed twice; the first is kept");
  }
}

std::vector<LevelDefinition> ParseLevels(const nlohmann::json& j, ContentReport& r) {
  std::vector<LevelDefinition> out;
  // contains must come before the subscript: on a const JSON object, operator[] with an absent key
  // is undefined behaviour.
  if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array()) {
    r.Fail("levels", "needs a list of levels");
    return out;
  }
  const auto& list = j["levels"];
  if (!WithinLimit(list.size(), kMaxLevels, "levels", r)) return out;
  // Maps each accepted level number to its index in the list, which lets a repeat name the earlier
  // entry and gives the gap check below its sorted order.
  std::map<int, std::size_t> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string path = "levels[" + std::to_string(i) + "]";
    LevelDefinition def;
    // A level dropped here never enters seen, so its number may also be reported as missing: if
    // level 5 of 12 is faulty, both messages appear.
    if (!ParseLevel(list[i], path, r, def)) continue;
    if (auto it = seen.find(def.level); it != seen.end()) {
      r.Fail(path + ".level",
             "repeats level " + std::to_string(def.level) + " of levels[" + std::to_string(it->second) + "]");
      continue;
    }
    seen[def.level] = i;
    out.push_back(std::move(def));
  }
  // The fallback after the last level needs keys 1..N with N - 10 among them.
  int expect = 1;
  // The map runs in ascending order and numbers start at 1, so the first mismatch is a gap. With
  // 1, 2 and 4, expect is 3 when key is 4, and 3 is reported. Later gaps are not listed.
  for (const auto& [key, idx] : seen) {
    if (key != expect) {
      r.Fail("levels", "level numbers must run from 1 without gaps; " + std::to_string(expect) + " is missing");
      break;
    }
    ++expect;
  }
  // The replay starts from N - 10: with 11 levels that is level 1, while 10 levels would give 0,
  // which no level can have.
  if (!seen.empty() && seen.size() < 11)
    r.Fail("levels", "needs at least 11 levels so the replay after the last exists");
  return out;
}

// The file name is filled in only when the caller left it empty. If the document is null the table
// comes back empty, and the reason has to be sought in r.
LevelData LoadLevelData(const std::string& path, ContentReport& r) {
  if (r.file.empty()) r.file = "content/levels.json";
  LevelData data;
  nlohmann::json j = ReadContentJson(path, r);
  if (!j.is_null()) data.FillLevel(ParseLevels(j, r));
  return data;
}

const LevelData& Levels() {
  // The result is stored even when loading found faults, so a failed load is not tried again on
  // each call. The report is local and its messages are dropped here.
  if (!gLevels) {
    ContentReport r;
    gLevels = LoadLevelData(ContentPath("levels.json"), r);
  }
  return *gLevels;
}

// A reference obtained from Levels() sees the new table afterwards, but references to single
// levels inside the old one must not be used any more.
void SetLevelData(LevelData data) { gLevels = std::move(data); }

LevelChoice ResolveLevel(const LevelData& data, int requested, int overrideLevel) {
  LevelChoice c;
  // A level that exists is played as asked, with fellBack and newSaveLevel left at their defaults.
  if (data.Levels.count(requested)) {
    c.key = requested;
    return c;
  }
  c.fellBack = true;
  // With no levels at all there is nothing to choose: fellBack is set and the key keeps its
  // default, so callers must not assume that the key exists.
  if (data.Levels.empty()) return c;
  int n = static_cast<int>(data.Levels.size());
  // overrideLevel is only compared with -1; its own number is not played. With 30 levels and 31
  // requested, -1 gives level 20 and any other value gives level 30.
  int key = overrideLevel == -1 ? n - 10 : n;
  // Reached when the table is too short or has gaps. With 8 levels and -1 the key would be -2, so
  // the highest level, 8, is taken.
  if (!data.Levels.count(key)) {
    int highest = data.Levels.rbegin()->first;
    Log::Error("LevelManager: fallback level " + std::to_string(key) + " does not exist either; playing level " +
               std::to_string(highest));
    key = highest;
  }
  c.key = key;
  c.newSaveLevel = key;
  return c;
}

}  // namespace cf
