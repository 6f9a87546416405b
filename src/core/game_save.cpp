/*
 * Turns a GameSave into compact JSON text and reads it back, with VisitGameSaveFields handing each
 * field's name and value to a visitor. Writer builds a JSON tree from the fields, while TextWriter
 * appends the text directly. ReadGameSave checks the text's size, parses it and runs Reader over a
 * copy of a fresh save. The readers share one ReadState: a value of the wrong shape marks the
 * whole record damaged and no save is returned, while a number outside its range is pulled back
 * with a warning.
 */
#include "core/game_save.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/day_time.h"

namespace cf {
namespace {

// ---- writing -----------------------------------------------------------

OrderedJson ToJson(const SoldiersaveMatrix& m) {
  // The ordered object keeps members in insertion order, so this order has to match the matching
  // TextWriter::Record.
  OrderedJson j = OrderedJson::object();
  j["x"] = m.x;
  j["y"] = m.y;
  j["type"] = static_cast<int>(m.type);
  j["level"] = m.level;
  return j;
}
OrderedJson ToJson(const SaveMission& m) {
  OrderedJson j = OrderedJson::object();
  j["idMission"] = m.idMission;
  j["progressMission"] = double(m.progressMission);
  j["isGotReward"] = m.isGotReward;
  return j;
}
OrderedJson ToJson(const SaveStatue& s) {
  OrderedJson j = OrderedJson::object();
  j["idStatue"] = s.idStatue;
  j["progress"] = s.progress;
  j["isDone"] = s.isDone;
  return j;
}

struct Writer {
  OrderedJson& out;
  void operator()(const char* name, const bool& v) { out[name] = v; }
  void operator()(const char* name, const int32_t& v) { out[name] = v; }
  // Widening to double is exact, so narrowing on load gives the same float: 0.1f is stored as
  // 0.10000000149011612 and reads back as 0.1f.
  void operator()(const char* name, const float& v) { out[name] = double(v); }
  // A list of booleans needs its own overload because its elements are plain values, with no
  // ToJson to turn them into objects.
  void operator()(const char* name, const std::vector<bool>& v) {
    OrderedJson a = OrderedJson::array();
    for (bool b : v) a.push_back(b);
    out[name] = std::move(a);
  }
  template <class R>
  void operator()(const char* name, const std::vector<R>& v) {
    OrderedJson a = OrderedJson::array();
    for (const R& r : v) a.push_back(ToJson(r));
    out[name] = std::move(a);
  }
};

// ---- reading -----------------------------------------------------------
// Each reader leaves `out` alone and returns the reason when the value does not fit.

std::string ReadValue(const Json& j, bool& out) {
  if (!j.is_boolean()) return "expected a boolean, found " + KindName(j);
  out = j.get<bool>();
  return "";
}
std::string ReadValue(const Json& j, int32_t& out) {
  // A number written with a fraction, even 5.0, parses as floating point and is refused here
  // rather than truncated.
  if (!j.is_number_integer() && !j.is_number_unsigned()) return "expected an integer, found " + KindName(j);
  // Checked before the conversion, since get would narrow 4294967297 without complaint.
  if (!IsInt32(j)) return "integer out of the 32-bit range";
  out = j.get<int32_t>();
  return "";
}
std::string ReadValue(const Json& j, float& out) {
  if (!j.is_number()) return "expected a number, found " + KindName(j);
  double d = j.get<double>();
  // The comparison is made in double, before narrowing: 1e39 fits a double but lies above the
  // largest float, about 3.4e38.
  if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return "number out of the float range";
  out = float(d);
  return "";
}
// Reads through the integer overload first and casts only after the check, so the enum never
// receives a number outside its two values.
std::string ReadValue(const Json& j, SoldierType& out) {
  int32_t i = 0;
  if (std::string why = ReadValue(j, i); !why.empty()) return why;
  if (i != static_cast<int>(SoldierType::Melee) && i != static_cast<int>(SoldierType::Range))
    return "not a soldier type (0 Melee, 1 Range): " + std::to_string(i);
  out = static_cast<SoldierType>(i);
  return "";
}

// What a sound record may hold. Values the game could never have written (a
// level of 2^31-1, gold in the minus) are clamped into these ranges, so the
// arithmetic on them stays far from overflow; a list longer than its cap
// means the record is damaged.
struct Range {
  const char* name;
  int64_t lo, hi;
};
// Two values at this bound add up to 2,000,000,000, which still fits in 32 bits (2,147,483,647).
constexpr int64_t kBig = 1'000'000'000;
// Names must match exactly what VisitGameSaveFields passes. An integer field with no row here is
// accepted as it stands, so renaming a field without its row silently drops the clamp.
constexpr Range kRanges[] = {
    {"gold", 0, INT32_MAX},
    {"bricks", 0, INT32_MAX},
    {"volumeMusic", 0, 100},
    {"volumeSound", 0, 100},
    {"levelChallenge", 1, 1'000'000},
    {"allLevelChallengeWin", 1, 1'000'000},
    {"level", 1, 1'000'000},
    {"allLevelWin", 1, 1'000'000},
    {"newestMeleeId", 1, 1000},
    {"newestRangeId", 1, 1000},
    {"countBuyMeleeGold", 0, 1'000'000},
    {"countBuyRangerGold", 0, 1'000'000},
    {"countFreeMelee", 0, 1'000'000},
    {"countFreeRanger", 0, 1'000'000},
    {"keyCollected", 0, 1000},
    {"starRate", -1, 5},
    {"daysPlayed", 0, kBig},
    {"totalDays", -kBig, kBig},
    {"totalSession", 0, kBig},
    {"amountInterWatched", 0, kBig},
    {"amountRewardWatched", 0, kBig},
    {"TrackRetryCurrentLevel", 0, kBig},
    {"amountLoseCurrentLevel", 0, kBig},
    {"idStatueUnlock", 1, 1000},
    {"countPlayedChallengeInDay", 0, kBig},
    {"snowBoosterAmount", 0, kBig},
    {"spaceStoneAmount", 0, kBig},
    // Day and hour numbers, the spin moment: any 32-bit value is a moment.
};
constexpr std::size_t kMaxListEntries = 256;
constexpr float kMinSpeedGame = 0.1f, kMaxSpeedGame = 10.0f;

// Compares text, not pointers, as the visitor's name and the table's name are separate strings.
// Null means the field has no limits.
const Range* RangeOf(const char* name) {
  for (const Range& r : kRanges)
    if (std::strcmp(r.name, name) == 0) return &r;
  return nullptr;
}

// Reading one record: the first structural fault makes the record damaged;
// out-of-range numbers are clamped with a warning.
struct ReadState {
  std::vector<std::string>* warnings;
  std::string damage;  // empty while the record is sound
  void Damage(const std::string& path, const std::string& why) {
    // Reading goes on after a fault, so only the first one is kept; later ones may not replace the
    // reason.
    if (damage.empty()) damage = path + ": " + why;
  }
  void Warn(const std::string& text) {
    if (warnings) warnings->push_back(text);
  }
};

template <class T>
void ReadMember(const Json& obj, const char* name, T& field, const std::string& path, ReadState& st) {
  auto it = obj.find(name);
  // An absent member keeps the default of its struct and is not reported, unlike an absent
  // top-level field, which Reader collects in missing.
  if (it == obj.end()) return;
  std::string why = ReadValue(*it, field);
  if (!why.empty()) st.Damage(path + "." + name, why);
}

// The bounds are 64-bit but must themselves fit in 32 bits, or the cast back would change them. A
// soldier level of 5000 with bounds 1..1000 becomes 1000 and leaves one warning.
void ClampMember(int32_t& v, int64_t lo, int64_t hi, const std::string& path, ReadState& st) {
  if (v >= lo && v <= hi) return;
  st.Warn(path + ": " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi) +
          "; clamped");
  v = int32_t(std::clamp<int64_t>(v, lo, hi));
}

void ReadRecord(const Json& j, SoldiersaveMatrix& m, const std::string& path, ReadState& st) {
  ReadMember(j, "x", m.x, path, st);
  ReadMember(j, "y", m.y, path, st);
  ReadMember(j, "type", m.type, path, st);
  ReadMember(j, "level", m.level, path, st);
  ClampMember(m.level, 1, 1000, path + ".level", st);
}
void ReadRecord(const Json& j, SaveMission& m, const std::string& path, ReadState& st) {
  ReadMember(j, "idMission", m.idMission, path, st);
  ReadMember(j, "progressMission", m.progressMission, path, st);
  ReadMember(j, "isGotReward", m.isGotReward, path, st);
}
void ReadRecord(const Json& j, SaveStatue& s, const std::string& path, ReadState& st) {
  ReadMember(j, "idStatue", s.idStatue, path, st);
  ReadMember(j, "progress", s.progress, path, st);
  ReadMember(j, "isDone", s.isDone, path, st);
  ClampMember(s.progress, 0, kBig, path + ".progress", st);
}

// The visitor for loading. For each field it looks up the name, reads into a copy, clamps the copy
// and only then stores it.
struct Reader {
  const Json& in;
  ReadState& st;
  std::vector<std::string> missing;

