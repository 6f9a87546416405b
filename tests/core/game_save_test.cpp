/*
 * Pins down how a GameSave turns into stored text and back. Sample() supplies one record of known
 * values, whose text is compared with a hand-written string, with the dump of the json tree, and
 * with what a read of it returns. WithMember() renders the same record with one member replaced,
 * added or left out, and supplies many rows of the two tables of odd input. Those tables draw the
 * line between input that ReadGameSave accepts, sometimes with a warning, and input that it
 * refuses with a reason.
 */
#include "core/game_save.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace cf {
namespace {

// The two values agree: 20810 * 24 = 499440, so hour 499450 falls 10 hours into day 20810. In
// kGolden the day shows up as timeInstall and the hour as timeLastOfflineEarningShow.
constexpr int32_t kDay = 20810, kHour = 499450;

// Gives each nested list one entry so that kGolden covers the nested objects too. kGolden spells
// these values out, so a change here must be made there as well.
GameSave Sample() {
  GameSave s(kDay, kHour);
  s.isNew = false;
  s.soldiersSaveMatrix.emplace_back(2, 1, SoldierType::Range, 3);
  s.saveMission.emplace_back(5, 3, true);
  s.saveMission.back().progressMission = 2.5f;
  s.SaveStatues.emplace_back(1, 40);
  s.speedGame = 1.5f;
  return s;
}

// Written out by hand from the field table: names, order, fresh values, nested order.
const char* const kGolden =
    R"({"isNew":false,"gold":200,"bricks":0,"isSound":false,"isMusic":false,"isVibration":false,)"
    R"("volumeMusic":80,"volumeSound":80,"levelChallenge":1,"allLevelChallengeWin":1,)"
    R"("isNoAds_LevelChallenge":false,"isFirstTimePlayLevelChallenge":true,"isFirstTimeUnlockLevelChallenge":true,)"
    R"("level":1,"allLevelWin":1,"newestMeleeId":1,"newestRangeId":1,"countBuyMeleeGold":0,"countBuyRangerGold":0,)"
    R"("countFreeMelee":0,"countFreeRanger":0,"keyCollected":0,"triggerCheckPoint":true,"spinResetTime":0,)"
    R"("levelRewardCollected":[false,false,false,false,false,false,false,false,false,false],)"
    R"("levelRewardAdsCollected":[false,false,false,false,false,false,false,false,false,false],)"
    R"("starRate":-1,"timeInstall":20810,"timeLastOpen":20810,"daysPlayed":1,"totalDays":0,"totalSession":0,)"
    R"("timeLastOfflineEarningShow":499450,"amountInterWatched":0,"amountRewardWatched":0,)"
    R"("TrackRetryCurrentLevel":0,"amountLoseCurrentLevel":0,)"
    R"("soldiersSaveMatrix":[{"x":2,"y":1,"type":1,"level":3}],)"
    R"("saveMission":[{"idMission":5,"progressMission":2.5,"isGotReward":true}],)"
    R"("daysMissionFirst":20810,"daysMissionCurrent":20809,"isClaimMissionCompleteReward":false,)"
    R"("SaveStatues":[{"idStatue":1,"progress":40,"isDone":false}],"idStatueUnlock":1,)"
    R"("countPlayedChallengeInDay":0,"dayOff":0,"snowBoosterAmount":0,"spaceStoneAmount":0,)"
    R"("spaceStone_offering":false,"snow_offering":false,"offeringMoney":false,"speedGame":1.5,"offLine":false})";

TEST(GameSaveTest, StoredTextIsTheGoldenCompactJson) {
  EXPECT_EQ(WriteGameSave(Sample()), kGolden);
  // Counts top-level members only; the nested x, y, idMission and the like are not included. A new
  // field needs this number and kGolden changed together.
  EXPECT_EQ(GameSaveFieldNames().size(), 53u);
}

// The stored text is written straight from the fields; the json tree of
// GameSaveToJson is the reference it must match byte for byte, for every
// kind of value a field can hold (extremes, floats that are not whole, NaN,
// empty and long lists).
struct Scramble {
  // Held by reference, so each round carries on the same random sequence instead of repeating the
  // last record.
  std::mt19937& rng;
  int32_t Int() {
    static const int32_t kEdges[] = {0, 1, -1, INT32_MAX, INT32_MIN, 1000000007};
    return rng() % 3 == 0 ? kEdges[rng() % 6] : int32_t(rng());
  }
  float Real() {
    static const float kEdges[] = {0.0f, -0.0f, 0.1f, 1e-45f, 3.4028235e38f, -2.5f, 1e21f, 7.0f, NAN, INFINITY};
    // Half the values come from the edges: signed zero, the smallest subnormal, the largest finite
    // float. JSON has no number for NaN or infinity, so those check that both writers settle on
    // the same text. The divisor runs from 1 to 1000 and so cannot be zero.
    return rng() % 2 ? kEdges[rng() % 10] : float(int32_t(rng())) / float(1 + rng() % 1000);
  }
  void operator()(const char*, bool& v) { v = rng() % 2; }
  void operator()(const char*, int32_t& v) { v = Int(); }
  void operator()(const char*, float& v) { v = Real(); }
  void operator()(const char*, std::vector<bool>& v) {
    v.assign(rng() % 12, false);
    // Indexed because the elements of vector<bool> are proxies, which a loop over auto& cannot
    // bind to.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = rng() % 2;
  }
  void operator()(const char*, std::vector<SoldiersaveMatrix>& v) {
    v.resize(rng() % 16);
    for (auto& m : v) m = SoldiersaveMatrix(Int(), Int(), SoldierType(rng() % 2), Int());
  }
  void operator()(const char*, std::vector<SaveMission>& v) {
    v.resize(rng() % 6);
    for (auto& m : v) {
      m = SaveMission(Int(), 0, rng() % 2);
      m.progressMission = Real();
    }
  }
  void operator()(const char*, std::vector<SaveStatue>& v) {
    v.resize(rng() % 6);
    for (auto& st : v) {
      st = SaveStatue(Int(), Int());
      st.isDone = rng() % 2;
    }
  }
};

TEST(GameSaveTest, StoredTextMatchesTheJsonTreeForAnyValues) {
  EXPECT_EQ(WriteGameSave(Sample()), DumpCompact(GameSaveToJson(Sample())));
  // The fixed seed makes a failing round number reproducible.
  std::mt19937 rng(25);
  for (int round = 0; round < 300; ++round) {
    GameSave s(kDay, kHour);
    // The values ignore the ranges the reader enforces, for example a negative gold, and may
    // include NaN, which is not equal to itself. That is why this test compares the two writers
    // and does not read the text back.
    VisitGameSaveFields(s, Scramble{rng});
    ASSERT_EQ(WriteGameSave(s), DumpCompact(GameSaveToJson(s))) << "round " << round;
  }
}

TEST(GameSaveTest, ReadingTheStoredTextGivesTheSameRecord) {
  GameSave s = Sample();
  s.gold = 12345;
  s.levelRewardCollected = {true, false, true};
  s.saveMission.emplace_back(1, 5, false);
  // Neither 0.1 nor 0.3 is exact in binary, so the text must carry enough digits to give back the
  // identical float.
  s.saveMission.back().progressMission = 0.1f;
  s.speedGame = 0.3f;
  std::string why;
  std::vector<std::string> warnings;
  // The fallback record has day and hour 0, unlike Sample(), so a time field that was silently not
  // read would differ from s below.
  auto back = ReadGameSave(WriteGameSave(s), GameSave(0, 0), why, &warnings);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, s);
  EXPECT_TRUE(warnings.empty());
}

