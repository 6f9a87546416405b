// The run stage in a booted main scene: a short authored road, Start, the
// gates acting through real trigger contacts, the lose path and the hand-off
// to the arena.
#include "runner/road.h"

#include "arena/arena.h"
#include "core/arena_stage.h"
#include "core/hud_fixture.h"
#include "core/level_manager.h"
#include "platform/physics.h"
#include "platform/render_scene.h"
#include "runner/player.h"

namespace cf::test {
namespace {

class RoadTest : public HudTest {
 protected:
  void TearDown() override {
    ContentReport r;
    SetLevelData(LoadLevelData(ContentPath("levels.json"), r));
    HudTest::TearDown();
  }
  // Level 1 replaced by a straight road of two stretches with `gates`.
  void Play(int crowd, std::vector<GateRowDefinition> gates) {
    LevelDefinition def = *Levels().Find(1);
    def.roads = {RoadDefinition{{{0, 0, 0}, {0, 0, -10}}}, RoadDefinition{{{0, 0, -20}}}};
    def.crowd = crowd;
    def.gates = std::move(gates);
    LevelData data;
    data.FillLevel({def});
    SetLevelData(data);
    RegisterLevelContent();
    RegisterTestPopup("PopupLose");
    LoadMain();
    player = Player::instanceOrNull();
    ASSERT_NE(player, nullptr);
    form().Btn_Start();
  }
  int Crowd() const { return int(player->baseSoldiers.size()); }
  std::vector<MultiGate*> Gates() const {
    std::vector<MultiGate*> out;
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Gate")) out.push_back(go->GetComponent<MultiGate>());
    return out;
  }
  Player* player = nullptr;
};

TEST_F(RoadTest, TheRunLastsItsPathAndHandsTheCrowdToTheArena) {
  Play(3, {});
  EXPECT_TRUE(player->running());
  EXPECT_EQ(player->countText(), "3");
  // 10 units to the second point (the last stretch is not counted) at 3/s.
  StepSeconds(10.0 / 3.0 - 0.2);
  EXPECT_EQ(LevelManager::ins()->levelState, LevelState::RunMode);
  StepSeconds(0.3);
  EXPECT_EQ(LevelManager::ins()->levelState, LevelState::ArenaMode);
  Arena* arena = Arena::ins();
  EXPECT_EQ(arena->soldiersInArena.size(), 3u);
  Level* lvl = LevelManager::ins()->currentLevel.get();
  StepSeconds(0.6);  // the camera's swing, then the road is put away
  EXPECT_FALSE(lvl->roadObjects[0]->activeSelf());
  EXPECT_TRUE(lvl->roadObjects[1]->activeSelf());
  EXPECT_FALSE(lvl->trapParent->activeSelf());
  EXPECT_FALSE(player->canvas->activeSelf());
}

TEST_F(RoadTest, AGatePairActsOnceForTheFirstSoldier) {
  // Two soldiers side by side, each heading into one panel of the pair.
  Play(2, {GateRowDefinition{{0, 0, -4}, {5, -3}}});
  std::vector<MultiGate*> gates = Gates();
  ASSERT_EQ(gates.size(), 2u);
  EXPECT_EQ(gates[0]->txt_TextMulti->text, "+5");
  EXPECT_EQ(gates[1]->txt_TextMulti->text, "-3");
  StepSeconds(2.0);
  EXPECT_FALSE(gates[0]->col->enabled());
  EXPECT_FALSE(gates[1]->col->enabled());
  // Whichever panel took the first contact, the other never counted.
  EXPECT_TRUE(Crowd() == 7 || Crowd() == 0) << Crowd();
}

TEST_F(RoadTest, ASingleGateAddsItsValueOnceThoughTheWholeCrowdCrosses) {
  Play(3, {GateRowDefinition{{0, 0, -4}, {4}}});
  StepSeconds(2.5);
  EXPECT_EQ(Crowd(), 7);
  EXPECT_EQ(player->countText(), "7");
}

TEST_F(RoadTest, AZeroGateSwitchesOffAndChangesNothing) {
  Play(2, {GateRowDefinition{{0, 0, -4}, {0}}});
  StepSeconds(2.0);
  EXPECT_EQ(Crowd(), 2);
  EXPECT_FALSE(Gates()[0]->col->enabled());
}

TEST_F(RoadTest, MinusThreeOnTwoSoldiersPausesTheRunAndLosesHalfASecondLater) {
  Play(2, {GateRowDefinition{{0, 0, -4}, {-3}}});
  int frames = 0;
  while (Crowd() > 0 && frames++ < 300) Step();
  ASSERT_EQ(Crowd(), 0);
  EXPECT_TRUE(player->wipedOut());
  Vec3 stoppedAt = player->transform()->position();
  StepSeconds(0.4);
  EXPECT_EQ(sc().TopmostShowingPopup(), nullptr);
  EXPECT_EQ(player->transform()->position().z, stoppedAt.z);
  StepSeconds(0.2);
  ASSERT_NE(sc().TopmostShowingPopup(), nullptr);
  StepSeconds(8);
  EXPECT_EQ(LevelManager::ins()->levelState, LevelState::RunMode);  // the run never completes
}

}  // namespace
}  // namespace cf::test