  template <class T>
  void operator()(const char* name, T& field) {
    auto it = in.find(name);
    if (it == in.end()) {
      missing.emplace_back(name);
      return;
    }
    // Starts from the present value and works on the side, so a value that fails to read leaves
    // the field untouched.
    T value = field;
    std::string why = Read(*it, value, name);
    if (!why.empty()) {
      st.Damage(name, why);
      return;
    }
    Clamp(name, value);
    field = std::move(value);
  }

 private:
  void Clamp(const char* name, int32_t& v) {
    if (const Range* r = RangeOf(name)) ClampMember(v, r->lo, r->hi, name, st);
  }
  // Applies to every top-level float whatever its name, so a new float field with other limits
  // needs its own case. The warning spells out the limits as text and must change with the
  // constants. A value of 25 becomes 10.
  void Clamp(const char* name, float& v) {
    if (v >= kMinSpeedGame && v <= kMaxSpeedGame) return;
    st.Warn(std::string(name) + ": " + std::to_string(v) + " is outside 0.1..10; clamped");
    v = std::clamp(v, kMinSpeedGame, kMaxSpeedGame);
  }
  // Booleans and lists have nothing to clamp here; numbers inside list records are clamped by
  // ReadRecord.
  template <class T>
  void Clamp(const char*, T&) {}

