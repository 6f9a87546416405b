/*
 * Plays whole arena scenarios in a stepped world: a test enters a level, often with a saved army,
 * calls the arena's operations, lets time run and compares the records of the board. The cell
 * matrix, the list of live soldiers, their own coordinates and positions, and the save record have
 * to tell the same story. Drops and merges finish over time, so the tests step about 0.3 seconds
 * between the call and the checks. Sound counts, pool counts and heard events show the side
 * effects that the board itself does not.
 */
#include "arena/trans_pos.h"
#include "core/game_events.h"
#include "level_fixture.h"
#include "platform/physics.h"
#include "presentation/object_pooler.h"
#include "runner/controller.h"

namespace cf {
namespace {

using test::Heard;

using ArenaTest = test::LevelTest;

// Reads the hint object's active flag, so this tests what is shown and not just what was computed.
// The indices are not checked: x must be 0 to 4 and y 0 to 2.
bool Hint(Arena* a, int x, int y) { return a->matrixArena[x][y].transPos->fx_CanMerge->activeSelf(); }

TEST_F(ArenaTest, SavedArmyIsRecreatedSilentlyAndBrokenEntriesAreSkipped) {
  // Five entries, two survivors. Level 11 has no template, the second (2,1) repeats a filled cell
  // and x = 6 is off the board, which leaves the level-5 ranged at (2,1) and the level-2 melee at
  // (4,2).
  Arena* a = Enter(1, {{2, 1, SoldierType::Range, 5},
                       {0, 0, SoldierType::Melee, 11},
                       {2, 1, SoldierType::Melee, 1},
                       {6, 0, SoldierType::Melee, 1},
                       {4, 2, SoldierType::Melee, 2}});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->matrixArena[2][1].level, 5);
  EXPECT_EQ(a->matrixArena[2][1].type, SoldierType::Range);
  EXPECT_EQ(a->matrixArena[0][0].level, 0);  // no level-11 template: skipped
  EXPECT_EQ(a->matrixArena[4][2].level, 2);
  ASSERT_EQ(a->soldiersInArena.size(), 2u);
  SoldierBase* u = a->ReturnSoldierByCoordinate(2, 1);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->level, 5);
  EXPECT_EQ(u->type, SoldierType::Range);
  // Units stand heightAdd above the cell's anchor, so the offset has to be added before positions
  // are compared.
  EXPECT_TRUE(ApproxEqual(u->transform()->position(), a->CellPosition(2, 1) + Vec3{0, a->heightAdd, 0}));
  EXPECT_EQ(u->stateE, SoldierState::Normal);  // merge on creation, normal once started
  ASSERT_TRUE(u->GetComponent<Collider>());
  EXPECT_FALSE(u->GetComponent<Collider>()->enabled());  // the merge entry switched it off for good
  EXPECT_TRUE(u->GetComponent<Collider>()->isTrigger);
  // Restoring shares the creation of units with spawning but must not play the spawn sound, or a
  // large army would sound off at once on entry.
  EXPECT_EQ(EffectPlays(SoundEffect::SpawnRangeLv5), 0);
  EXPECT_EQ(rec->TrackRetryCurrentLevel(), 1);
  // The enemies' health is totalled when the arena is prepared.
  int total = 0;
  // The sum is taken from the live enemies instead of a fixed number, so the check still holds
  // when the level's data changes.
  for (auto& e : a->enemyInArena) total += e->health;
  EXPECT_EQ(a->totalEnemyHPBase, total);
  EXPECT_GT(total, 0);
}

TEST_F(ArenaTest, ACrowdOfSeventeenFillsTheBoardInOrderAndTheRestBecomeFreeMelee) {
  Arena* a = Enter(1);
  std::vector<SoldierBase*> crowd;
  // Even indices are melee and odd ones ranged, all level 1. That gives 8 melee and 7 ranged among
  // the first 15, the number of cells on the board.
  for (int i = 0; i < 17; ++i) crowd.push_back(Unit(i % 2 ? SoldierType::Range : SoldierType::Melee, 1, false));
  Step();
  a->SetupBattle(crowd);
  StepSeconds(0.6);
  ASSERT_EQ(a->soldiersInArena.size(), 15u);
  auto order = PlacementOrder();
  for (int i = 0; i < 15; ++i) {
    SoldierBase* s = a->soldiersInArena[i].get();
    // List order, crowd order and cell order must match one to one: crowd[0] lands on the first
    // cell of PlacementOrder, crowd[14] on the last.
    EXPECT_EQ(s, crowd[i]);
    EXPECT_EQ((Cell{s->x, s->y}), order[i]) << i;
    EXPECT_EQ(a->matrixArena[s->x][s->y].type, s->type);
    EXPECT_EQ(s->stateE, SoldierState::Merge);
    EXPECT_TRUE(ApproxEqual(s->transform()->position(), a->CellPosition(s->x, s->y) + Vec3{0, a->heightAdd, 0}));
  }
  // 17 soldiers less 15 cells leaves indices 15 and 16, one ranged and one melee, and each adds
  // one to the melee credit.
  EXPECT_EQ(rec->countFreeMelee(), 2);
  EXPECT_FALSE(crowd[15]->gameObject()->activeSelf());
  EXPECT_FALSE(crowd[16]->gameObject()->activeSelf());  // a ranged one still counts as melee credit
  EXPECT_TRUE(Hint(a, 0, 2));
  // A full board makes the spawn family do nothing.
  a->SpawnMelee();
  EXPECT_EQ(a->soldiersInArena.size(), 15u);
}

