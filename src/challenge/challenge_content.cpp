/*
 * Turns the JSON tables of the wave-defence mode into one ChallengeContent and holds the copy the
 * game runs on. Parsing goes top down: ReadList walks a named array and hands each entry, with its
 * path, to a callback that fills a local row and stores it only after its checks pass, so a
 * rejected entry leaves no half-built row behind. Problems are collected in a ContentReport while
 * the other tables are still read, so content and errors can come back together. Challenge() loads
 * on first use and registers the animation controllers, and SetChallengeContent fills the same
 * global in its place.
 */
#include "challenge/challenge_content.h"

#include <optional>

#include "platform/animation.h"
#include "platform/log.h"
#include "platform/random.h"

namespace cf {
namespace {

// Empty until the first call of Challenge() or SetChallengeContent(). Once it is filled,
// Challenge() does not read the file again.
std::optional<ChallengeContent> gContent;

// Builds the paths shown in the report: At("stages[2].waves", 0) gives "stages[2].waves[0]". The
// index is the zero-based position in the JSON list.
std::string At(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// With optional set, an absent key counts as success and out keeps the value it came with, which
// is how the defaults in the structs survive. A key that is present must still read as a number,
// and out is not written when that fails.
bool ReadFloat(const Json& o, const char* key, const std::string& path, ContentReport& r, float& out,
               bool optional = false) {
  if (optional && !o.contains(key)) return true;
  double d = 0;
  if (!ReadNumber(o, key, path, r, d)) return false;
  out = float(d);
  return true;
}

// An absent colour is accepted and leaves the default in out. The type test has to come before
// get<std::string>(), which needs a JSON string.
bool ReadColor(const Json& o, const char* key, const std::string& path, ContentReport& r, Color& out) {
  if (!o.contains(key)) return true;
  const Json& v = o[key];
  if (!v.is_string() || !Color::FromHex(v.get<std::string>().c_str(), out)) {
    r.Fail(path + "." + key, "needs a colour like \"#4aa3df\"");
    return false;
  }
  return true;
}

// The whole look may be absent, since ChallengeLook carries defaults. Parsing stops at the first
// bad key and may already have changed part of look, so a caller has to drop the row when this
// returns false.
bool ParseLook(const Json& o, const std::string& path, ContentReport& r, ChallengeLook& look) {
  if (!o.contains("look")) return true;
  const Json& l = o["look"];
  const std::string p = path + ".look";
  if (!l.is_object()) return r.Fail(p, "needs an object"), false;
  if (!ReadColor(l, "body", p, r, look.body) || !ReadColor(l, "trim", p, r, look.trim) ||
      !ReadColor(l, "armour", p, r, look.armour))
    return false;
  if (!ReadFloat(l, "scale", p, r, look.scale, true)) return false;
  if (look.scale <= 0) return r.Fail(p + ".scale", "must be above 0"), false;
  if (l.contains("armourKind") && !ReadString(l, "armourKind", p, r, look.armourKind)) return false;
  if (l.contains("weapon") && !ReadString(l, "weapon", p, r, look.weapon)) return false;
  return true;
}

// The name "none" is legal only with allowNone. A wave uses it to say that it has no closing boss,
// while a mini-boss must be a real one and a row of the boss table uses its id as an index.
bool ParseBossName(const Json& v, const std::string& path, ContentReport& r, BossId& out, bool allowNone) {
  if (!v.is_string()) return r.Fail(path, "needs a boss name (banXa1, banXa2, tank, hoiMau, trieuHoi)"), false;
  auto b = ParseBossId(v.get<std::string>());
  if (!b || (!allowNone && *b == BossId::none))
    return r.Fail(path, "'" + v.get<std::string>() + "' is not a boss (banXa1, banXa2, tank, hoiMau, trieuHoi)"), false;
  out = *b;
  return true;
}

bool ParseWave(const Json& w, const std::string& path, ContentReport& r, WaveData& out) {
  if (!w.is_object()) return r.Fail(path, "needs an object"), false;
  if (w.contains("boss") && !ParseBossName(w["boss"], path + ".boss", r, out.boss, true)) return false;
  // The three boss values are required once a boss is named, and they are not read at all when
  // there is none.
  if (out.boss != BossId::none) {
    if (!ReadInt(w, "bossHealth", path, r, out.bossHealth) || !ReadInt(w, "bossDamage", path, r, out.bossDamage) ||
        !ReadFloat(w, "bossSpeed", path, r, out.bossSpeed))
      return false;
    if (out.bossHealth <= 0) return r.Fail(path + ".bossHealth", "a boss needs health above 0"), false;
    if (out.bossDamage < 0) return r.Fail(path + ".bossDamage", "must not be negative"), false;
    if (out.bossSpeed <= 0) return r.Fail(path + ".bossSpeed", "a boss that never walks never reaches the wall"), false;
  }
  if (w.contains("minibosses")) {
    const Json& m = w["minibosses"];
    if (!m.is_array()) return r.Fail(path + ".minibosses", "needs a list of boss names"), false;
    for (std::size_t i = 0; i < m.size(); ++i) {
      BossId b{};
      if (!ParseBossName(m[i], At(path + ".minibosses", i), r, b, false)) return false;
      // Repeats are kept, as each entry is one mini-boss to spawn. All of them share the single
      // set of miniBoss values read below.
      out.minibosses.push_back(b);
    }
  }
  if (!out.minibosses.empty()) {
    if (!ReadInt(w, "miniBossHealth", path, r, out.miniBossHealth) ||
        !ReadInt(w, "miniBossDamage", path, r, out.miniBossDamage) ||
        !ReadFloat(w, "miniBossSpeed", path, r, out.miniBossSpeed))
      return false;
    if (out.miniBossHealth <= 0) return r.Fail(path + ".miniBossHealth", "must be above 0"), false;
    if (out.miniBossDamage < 0) return r.Fail(path + ".miniBossDamage", "must not be negative"), false;
    if (out.miniBossSpeed <= 0) return r.Fail(path + ".miniBossSpeed", "must be above 0"), false;
  }
  if (!ReadFloat(w, "timeBetweenTwoSpawn", path, r, out.timeBetweenTwoSpawn, true)) return false;
  if (out.timeBetweenTwoSpawn <= 0) return r.Fail(path + ".timeBetweenTwoSpawn", "must be above 0"), false;
  if (!w.contains("enemies") || !w["enemies"].is_array())
    return r.Fail(path + ".enemies", "needs a list of {nemyType, count}"), false;
  const Json& es = w["enemies"];
  for (std::size_t i = 0; i < es.size(); ++i) {
    const std::string p = At(path + ".enemies", i);
    if (!es[i].is_object()) return r.Fail(p, "needs an object"), false;
    std::string kind;
    EnemyTypeSetting s;
    if (!ReadString(es[i], "nemyType", p, r, kind) || !ReadInt(es[i], "count", p, r, s.count)) return false;
    auto k = ParseEnemyType(kind);
    if (!k) return r.Fail(p + ".nemyType", "'" + kind + "' is not an enemy kind (enemy1 .. enemy12)"), false;
    if (s.count <= 0) return r.Fail(p + ".count", "must be above 0"), false;
    s.nemyType = *k;
    out.enemies.push_back(s);
  }
  // The closing boss does not count as a spawn here, so a wave holding only a boss is rejected. An
  // empty enemies list is fine as long as there is a mini-boss.
  if (out.normalCount() + int(out.minibosses.size()) == 0)
    return r.Fail(path, "a wave needs at least one enemy or mini-boss to spawn"), false;
  return true;
}

// The order of the steps matters: the waves come first because a chest's waveIndex is checked
// against their number, and the draw check comes last because it needs both waves and chests. Any
// failure returns false with out partly filled, and the caller then discards it.
bool ParseStage(const Json& s, const std::string& path, ContentReport& r, LevelData_challenge& out) {
  if (!s.is_object()) return r.Fail(path, "needs an object"), false;
  if (s.contains("isHardWave") && !ReadBool(s, "isHardWave", path, r, out.isHardWave)) return false;
  if (!ReadFloat(s, "runSpeed", path, r, out.runSpeed, true)) return false;
  if (out.runSpeed <= 0) return r.Fail(path + ".runSpeed", "must be above 0"), false;
  if (!s.contains("waves") || !s["waves"].is_array() || s["waves"].empty())
    return r.Fail(path + ".waves", "needs at least one wave"), false;
  for (std::size_t i = 0; i < s["waves"].size(); ++i) {
    WaveData w;
    if (!ParseWave(s["waves"][i], At(path + ".waves", i), r, w)) return false;
    out.waves.push_back(std::move(w));
  }
  if (s.contains("GiftConfig")) {
    const Json& g = s["GiftConfig"];
    if (!g.is_array()) return r.Fail(path + ".GiftConfig", "needs a list"), false;
    for (std::size_t i = 0; i < g.size(); ++i) {
      const std::string p = At(path + ".GiftConfig", i);
      GiftConfig c;
      if (!g[i].is_object()) return r.Fail(p, "needs an object"), false;
      if (!ReadInt(g[i], "waveIndex", p, r, c.waveIndex)) return false;
      // A chest in a wave the stage does not have would never be handed out,
      // and every later chest would wait behind it.
      if (c.waveIndex < 1 || c.waveIndex > int(out.waves.size()))
        return r.Fail(p + ".waveIndex", "must name a wave of the stage (1.." + std::to_string(out.waves.size()) + ")"),
               false;
      if (!g[i].contains("typeGift") || !g[i]["typeGift"].is_array() || g[i]["typeGift"].empty())
        return r.Fail(p + ".typeGift", "needs at least one gift kind (gold, snow, spaceStone)"), false;
      for (std::size_t k = 0; k < g[i]["typeGift"].size(); ++k) {
        const Json& t = g[i]["typeGift"][k];
        // An entry that is not a string becomes nullopt, so it takes the same error path as an
        // unknown name.
        auto kind = t.is_string() ? ParseTypeGift(t.get<std::string>()) : std::nullopt;
        if (!kind) return r.Fail(At(p + ".typeGift", k), "is not a gift kind (gold, snow, spaceStone)"), false;
        c.typeGift.push_back(*kind);
      }
      out.giftConfig.push_back(std::move(c));
    }
  }
  // The draws of each wave must be able to end.
  for (std::size_t i = 0; i < out.waves.size(); ++i) {
    const WaveData& w = out.waves[i];
    bool chest = false;
    // waveIndex counts from 1 and i from 0: a chest with waveIndex 3 belongs to waves[2].
    for (const GiftConfig& c : out.giftConfig) chest = chest || c.waveIndex == int(i) + 1;
    std::string why;
    const int m = w.normalCount() + int(w.minibosses.size());
    if (!DrawsCanEnd(m, int(w.minibosses.size()), chest, &why)) {
      r.Fail(At(path + ".waves", i), why);
      return false;
    }
  }
  return true;
}

// Calls each(entry, path) for every entry of the list at key and returns whether all succeeded. A
// missing list, or one shorter than minSize, is reported and no callback runs. minSize counts
// entries before they are checked, so 30 stages with one bad one pass the size test and leave 29
// in the table.
template <class F>
bool ReadList(const Json& j, const char* key, ContentReport& r, std::size_t minSize, F&& each) {
  if (!j.contains(key) || !j[key].is_array()) return r.Fail(key, "needs a list"), false;
  const Json& list = j[key];
  if (list.size() < minSize) {
    r.Fail(key, "needs at least " + std::to_string(minSize) + " entries, has " + std::to_string(list.size()));
    return false;
  }
  bool ok = true;
  // each() stands left of && so that it runs even after an earlier entry failed. With the operands
  // swapped, the first bad entry would hide the errors of the later ones.
  for (std::size_t i = 0; i < list.size(); ++i) ok = each(list[i], At(key, i)) && ok;
  return ok;
}

void ParseShooters(const Json& j, const char* key, ContentReport& r, std::vector<ShooterDef>& out) {
  ReadList(j, key, r, 10, [&](const Json& e, const std::string& p) {
    ShooterDef d;
    // The id is the row's position in out, not in the JSON list, so ids stay equal to vector
    // indexes even when a bad row was dropped.
    d.id = int(out.size());
    if (!e.is_object() || !ReadInt(e, "damage", p, r, d.damage))
      return e.is_object() ? false : (r.Fail(p, "needs an object"), false);
    if (d.damage <= 0) return r.Fail(p + ".damage", "must be above 0"), false;
    out.push_back(d);
    return true;
  });
}

}  // namespace

int WaveData::normalCount() const {
  int n = 0;
  for (const auto& e : enemies) n += e.count;
  return n;
}

// For m = 20 the products are 2 and 6, so the window is {2, 6} and holds the four ordinals 2, 3, 4
// and 5. A very small wave has an empty window: m = 1 gives 0.1 and 0.3, which both round to 0.
std::pair<int, int> DrawWindow(int m) {
  const float lo = 0.1f * float(m), hi = 0.3f * float(m);
  return {RoundToInt(lo), RoundToInt(hi)};
}

// With m = 20 and k = 2 the window holds 4 ordinals and 3 * 2 - 2 = 4 are needed, so the wave
// passes. With m = 10 the window is {1, 3}, only 2 wide, and the same two mini-bosses are refused.
bool DrawsCanEnd(int m, int k, bool chest, std::string* why) {
  auto [lo, hi] = DrawWindow(m);
  const int w = hi - lo;
  // Always returns false, so a failing check can store its reason and leave in one statement. A
  // caller that passes no why gets only the verdict.
  const auto say = [&](const std::string& s) {
    if (why) *why = s;
    return false;
  };
  // One pick always succeeds; each later one may find three ordinals shut per pick before it.
  if (k >= 2 && w < 3 * k - 2)
    return say("a wave of " + std::to_string(m) + " spawns draws its " + std::to_string(k) + " mini-bosses from " +
               std::to_string(w) + " ordinals, needs " + std::to_string(3 * k - 2) +
               " (more enemies or fewer mini-bosses)");
  // This test decides only for a single mini-boss, where a chest needs 2 ordinals. From k = 2 on,
  // the test above already asks for at least as much: 4 against 3 for k = 2.
  if (chest && k >= 1 && w < k + 1)
    return say("a chest wave of " + std::to_string(m) + " spawns with " + std::to_string(k) +
               " mini-boss(es) draws from " + std::to_string(w) + " ordinals, needs " + std::to_string(k + 1));
  return true;
}

// Each table is parsed on its own, so an error in one does not stop the next. Whether the content
// is complete can be told only from the report, not from the returned value.
ChallengeContent ParseChallengeContent(const Json& j, ContentReport& r) {
  ChallengeContent c;
  if (!j.is_object()) {
    r.Fail("", "needs an object");
    return c;
  }
  if (j.contains("rangeAttack")) {
    ReadFloat(j, "rangeAttack", "", r, c.rangeAttack);
  }
  if (j.contains("bulletSpeed")) ReadFloat(j, "bulletSpeed", "", r, c.bulletSpeed);
  // An absent or unreadable key keeps its default, while a negative number is reported and
  // replaced by 0. For runGoldCapUnits that 0 means no limit.
  for (auto [key, out] : {std::pair{"killGoldNormal", &c.killGoldNormal}, std::pair{"killGoldBoss", &c.killGoldBoss},
                          std::pair{"runGoldCapUnits", &c.runGoldCapUnits}})
    if (j.contains(key) && ReadFloat(j, key, "", r, *out) && *out < 0) {
      r.Fail(key, "must not be negative");
      *out = 0;
    }
  ReadList(j, "stages", r, 30, [&](const Json& e, const std::string& p) {
    LevelData_challenge s;
    if (!ParseStage(e, p, r, s)) return false;
    c.levels.push_back(std::move(s));
    return true;
  });
  ReadList(j, "rewardPassStages", r, 30, [&](const Json& e, const std::string& p) {
    RewardPassStage s;
    if (!e.is_object()) return r.Fail(p, "needs an object"), false;
    if (!ReadFloat(e, "earnGoldSpawn", p, r, s.earnGoldSpawn) || !ReadInt(e, "earnCubeAmount", p, r, s.earnCubeAmount))
      return false;
    if (s.earnGoldSpawn < 0 || s.earnCubeAmount < 0) return r.Fail(p, "rewards must not be negative"), false;
    c.rewardPassStages.push_back(s);
    return true;
  });
  ReadList(j, "amoutNeedKillToLevelUp", r, 1, [&](const Json& e, const std::string& p) {
    // IsInt32 is tested first, so get<int>() sees only whole numbers that fit an int.
    if (!IsInt32(e) || e.get<int>() <= 0) return r.Fail(p, "needs a whole number above 0"), false;
    c.amoutNeedKillToLevelUp.push_back(e.get<int>());
    return true;
  });
  ReadList(j, "atkSpeedSoldiers", r, 10, [&](const Json& e, const std::string& p) {
    if (!e.is_number() || e.get<double>() <= 0) return r.Fail(p, "needs an attack interval above 0"), false;
    c.atkSpeedSoldiers.push_back(e.get<float>());
    return true;
  });
  ParseShooters(j, "meleeShooters", r, c.meleeShooters);
  ParseShooters(j, "rangeShooters", r, c.rangeShooters);
  // The table is sized up front and filled by kind, so the order of the JSON rows does not matter
  // and enemies[int(kind)] is always a valid index. A kind without a sound row keeps a default
  // entry and is reported below.
  c.enemies.resize(kEnemyTypeCount);
  std::vector<bool> seen(kEnemyTypeCount, false);
  ReadList(j, "enemies", r, kEnemyTypeCount, [&](const Json& e, const std::string& p) {
    if (!e.is_object()) return r.Fail(p, "needs an object"), false;
    std::string kind;
    EnemyKindDef d;
    if (!ReadString(e, "kind", p, r, kind) || !ReadInt(e, "health", p, r, d.health) ||
        !ReadFloat(e, "damage", p, r, d.damage) || !ParseLook(e, p, r, d.look))
      return false;
    auto k = ParseEnemyType(kind);
    if (!k) return r.Fail(p + ".kind", "'" + kind + "' is not an enemy kind (enemy1 .. enemy12)"), false;
    if (seen[std::size_t(*k)]) return r.Fail(p + ".kind", kind + " is listed twice"), false;
    if (d.health <= 0) return r.Fail(p + ".health", "must be above 0"), false;
    d.kind = *k;
    seen[std::size_t(*k)] = true;
    c.enemies[std::size_t(*k)] = d;
    return true;
  });
  // Reports each kind that got no accepted row, which includes kinds whose row was present but
  // rejected. When the key itself is absent ReadList has already said so, and the contains test
  // avoids one more message per kind.
  for (int i = 0; i < kEnemyTypeCount; ++i)
    if (!seen[std::size_t(i)] && j.contains("enemies"))
      r.Fail("enemies", std::string(EnemyTypeName(EnemyType(i))) + " is missing");
  c.bosses.resize(kBossKindCount);
  std::vector<bool> bossSeen(kBossKindCount, false);
  ReadList(j, "bosses", r, kBossKindCount, [&](const Json& e, const std::string& p) {
    if (!e.is_object()) return r.Fail(p, "needs an object"), false;
    BossKindDef d;
    // Passing false for allowNone keeps BossId::none from being used as an index into bossSeen and
    // c.bosses.
    if (!e.contains("kind") || !ParseBossName(e["kind"], p + ".kind", r, d.kind, false) || !ParseLook(e, p, r, d.look))
      return false;
    bossSeen[std::size_t(d.kind)] = true;
    c.bosses[std::size_t(d.kind)] = d;
    return true;
  });
  for (int i = 0; i < kBossKindCount; ++i)
    if (!bossSeen[std::size_t(i)] && j.contains("bosses"))
      r.Fail("bosses", std::string(BossIdName(BossId(i))) + " is missing");
  if (j.contains("animators")) {
    // The controller parser takes text, so the subtree is written back to a string first. r.file
    // goes along as the name of the source.
    AnimatorLoadResult a = ParseAnimatorControllers(DumpCompact(j["animators"]), r.file);
    // These messages arrive ready made, so they are added to the report and logged directly
    // instead of going through Fail.
    for (const auto& e : a.errors) r.errors.push_back(e), Log::Error(e);
    c.animators = std::move(a.controllers);
  } else {
    r.Fail("animators", "needs the controllers of the mode's units");
  }
  return c;
}

ChallengeContent LoadChallengeContent(const std::string& path, ContentReport& r) {
  // Fills in a file name for the messages only when the caller gave none.
  if (r.file.empty()) r.file = "content/challenge.json";
  Json j = ReadContentJson(path, r);
  // A null document yields empty tables with the struct defaults, without one error per missing
  // key.
  if (j.is_null()) return {};
  return ParseChallengeContent(j, r);
}

const ChallengeContent& Challenge() {
  if (!gContent) {
    // The report lives only for this call. Whatever could be parsed is kept in gContent, with or
    // without errors.
    ContentReport r{"content/challenge.json", {}};
    gContent = LoadChallengeContent(ContentPath("challenge.json"), r);
    for (const auto& a : gContent->animators) AnimatorControllers::Add(a);
  }
  return *gContent;
}

void SetChallengeContent(ChallengeContent c) {
  // The controllers have to be registered before the move below, which empties c. Rows that
  // callers still reference from an earlier Challenge() must not be used after the replacement.
  for (const auto& a : c.animators) AnimatorControllers::Add(a);
  gContent = std::move(c);
}

}  // namespace cf
