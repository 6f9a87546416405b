#include "core/game_save.h"

#include <cfloat>
#include <cmath>

#include "core/day_time.h"

namespace cf {
namespace {

// ---- writing -----------------------------------------------------------

OrderedJson ToJson(const SoldiersaveMatrix& m) {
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
  void operator()(const char* name, const float& v) { out[name] = double(v); }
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
  if (!j.is_number_integer() && !j.is_number_unsigned()) return "expected an integer, found " + KindName(j);
  if (!IsInt32(j)) return "integer out of the 32-bit range";
  out = j.get<int32_t>();
  return "";
}
std::string ReadValue(const Json& j, float& out) {
  if (!j.is_number()) return "expected a number, found " + KindName(j);
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return "number out of the float range";
  out = float(d);
  return "";
}
std::string ReadValue(const Json& j, SoldierType& out) {
  int32_t i = 0;
  if (std::string why = ReadValue(j, i); !why.empty()) return why;
  if (i != static_cast<int>(SoldierType::Melee) && i != static_cast<int>(SoldierType::Range))
    return "not a soldier type (0 Melee, 1 Range): " + std::to_string(i);
  out = static_cast<SoldierType>(i);
  return "";
}

// Members of a nested record follow the record's own rule: missing keeps the default,
// wrong type keeps the default with a warning.
template <class T>
void ReadMember(const Json& obj, const char* name, T& field, const std::string& path,
                std::vector<std::string>* warnings) {
  auto it = obj.find(name);
  if (it == obj.end()) return;
  std::string why = ReadValue(*it, field);
  if (!why.empty() && warnings) warnings->push_back(path + "." + name + ": " + why + "; kept the default");
}

void ReadRecord(const Json& j, SoldiersaveMatrix& m, const std::string& path, std::vector<std::string>* w) {
  ReadMember(j, "x", m.x, path, w);
  ReadMember(j, "y", m.y, path, w);
  ReadMember(j, "type", m.type, path, w);
  ReadMember(j, "level", m.level, path, w);
}
void ReadRecord(const Json& j, SaveMission& m, const std::string& path, std::vector<std::string>* w) {
  ReadMember(j, "idMission", m.idMission, path, w);
  ReadMember(j, "progressMission", m.progressMission, path, w);
  ReadMember(j, "isGotReward", m.isGotReward, path, w);
}
void ReadRecord(const Json& j, SaveStatue& s, const std::string& path, std::vector<std::string>* w) {
  ReadMember(j, "idStatue", s.idStatue, path, w);
  ReadMember(j, "progress", s.progress, path, w);
  ReadMember(j, "isDone", s.isDone, path, w);
}

struct Reader {
  const Json& in;
  std::vector<std::string>* warnings;

  template <class T>
  void operator()(const char* name, T& field) {
    auto it = in.find(name);
    if (it == in.end()) return;
    T value = field;
    std::string why = Read(*it, value, name);
    if (why.empty())
      field = std::move(value);
    else if (warnings)
      warnings->push_back(std::string(name) + ": " + why + "; kept the fresh value");
  }

 private:
  template <class T>
  std::string Read(const Json& j, T& out, const char*) {
    return ReadValue(j, out);
  }
  std::string Read(const Json& j, std::vector<bool>& out, const char*) {
    if (!j.is_array()) return "expected an array, found " + KindName(j);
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
    std::vector<R> v;
    v.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_object()) return "expected objects in the array, found " + KindName(j[i]);
      R r;
      ReadRecord(j[i], r, std::string(name) + "[" + std::to_string(i) + "]", warnings);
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
  daysMissionCurrent = day - 1;
}

OrderedJson GameSaveToJson(const GameSave& s) {
  OrderedJson j = OrderedJson::object();
  VisitGameSaveFields(s, Writer{j});
  return j;
}

std::string WriteGameSave(const GameSave& s) { return DumpCompact(GameSaveToJson(s)); }

std::optional<GameSave> ReadGameSave(std::string_view text, const GameSave& fresh, std::string& reason,
                                     std::vector<std::string>* warnings) {
  if (text.empty()) {
    reason = "the stored text is empty";
    return std::nullopt;
  }
  auto j = ParseJson(text, &reason);
  if (!j) return std::nullopt;
  if (!j->is_object()) {
    reason = "the stored text holds " + KindName(*j) + ", not a record";
    return std::nullopt;
  }
  GameSave s = fresh;
  VisitGameSaveFields(s, Reader{*j, warnings});
  return s;
}

std::vector<std::string> GameSaveFieldNames() {
  std::vector<std::string> names;
  GameSave s(0, 0);
  VisitGameSaveFields(s, [&](const char* name, auto&) { names.emplace_back(name); });
  return names;
}

}  // namespace cf