// A record of every field, written by the game, with one member replaced.
std::string WithMember(const std::string& name, const std::string& json) {
  OrderedJson j = GameSaveToJson(Sample());
  // Empty text removes the member, as the "no isNew" row does. Otherwise the text must be valid
  // JSON, since the parse result is dereferenced unchecked; a name the record lacks is added, as
  // with favouriteColour.
  if (json.empty())
    j.erase(name);
  else
    j[name] = *ParseOrderedJson(json);
  return DumpCompact(j);
}

TEST(GameSaveTest, SoundRecordsReadWithMissingFieldsUnknownMembersAndClampedNumbers) {
  struct Case {
    std::string text;
    std::function<bool(const GameSave&)> holds;
    const char* warning;  // expected warning text, or "" for none
  };
  const GameSave fresh(kDay, kHour);
  // Clamping applies to numbers that fit the field's type but lie outside its range: keyCollected
  // 2000000000 becomes 1000, and speedGame 1e30 becomes 10. A member missing at the top level is
  // warned about, while one missing inside a SaveStatues entry takes its default without a
  // warning.
  const Case cases[] = {
      // An older version's record: fields it did not have keep their fresh values.
      {R"({"isNew":false,"gold":5})", [](auto& s) { return s.gold == 5 && s.level == 1 && !s.isNew; },
       "level: missing; kept the fresh value"},
      // A newer version's record: members we do not know are ignored.
      {WithMember("favouriteColour", R"("red")"), [](auto& s) { return s.gold == 200; }, ""},
      {WithMember("speedGame", "2"), [](auto& s) { return s.speedGame == 2.0f; }, ""},
      {WithMember("SaveStatues", R"([{"idStatue":3}])"),
       [](auto& s) { return s.SaveStatues.size() == 1 && s.SaveStatues[0].idStatue == 3 && !s.SaveStatues[0].isDone; },
       ""},
      // Numbers the game never writes are clamped, so the arithmetic on them cannot overflow.
      {WithMember("TrackRetryCurrentLevel", "2147483647"),
       [](auto& s) { return s.TrackRetryCurrentLevel == 1'000'000'000; }, "TrackRetryCurrentLevel: 2147483647"},
      {WithMember("allLevelWin", "5000000"), [](auto& s) { return s.allLevelWin == 1'000'000; }, "allLevelWin"},
      {WithMember("gold", "-5"), [](auto& s) { return s.gold == 0; }, "gold: -5 is outside"},
      {WithMember("keyCollected", "2000000000"), [](auto& s) { return s.keyCollected == 1000; }, "keyCollected"},
      {WithMember("countBuyMeleeGold", "-3"), [](auto& s) { return s.countBuyMeleeGold == 0; }, "countBuyMeleeGold"},
      {WithMember("level", "0"), [](auto& s) { return s.level == 1; }, "level: 0 is outside"},
      {WithMember("speedGame", "1e30"), [](auto& s) { return s.speedGame == 10.0f; }, "speedGame"},
      {WithMember("soldiersSaveMatrix", R"([{"x":1,"y":2,"type":1,"level":-4}])"),
       [](auto& s) { return s.soldiersSaveMatrix.size() == 1 && s.soldiersSaveMatrix[0].level == 1; },
       "soldiersSaveMatrix[0].level: -4"},
  };
  for (const Case& c : cases) {
    std::string why;
    std::vector<std::string> warnings;
    auto rec = ReadGameSave(c.text, fresh, why, &warnings);
    ASSERT_TRUE(rec) << c.text << ": " << why;
    EXPECT_TRUE(c.holds(*rec)) << c.text;
    if (*c.warning) {
      bool found = false;
      // One match among the warnings is enough, because a short record such as the first row
      // leaves many fields missing.
      for (const auto& w : warnings) found = found || w.find(c.warning) != std::string::npos;
      EXPECT_TRUE(found) << c.text << " warned: " << ::testing::PrintToString(warnings);
    } else {
      EXPECT_TRUE(warnings.empty()) << c.text << " warned: " << (warnings.empty() ? "" : warnings[0]);
    }
  }
}

// Damage only a fault explains: the record is unreadable, so the last good one is restored instead.
TEST(GameSaveTest, DamagedRecordsAreUnreadable) {
  struct Case {
    std::string text;
    const char* reason;
  };
  std::string mangledKey = WriteGameSave(Sample());
  // The quotes are part of the match, so only the whole member name is hit. A missing field alone
  // passes as an older record and an unknown one alone as a newer record; both together are what
  // mark this text as damaged.
  mangledKey.replace(mangledKey.find("\"gold\""), 6, "\"gole\"");  // one changed byte
  // A number too large for its type is refused, not clamped: 3000000000 exceeds the 32-bit maximum
  // of 2147483647, and 1e300 exceeds the float range. The oversized row is all spaces, so its size
  // must be reported ahead of any syntax error.
  const Case cases[] = {
      {"", "empty"},
      {R"({"isNew":false,"gold":2)", "unexpected end of input"},
      {"not json", "syntax error"},
      {"[1,2]", "holds an array, not a record"},
      {"42", "holds an integer, not a record"},
      {"null", "holds null, not a record"},
      {mangledKey, "'gold' is missing and 'gole' is not a field"},
      {WithMember("isNew", ""), "no isNew"},
      {WithMember("isNew", "1"), "isNew: expected a boolean"},
      {WithMember("gold", R"("lots")"), "gold: expected an integer, found a string"},
      {WithMember("gold", "3000000000"), "gold: integer out of the 32-bit range"},
      {WithMember("level", "2.5"), "level: expected an integer, found a fractional"},
      {WithMember("speedGame", "1e300"), "speedGame: number out of the float"},
      {WithMember("levelRewardCollected", R"([true,"x"])"), "levelRewardCollected: expected booleans"},
      {WithMember("soldiersSaveMatrix", R"({"x":1})"), "soldiersSaveMatrix: expected an array"},
      {WithMember("soldiersSaveMatrix", R"([{"x":1,"y":2,"type":1,"level":4},7])"), "expected objects in the array"},
      {WithMember("soldiersSaveMatrix", R"([{"x":3,"type":9}])"), "soldiersSaveMatrix[0].type: not a soldier type"},
      {WithMember("saveMission", R"([{"idMission":2,"progressMission":"half"}])"),
       "saveMission[0].progressMission: expected a number"},
      {WithMember(
           "levelRewardCollected", "[" +
                                       [] {
                                         std::string a = "true";
                                         // Makes 301 well-formed entries, so only the length of
                                         // the list can be at fault.
                                         for (int i = 0; i < 300; ++i) a += ",true";
                                         return a;
                                       }() +
                                       "]"),
       "over the cap"},
      {std::string(kMaxGameSaveBytes + 1, ' '), "over the cap"},
      {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than"},
  };
  for (const Case& c : cases) {
    std::string why;
    // The text is cut to 200 characters because the last two rows would flood the failure output.
    EXPECT_FALSE(ReadGameSave(c.text, GameSave(0, 0), why)) << c.text.substr(0, 200);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text.substr(0, 200) << ": " << why;
  }
}

}  // namespace
}  // namespace cf