TEST_F(ArenaTest, TwoEqualSoldiersMergeIntoTheNextLevelOnTheTargetCell) {
  // The record starts at level 3, so the merge into level 4 counts as new and raises the unlock
  // event once.
  rec->newestMeleeId() = 3;
  Arena* a = Enter(1, {{0, 2, SoldierType::Melee, 3}, {3, 0, SoldierType::Melee, 3}});
  Heard<SoldierLevelUnlocked> unlocked;
  SoldierBase* dragged = a->ReturnSoldierByCoordinate(0, 2);
  a->CheckToMergeOrPlaceSoldier(dragged, 3, 0);
  StepSeconds(0.3);
  EXPECT_EQ(a->matrixArena[0][2].level, 0);
  EXPECT_EQ(a->matrixArena[3][0].level, 4);
  ASSERT_EQ(a->soldiersInArena.size(), 1u);
  SoldierBase* merged = a->soldiersInArena[0].get();
  EXPECT_EQ(merged->level, 4);
  EXPECT_EQ((Cell{merged->x, merged->y}), (Cell{3, 0}));
  EXPECT_EQ(EffectPlays(SoundEffect::SpawnLv4), 1);
  EXPECT_EQ(ObjectPooler::ins()->idleCount("Merge"), 2u);  // one of three is out showing
  EXPECT_EQ(rec->newestMeleeId(), 4);
  ASSERT_EQ(unlocked.count(), 1u);
  EXPECT_EQ(unlocked.events[0].type, SoldierType::Melee);
  EXPECT_EQ(unlocked.events[0].level, 4);
  // A merge below the newest level ever made opens no popup.
  a->SpawnMeleeLv(2);
  // The first merge emptied (0,2), so the two spawns take the first free cells (0,2) and (1,2).
  // Their merge gives level 3, below the recorded 4, and the event count stays at 1.
  a->SpawnMeleeLv(2);
  a->CheckToMergeOrPlaceSoldier(a->ReturnSoldierByCoordinate(0, 2), 1, 2);
  StepSeconds(0.3);
  EXPECT_EQ(a->matrixArena[1][2].level, 3);
  EXPECT_EQ(rec->newestMeleeId(), 4);
  EXPECT_EQ(unlocked.count(), 1u);
}

TEST_F(ArenaTest, DropsThatReturnOrMove) {
  Arena* a = Enter(1, {{0, 2, SoldierType::Range, 2},
                       {1, 2, SoldierType::Melee, 2},
                       {2, 2, SoldierType::Melee, 10},
                       {3, 2, SoldierType::Melee, 10}});
  SoldierBase* ranged = a->ReturnSoldierByCoordinate(0, 2);
  Vec3 home = ranged->transform()->position();
  a->CheckToMergeOrPlaceSoldier(ranged, 1, 2);  // different type
  SoldierBase* top = a->ReturnSoldierByCoordinate(2, 2);
  // Issued without a step after the first drop, so both soldiers are on their way home at the same
  // time and neither return may disturb the other.
  a->CheckToMergeOrPlaceSoldier(top, 3, 2);  // equal but at the highest level
  StepSeconds(0.3);
  EXPECT_EQ(a->soldiersInArena.size(), 4u);
  EXPECT_EQ(a->matrixArena[0][2].level, 2);
  EXPECT_EQ(a->matrixArena[1][2].type, SoldierType::Melee);
  EXPECT_EQ(a->matrixArena[3][2].level, 10);
  EXPECT_TRUE(ApproxEqual(ranged->transform()->position(), home));
  EXPECT_FALSE(Hint(a, 2, 2));  // level 10 never hints
  // Onto an empty cell: the soldier moves and its old cell empties.
  a->CheckToMergeOrPlaceSoldier(ranged, 4, 0);
  StepSeconds(0.3);
  EXPECT_EQ(a->matrixArena[0][2].level, 0);
  EXPECT_EQ(a->matrixArena[4][0].level, 2);
  EXPECT_EQ(a->matrixArena[4][0].type, SoldierType::Range);
  // The soldier carries its own copy of the coordinates. If it lagged behind the matrix, the next
  // drop would start from the wrong cell.
  EXPECT_EQ((Cell{ranged->x, ranged->y}), (Cell{4, 0}));
  EXPECT_TRUE(ApproxEqual(ranged->transform()->position(), a->CellPosition(4, 0) + Vec3{0, a->heightAdd, 0}));
}

