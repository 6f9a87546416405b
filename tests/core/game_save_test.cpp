#include "core/game_save.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

constexpr int32_t kDay = 20810, kHour = 499450;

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
  EXPECT_EQ(GameSaveFieldNames().size(), 53u);
}

TEST(GameSaveTest, ReadingTheStoredTextGivesTheSameRecord) {
  GameSave s = Sample();
  s.gold = -5;
  s.levelRewardCollected = {true, false, true};
  s.saveMission.emplace_back(1, 5, false);
  s.saveMission.back().progressMission = 0.1f;
  s.speedGame = 0.3f;
  std::string why;
  std::vector<std::string> warnings;
  auto back = ReadGameSave(WriteGameSave(s), GameSave(0, 0), why, &warnings);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, s);
  EXPECT_TRUE(warnings.empty());
}

TEST(GameSaveTest, TolerantReading) {
  struct Case {
    const char* text;
    std::function<bool(const GameSave&)> holds;
    const char* warning;  // expected warning text, or "" for none
  };
  const GameSave fresh(kDay, kHour);
  const Case cases[] = {
      {R"({"gold":5})", [](auto& s) { return s.gold == 5 && s.level == 1 && s.isNew; }, ""},
      {R"({"gold":5,"favouriteColour":"red","nested":{"a":[1]}})", [](auto& s) { return s.gold == 5; }, ""},
      {R"({"gold":"lots","level":4})", [](auto& s) { return s.gold == 200 && s.level == 4; },
       "gold: expected an integer, found a string; kept the fresh value"},
      {R"({"gold":3000000000})", [](auto& s) { return s.gold == 200; }, "gold: integer out of the 32-bit range"},
      {R"({"gold":-2147483649})", [](auto& s) { return s.gold == 200; }, "gold: integer out of the 32-bit range"},
      {R"({"level":2.5})", [](auto& s) { return s.level == 1; }, "level: expected an integer, found a fractional"},
      {R"({"isNew":1})", [](auto& s) { return s.isNew; }, "isNew: expected a boolean"},
      {R"({"speedGame":1e300})", [](auto& s) { return s.speedGame == 1.0f; }, "speedGame: number out of the float"},
      {R"({"speedGame":2})", [](auto& s) { return s.speedGame == 2.0f; }, ""},
      {R"({"levelRewardCollected":[true,"x"]})",
       [](auto& s) { return s.levelRewardCollected == std::vector<bool>(10, false); },
       "levelRewardCollected: expected booleans in the array"},
      {R"({"soldiersSaveMatrix":{"x":1}})", [](auto& s) { return s.soldiersSaveMatrix.empty(); },
       "soldiersSaveMatrix: expected an array"},
      {R"({"soldiersSaveMatrix":[{"x":1,"y":2,"type":1,"level":4},7]})",
       [](auto& s) { return s.soldiersSaveMatrix.empty(); }, "soldiersSaveMatrix: expected objects in the array"},
      // Nested records follow the same rule member by member.
      {R"({"soldiersSaveMatrix":[{"x":3,"type":9,"level":"big"}]})",
       [](auto& s) {
         return s.soldiersSaveMatrix.size() == 1 &&
                s.soldiersSaveMatrix[0] == SoldiersaveMatrix(3, 0, SoldierType::Melee, 1);
       },
       "soldiersSaveMatrix[0].type: not a soldier type (0 Melee, 1 Range): 9; kept the default"},
      {R"({"saveMission":[{"idMission":2,"progressMission":"half"}]})",
       [](auto& s) {
         return s.saveMission.size() == 1 && s.saveMission[0].idMission == 2 && s.saveMission[0].progressMission == 0;
       },
       "saveMission[0].progressMission: expected a number"},
      {R"({"SaveStatues":[{"idStatue":3}]})",
       [](auto& s) { return s.SaveStatues.size() == 1 && s.SaveStatues[0].idStatue == 3 && !s.SaveStatues[0].isDone; },
       ""},
  };
  for (const Case& c : cases) {
    std::string why;
    std::vector<std::string> warnings;
    auto rec = ReadGameSave(c.text, fresh, why, &warnings);
    ASSERT_TRUE(rec) << c.text << ": " << why;
    EXPECT_TRUE(c.holds(*rec)) << c.text;
    if (*c.warning) {
      bool found = false;
      for (const auto& w : warnings) found = found || w.find(c.warning) != std::string::npos;
      EXPECT_TRUE(found) << c.text << " warned: " << ::testing::PrintToString(warnings);
    } else {
      EXPECT_TRUE(warnings.empty()) << c.text << " warned: " << (warnings.empty() ? "" : warnings[0]);
    }
  }
}

TEST(GameSaveTest, TextsThatAreNotARecordAreUnreadable) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "empty"},
      {R"({"isNew":false,"gold":2)", "unexpected end of input"},
      {"not json", "syntax error"},
      {"[1,2]", "holds an array, not a record"},
      {"42", "holds an integer, not a record"},
      {"null", "holds null, not a record"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadGameSave(c.text, GameSave(0, 0), why)) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
  }
}

}  // namespace
}  // namespace cf