  template <class T>
  std::string Read(const Json& j, T& out, const char*) {
    return ReadValue(j, out);
  }
  std::string Read(const Json& j, std::vector<bool>& out, const char*) {
    if (!j.is_array()) return "expected an array, found " + KindName(j);
    if (j.size() > kMaxListEntries) return std::to_string(j.size()) + " entries, over the cap of 256";
    // Filled locally and moved out at the end, so a bad entry never leaves half a list behind.
    std::vector<bool> v;
    for (const auto& e : j) {
      if (!e.is_boolean()) return "expected booleans in the array, found " + KindName(e);
      v.push_back(e.get<bool>());
    }
    out = std::move(v);
    return "";
  }
  template <class R>
  std::string Read(const Json& j, std::vector<R>& out, const char* name) {
    if (!j.is_array()) return "expected an array, found " + KindName(j);
    if (j.size() > kMaxListEntries) return std::to_string(j.size()) + " entries, over the cap of 256";
    std::vector<R> v;
    v.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_object()) return "expected objects in the array, found " + KindName(j[i]);
      R r;
      // The path names the entry, as in list[3].level. A fault inside an entry goes to the shared
      // state, not to this function's result, so the loop continues and ReadGameSave refuses the
      // record afterwards.
      ReadRecord(j[i], r, std::string(name) + "[" + std::to_string(i) + "]", st);
      v.push_back(r);
    }
    out = std::move(v);
    return "";
  }
};

}  // namespace

GameSave::GameSave() : GameSave(DayNumber(), HourNumber()) {}

GameSave::GameSave(int32_t day, int32_t hour) {
  timeInstall = day;
  timeLastOpen = day;
  timeLastOfflineEarningShow = hour;
  daysMissionFirst = day;
  // Starts one day behind daysMissionFirst: day 100 gives 99, so the two differ in a fresh save.
  daysMissionCurrent = day - 1;
}

OrderedJson GameSaveToJson(const GameSave& s) {
  OrderedJson j = OrderedJson::object();
  VisitGameSaveFields(s, Writer{j});
  return j;
}

namespace {

// The stored text written straight from the fields, byte for byte what
// dumping GameSaveToJson gives (members in field order, compact): a level's
// last frame saves more than once (the end popup, the advert's pause and
// resume), and building and freeing the json tree each time was most of
// that frame. Numbers that are not whole go through the json library's own
// formatting, so a float reads back exactly as before.
class TextWriter {
 public:
  explicit TextWriter(std::string& out) : out_(out) {}
  void operator()(const char* name, const bool& v) {
    Key(name);
    Bool(v);
  }
  void operator()(const char* name, const int32_t& v) {
    Key(name);
    Int(v);
  }
  void operator()(const char* name, const float& v) {
    Key(name);
    Real(v);
  }
  void operator()(const char* name, const std::vector<bool>& v) {
    List(name, v, [&](bool b) { Bool(b); });
  }
  template <class R>
  void operator()(const char* name, const std::vector<R>& v) {
    List(name, v, [&](const R& r) { Record(r); });
  }
  // Call once, after the last field. If no field was written the opening brace is still due, so
  // both are added.
  void Close() { out_ += first_ ? "{}" : "}"; }