TEST_F(ArenaTest, HintsFollowTheBoard) {
  Arena* a = Enter(1);
  Heard<MissionProgress> missions;
  a->SpawnMelee();
  a->SpawnMelee();
  a->SpawnMelee();
  EXPECT_EQ(missions.count([](const MissionProgress& m) { return m.id == 3 && m.amount == 1; }), 3u);
  EXPECT_EQ(missions.count(), 3u);
  EXPECT_EQ(EffectPlays(SoundEffect::SpawnLv1), 3);
  // The three spawns fill (0,2), (1,2) and (2,2) with level-1 melee, so each of them has a
  // partner.
  EXPECT_TRUE(Hint(a, 0, 2) && Hint(a, 1, 2) && Hint(a, 2, 2));
  a->CheckToMergeOrPlaceSoldier(a->ReturnSoldierByCoordinate(0, 2), 1, 2);
  StepSeconds(0.3);
  // The merge leaves a level 2 on (1,2) and a single level 1 on (2,2). Neither has a twin, so the
  // hint must also go off on the cell that took no part in the merge.
  EXPECT_FALSE(Hint(a, 2, 2));
  EXPECT_FALSE(Hint(a, 1, 2));
  EXPECT_FALSE(Hint(a, 0, 2));
  a->SpawnRanger();
  EXPECT_EQ(a->matrixArena[0][2].type, SoldierType::Range);
  EXPECT_EQ(EffectPlays(SoundEffect::SpawnRangeLv1), 1);
}

TEST_F(ArenaTest, FightSavesTheBoardAndHidesHints) {
  Arena* a = Enter(1, {{0, 2, SoldierType::Melee, 1}, {1, 2, SoldierType::Melee, 1}});
  a->SpawnRangerLv(3);
  a->StartBattle();
  // Read with no step after StartBattle, so the save has to be written within that call. Entries
  // come ordered by x, which puts the ranged soldier from (2,2) at index 2.
  auto saved = rec->soldiersSaveMatrix();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].x, 0);
  EXPECT_EQ(saved[1].x, 1);
  EXPECT_EQ(saved[2].type, SoldierType::Range);
  EXPECT_EQ(saved[2].level, 3);
  // The two level-1 melee are still twins here; it is the fight that turns the hint off, not a
  // change on the board.
  EXPECT_FALSE(Hint(a, 0, 2));
  EXPECT_TRUE(lm->agentSystemEnabled());
  for (auto& u : a->soldiersInArena) EXPECT_EQ(u->stateE, SoldierState::Fight);
  for (auto& u : a->enemyInArena) EXPECT_EQ(u->stateE, SoldierState::Fight);
  ASSERT_NE(Controller::ins(), nullptr);
  EXPECT_TRUE(Controller::ins()->isFightMode) << "the board takes no drags once the battle runs";
}

TEST_F(ArenaTest, FightReadiesBothShotsOfEveryArcherBeforeTheyFly) {
  Arena* a = Enter(1, {});
  for (int i = 0; i < 5; ++i) a->SpawnRangerLv(3);
  ObjectPooler* pool = ObjectPooler::ins();
  ASSERT_NE(pool, nullptr);
  // Five archers with two shots each need 10. The count is taken before the fight because the
  // expected number of spares depends on it.
  const std::size_t idle = pool->idleCount("Range_Lv3");
  ASSERT_LT(idle, 10u) << "the fixture needs more shots than the pool starts with";
  a->StartBattle();
  Step(3);  // the line-up's two frames, then one quiet frame
  EXPECT_EQ(pool->idleCount("Range_Lv3"), idle) << "no shot has flown yet";
  // The pool makes up only the shortfall: with 4 idle shots, for example, 6 spares would be
  // expected.
  EXPECT_EQ(pool->spareCount("Range_Lv3"), 10u - idle);
  // No level-7 archer stands on the board, so nothing may be prepared for that level.
  EXPECT_EQ(pool->spareCount("Range_Lv7"), 0u);
}

TEST_F(ArenaTest, AMergeStillInFlightAtFightLandsAndItsSoldierFights) {
  Arena* a = Enter(1, {{0, 2, SoldierType::Melee, 2}, {3, 0, SoldierType::Melee, 2}});
  a->CheckToMergeOrPlaceSoldier(a->ReturnSoldierByCoordinate(0, 2), 3, 0);
  StepSeconds(0.1);  // the dragged soldier is halfway there when Fight is pressed
  a->StartBattle();
  // No time passes between StartBattle and this read, so the call itself must complete the merge.
  // Otherwise the save would miss the level 3 on (3,0) or still hold the two level-2 soldiers.
  auto saved = rec->soldiersSaveMatrix();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ((Cell{saved[0].x, saved[0].y}), (Cell{3, 0}));
  EXPECT_EQ(saved[0].level, 3);
  StepSeconds(0.05);  // past the new soldier's first frame
  ASSERT_EQ(a->soldiersInArena.size(), 1u);
  EXPECT_EQ(a->soldiersInArena[0]->level, 3);
  EXPECT_EQ(a->soldiersInArena[0]->stateE, SoldierState::Fight);
}

}  // namespace
}  // namespace cf
