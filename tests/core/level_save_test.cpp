// The level on the game's own save record and analytics clients.
#include "arena/arena.h"
#include "boot/arena_stage.h"
#include "core/level_record.h"
#include "core/save_fixture.h"
#include "level/level_manager.h"

namespace cf {
namespace {

class LevelSaveTest : public test::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    Start();
    InstallGameSaveLevelRecord();
    RegisterLevelContent();
  }
  std::string Param(const char* event, std::size_t i, const char* name) {
    auto ev = EventRecorder::Events("analytics", event);
    return i < ev.size() ? ev[i]["params"].value(name, std::string("?")) : std::string("none");
  }
};

TEST_F(LevelSaveTest, RetryIsReportedFromZeroAndTheArmyLandsInTheRecord) {
  save().allLevelWin = 4;
  save().soldiersSaveMatrix = {SoldiersaveMatrix(2, 1, SoldierType::Range, 5)};
  LevelManager* lm = BuildLevelScene(false);
  Step();
  lm->InitLevel(2);
  EXPECT_EQ(Param("level_start", 0, "level_retry"), "0");
  EXPECT_EQ(Param("level_start", 0, "level_id"), "4");
  Arena* a = Arena::ins();
  ASSERT_TRUE(a->ReturnSoldierByCoordinate(2, 1));
  a->SpawnMelee();
  a->StartBattle();
  ASSERT_EQ(save().soldiersSaveMatrix.size(), 2u);
  EXPECT_EQ(save().soldiersSaveMatrix[1], SoldiersaveMatrix(2, 1, SoldierType::Range, 5));
  lm->LOSE();
  EXPECT_EQ(Param("level_end", 0, "level_retry"), "0");
  EXPECT_EQ(Param("level_end", 0, "result"), "lose");
  EXPECT_EQ(EventRecorder::Events("analytics", "level_fail").size(), 1u);
  lm->InitLevel(2);
  lm->InitLevel(2);
  EXPECT_EQ(Param("level_start", 2, "level_retry"), "2");
  EXPECT_EQ(save().TrackRetryCurrentLevel, 3);
}

}  // namespace
}  // namespace cf
