#include "combat/battlefield.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "level_fixture.h"

namespace cf {
namespace {

using LevelManagerTest = test::LevelTest;

TEST_F(LevelManagerTest, MissingLevelsFallBack) {
  int n = int(Levels().Levels.size());
  ASSERT_GE(n, 11);
  struct Case {
    const char* name;
    int requested, overrideLevel, key;
  } cases[] = {
      {"after the last level", n + 1, -1, n - 10},
      {"debug override past the end", 99, 99, n},
      {"present", 3, -1, 3},
  };
  for (const Case& c : cases) {
    world = std::make_unique<World>();
    InstallPlainRecord();
    Log::ClearCapture();
    rec->level() = c.requested;
    Game().gameManagerLevel = c.overrideLevel;
    LevelManager* m = BuildLevelScene(true);
    Step();
    ASSERT_TRUE(m->currentLevel) << c.name;
    EXPECT_EQ(m->currentLevel->level, c.key) << c.name;
    EXPECT_EQ(m->currentLevel->gameObject()->name, "Level_" + std::to_string(c.key)) << c.name;
    bool fell = c.key != c.requested;
    EXPECT_EQ(Log::Contains(LogLevel::Error, "Khong co level nay` !, gen level cao nhat"), fell) << c.name;
    EXPECT_EQ(rec->level(), fell ? c.key : c.requested) << c.name;
  }
}

TEST_F(LevelManagerTest, RetryCountsAndPlayTime) {
  rec->allLevelWin() = 7;
  test::Heard<LevelStarted> started;
  test::Heard<LevelEnded> ended;
  LevelManager* m = BuildLevelScene(true);
  Step();
  m->InitLevel(2);
  m->InitLevel(2);
  ASSERT_EQ(started.count(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(started.events[std::size_t(i)].allLevelWin, 7);
    EXPECT_EQ(started.events[std::size_t(i)].retry, i);
  }
  EXPECT_EQ(rec->TrackRetryCurrentLevel(), 3);
  // Only one level copy stands after a restart.
  Step();
  int copies = 0;
  for (auto& go : world->objects())
    if (go && go->GetComponent<Level>() && !go->destroyRequested()) ++copies;
  EXPECT_EQ(copies, 1);
  // Whole seconds of game time, not reset by the end of the level.
  StepSeconds(2.5);
  EXPECT_EQ(m->currentTimePlay, 2);
  m->LOSE();
  ASSERT_EQ(ended.count(), 1u);
  EXPECT_FALSE(ended.events[0].isWin);
  EXPECT_EQ(ended.events[0].allLevelWin, 7);
  EXPECT_EQ(ended.events[0].retry, 2);
  EXPECT_EQ(ended.events[0].duration, 2);
  StepSeconds(1.0);
  EXPECT_EQ(m->currentTimePlay, 3);
  m->SwitchStateLevel(LevelState::ArenaMode, [&] { EXPECT_EQ(m->levelState, LevelState::ArenaMode); });
}

// The manager and the arena live in the game context, not in process-wide
// slots: the road, the camera and the board read the stage from there, so a
// manager that goes must leave them nothing to act on, a second one must not
// take over, and the next World starts with neither.
TEST_F(LevelManagerTest, TheContextHoldsTheManagerTheArenaAndTheStageWhileTheyLive) {
  EXPECT_EQ(LevelManager::instanceOrNull(), nullptr);
  EXPECT_EQ(Arena::instanceOrNull(), nullptr);
  EXPECT_EQ(Game().levelState, LevelState::HomeScreen);

  LevelManager* m = BuildLevelScene(true);
  Step();
  ASSERT_EQ(LevelManager::instanceOrNull(), m);
  ASSERT_TRUE(m->currentLevel);
  EXPECT_EQ(Game().levelState, LevelState::RunMode);
  EXPECT_EQ(Game().currentLevel.get(), m->currentLevel.get());
  EXPECT_EQ(Arena::ins(), m->currentLevel->arena.get());
  EXPECT_EQ(Battlefield::Current(), static_cast<Battlefield*>(Arena::ins()));

  m->SwitchStateLevel(LevelState::ArenaMode);
  GameObject* second = GameObject::Create("LevelManager (2)");
  second->AddComponent<LevelManager>();
  EXPECT_TRUE(second->destroyRequested());
  Step();
  EXPECT_EQ(LevelManager::instanceOrNull(), m);
  EXPECT_EQ(Game().levelState, LevelState::ArenaMode) << "the leaving duplicate reset the stage";

  Destroy(m->gameObject());
  Step();
  EXPECT_EQ(LevelManager::instanceOrNull(), nullptr);
  EXPECT_EQ(Game().levelState, LevelState::HomeScreen);
  EXPECT_FALSE(Game().currentLevel);

  BuildLevelScene(true);
  Step();
  world = std::make_unique<World>();
  EXPECT_EQ(LevelManager::instanceOrNull(), nullptr);
  EXPECT_EQ(Arena::instanceOrNull(), nullptr);
  EXPECT_EQ(Game().levelState, LevelState::HomeScreen);
}

TEST_F(LevelManagerTest, LevelIdFromTheTemplateName) {
  GameObject* go = GameObject::Create("Level_12");
  auto* l = go->AddComponent<Level>();
  l->SetLevelID();
  EXPECT_EQ(l->level, 12);
  go->name = "Level";
  l->SetLevelID();
  EXPECT_EQ(l->level, 12);
}

}  // namespace
}  // namespace cf