 private:
  // The first field opens the object and later ones add a comma: a=1 and b=2 give {"a":1,"b":2
  // until Close ends it.
  void Key(const char* name) {
    out_ += first_ ? "{\"" : ",\"";
    first_ = false;
    out_ += name;  // field names are plain identifiers: nothing to escape
    out_ += "\":";
  }
  template <class V, class Each>
  void List(const char* name, const V& v, const Each& each) {
    Key(name);
    out_ += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out_ += ',';
      each(v[i]);
    }
    out_ += ']';
  }
  void Bool(bool v) { out_ += v ? "true" : "false"; }
  void Int(int32_t v) {
    char buf[16];  // "-2147483648" fits
    // to_chars writes no terminator; the pointer it returns marks the end of the digits to append.
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  }
  void Real(float v) { out_ += DumpCompact(OrderedJson(double(v))); }
  // Nested records pass their own first flag, because first_ tracks commas of the outer object
  // only.
  void Field(const char* name, int32_t v, bool first = false) {
    out_ += first ? "{\"" : ",\"";
    out_ += name;
    out_ += "\":";
    Int(v);
  }
  // A new record member must be added here, in ToJson and in ReadRecord together, or the two
  // written forms differ or the value is lost on load.
  void Record(const SoldiersaveMatrix& m) {
    Field("x", m.x, true);
    Field("y", m.y);
    Field("type", static_cast<int>(m.type));
    Field("level", m.level);
    out_ += '}';
  }
  void Record(const SaveMission& m) {
    Field("idMission", m.idMission, true);
    out_ += ",\"progressMission\":";
    Real(m.progressMission);
    out_ += ",\"isGotReward\":";
    Bool(m.isGotReward);
    out_ += '}';
  }
  void Record(const SaveStatue& st) {
    Field("idStatue", st.idStatue, true);
    Field("progress", st.progress);
    out_ += ",\"isDone\":";
    Bool(st.isDone);
    out_ += '}';
  }

  std::string& out_;
  bool first_ = true;
};

}  // namespace

std::string WriteGameSave(const GameSave& s) {
  std::string text;
  text.reserve(2048);
  TextWriter w(text);
  VisitGameSaveFields(s, w);
  w.Close();
  return text;
}

// Returns no save and sets reason on refusal. Warnings may be null, and may already hold entries
// from clamping when the record is refused.
std::optional<GameSave> ReadGameSave(std::string_view text, const GameSave& fresh, std::string& reason,
                                     std::vector<std::string>* warnings) {
  if (text.empty()) {
    reason = "the stored text is empty";
    return std::nullopt;
  }
  // Tested before parsing, so an oversized text costs no parse.
  if (text.size() > kMaxGameSaveBytes) {
    reason = "the stored text is " + std::to_string(text.size()) + " bytes, over the cap of " +
             std::to_string(kMaxGameSaveBytes);
    return std::nullopt;
  }
  auto j = ParseJson(text, &reason);
  if (!j) return std::nullopt;
  if (!j->is_object()) {
    reason = "the stored text holds " + KindName(*j) + ", not a record";
    return std::nullopt;
  }
  GameSave s = fresh;
  ReadState st{warnings, {}};
  Reader reader{*j, st, {}};
  VisitGameSaveFields(s, reader);
  if (!st.damage.empty()) {
    reason = st.damage;
    return std::nullopt;
  }
  // Every record the game writes names every field, isNew first among them.
  if (j->find("isNew") == j->end()) {
    // Without this, an empty object would load as a save made wholly of fresh values.
    reason = "the record has no isNew";
    return std::nullopt;
  }
  if (!reader.missing.empty()) {
    // Fields missing beside members nobody knows: a mangled name, not an older version.
    std::vector<std::string> names = GameSaveFieldNames();
    // Unknown members matter only when a field is missing. With gold absent, a stray gokd refuses
    // the record; without a stray, gold keeps its fresh value and a warning is added. A complete
    // record with an extra member loads.
    for (const auto& [key, value] : j->items()) {
      if (std::find(names.begin(), names.end(), key) == names.end()) {
        reason = "'" + reader.missing.front() + "' is missing and '" + key + "' is not a field";
        return std::nullopt;
      }
    }
    for (const auto& m : reader.missing) st.Warn(m + ": missing; kept the fresh value");
  }
  return s;
}

std::vector<std::string> GameSaveFieldNames() {
  std::vector<std::string> names;
  // Fixed numbers suffice for this throwaway save, as only the names are collected, in visiting
  // order.
  GameSave s(0, 0);
  VisitGameSaveFields(s, [&](const char* name, auto&) { names.emplace_back(name); });
  return names;
}

}  // namespace cf
