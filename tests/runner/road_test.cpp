// The run stage in a booted main scene: a short authored road, Start, the
// gates acting through real trigger contacts, the lose path and the hand-off
// to the arena.
#include "runner/road.h"

#include "arena/arena.h"
#include "boot/arena_stage.h"
#include "core/hud_fixture.h"
#include "level/level_manager.h"
#include "platform/physics.h"
#include "platform/render_scene.h"
#include "presentation/object_pooler.h"
#include "runner/camera_follow.h"
#include "runner/hazards.h"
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
  void Play(int crowd, std::vector<GateRowDefinition> gates, std::vector<HazardDefinition> hazards = {}) {
    LevelDefinition def = *Levels().Find(1);
    def.roads = {RoadDefinition{{{0, 0, 0}, {0, 0, -10}}}, RoadDefinition{{{0, 0, -20}}}};
    def.crowd = crowd;
    def.gates = std::move(gates);
    def.hazards = std::move(hazards);
    LevelData data;
    data.FillLevel({def});
    SetLevelData(data);
    RegisterLevelContent();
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

HazardDefinition Hazard(const char* kind, Vec3 at) {
  HazardDefinition h;
  h.kind = kind;
  h.position = at;
  return h;
}

TEST_F(RoadTest, ASoldierInReachOfBothBarrelsDiesOnce) {
  // One soldier straight between the barrels, each 1.4 away: both kill sets hold it.
  Play(1, {}, {Hazard("tnt", {0, 0, -3})});
  auto* tnt = GameObject::Find("TNT")->GetComponent<TNT>();
  Step();
  auto& pool = ObjectPooler::ins()->dictionaryPool["DieOnRoad"];
  std::size_t idle = pool.size();
  for (int f = 0; f < 120 && Crowd() > 0; ++f) Step();
  ASSERT_EQ(Crowd(), 0);
  EXPECT_FALSE(tnt->colTrap->enabled());
  EXPECT_FALSE(tnt->tnt_l->activeSelf());
  EXPECT_EQ(idle - pool.size(), 1u);  // one "DieOnRoad" effect out of its pool
  StepSeconds(1.0);
  ASSERT_NE(sc().TopmostShowingPopup(), nullptr);
}

TEST_F(RoadTest, AHiddenBarrelPairWaitsForItsTrigger) {
  HazardDefinition h = Hazard("tnt", {0, 0, -6});
  h.hidden = true;
  h.trigger = 3;
  Play(1, {}, {h});
  auto* tnt = GameObject::Find("TNT")->GetComponent<TNT>();
  EXPECT_FALSE(tnt->colTrap->enabled());
  EXPECT_FALSE(tnt->tnt_l->activeSelf());
  // Past the switch at z = -3, not yet at the pair.
  for (int f = 0; f < 120 && player->transform()->position().z > -4.0f; ++f) Step();
  EXPECT_TRUE(tnt->tnt_l->activeSelf());
  EXPECT_TRUE(tnt->colTrap->enabled());
  StepSeconds(1.5);
  EXPECT_EQ(Crowd(), 0);
}

TEST_F(RoadTest, ABlownBarrelPairStaysBlownWhileTheCrowdTouchesItsSwitch) {
  // A switch only one unit before the pair: the front blows the barrels while
  // the rest of the crowd is still crossing the switch.
  HazardDefinition h = Hazard("tnt", {0, 0, -6});
  h.hidden = true;
  h.trigger = 1;
  Play(20, {}, {h});
  auto* tnt = GameObject::Find("TNT")->GetComponent<TNT>();
  bool blown = false;
  for (int f = 0; f < 240 && player->running(); ++f) {
    Step();
    blown = blown || tnt->exploded();
    if (blown) {
      ASSERT_FALSE(tnt->colTrap->enabled()) << "re-armed at frame " << f;
      ASSERT_FALSE(tnt->tnt_l->activeSelf());
      ASSERT_FALSE(tnt->tnt_r->activeSelf());
    }
  }
  ASSERT_TRUE(blown);
  // Called straight, as any later contact would.
  int crowd = Crowd();
  tnt->Active();
  tnt->Explode();
  EXPECT_FALSE(tnt->colTrap->enabled());
  EXPECT_FALSE(tnt->tnt_l->activeSelf());
  Step();
  EXPECT_EQ(Crowd(), crowd);
}

TEST_F(RoadTest, ACageTakingTheLastSoldierPausesTheRunAtOnce) {
  Play(1, {}, {Hazard("cage", {0, 0, -3})});
  for (int f = 0; f < 120 && Crowd() > 0; ++f) Step();
  ASSERT_EQ(Crowd(), 0);
  EXPECT_TRUE(player->wipedOut());
  GameObject* cage = GameObject::Find("Linh_Cam_tu");
  EXPECT_TRUE(cage->activeSelf());  // the walk in is still going
  float z = player->transform()->position().z;
  StepSeconds(0.7);
  EXPECT_FALSE(cage->activeSelf());
  EXPECT_EQ(player->transform()->position().z, z);
  EXPECT_NE(sc().TopmostShowingPopup(), nullptr);
}

TEST_F(RoadTest, AFallingSoldierLeavesTheCrowdAtOnceAndKeepsFalling) {
  HazardDefinition hole = Hazard("fall", {0, 0, -3});
  hole.size = {6, 1, 1};
  Play(2, {}, {hole});
  std::vector<Ref<SoldierBase>> crowd = player->baseSoldiers;
  for (int f = 0; f < 120 && Crowd() == 2; ++f) Step();
  ASSERT_LT(Crowd(), 2);
  SoldierBase* fell = nullptr;
  for (auto& s : crowd)
    if (s->stateE == SoldierState::DieRun) fell = s.get();
  ASSERT_NE(fell, nullptr);
  EXPECT_EQ(player->countText(), std::to_string(Crowd()));
  float y = fell->transform()->position().y;
  Step(3);
  EXPECT_TRUE(fell->gameObject()->activeSelf());
  EXPECT_LT(fell->transform()->position().y, y - 1.0f);
}

TEST_F(RoadTest, TrapsAndFreeSoldiers) {
  // A free soldier first, a trap across one side of the road after it.
  HazardDefinition trap = Hazard("trap", {2, 0, -6});
  trap.size = {2.0f, 1.0f, 0.5f};
  Play(1, {}, {Hazard("free", {0, 0, -2}), trap});
  auto* freeOne = GameObject::Find("Soldiers")->transform()->GetChild(0)->gameObject()->GetComponent<Soldier>();
  ASSERT_NE(freeOne, nullptr);
  EXPECT_FALSE(freeOne->isCapture);
  StepSeconds(1.0);
  EXPECT_TRUE(freeOne->isCapture);
  EXPECT_EQ(Crowd(), 2);
  EXPECT_EQ(player->soldiers.size(), 2u);
  EXPECT_EQ(freeOne->stateE, SoldierState::Run);
  StepSeconds(1.5);
  // Whoever stood in the trap's half of the road is gone; the count fell with it.
  EXPECT_LE(Crowd(), 2);
  EXPECT_EQ(player->countText(), std::to_string(Crowd()));
}

TEST_F(RoadTest, OnlyTheBodyMeetsTheRoadAndTheBoardCanPickItAfterwards) {
  // A trap whose edge passes 0.1 beside the body: the board's larger pick
  // sphere would reach into it, the body does not.
  HazardDefinition trap = Hazard("trap", {0.95f, 0, -4});
  trap.size = {1.0f, 1.0f, 0.6f};
  Play(1, {}, {trap});
  SoldierBase* runner = player->baseSoldiers.at(0).get();
  StepSeconds(2.5);
  EXPECT_EQ(Crowd(), 1) << "the soldier passed the trap untouched";
  StepSeconds(5.0);
  ASSERT_EQ(LevelManager::ins()->levelState, LevelState::ArenaMode);
  Transform* pick = runner->transform()->Find("PickCollider");
  ASSERT_TRUE(pick);
  EXPECT_TRUE(pick->gameObject()->GetComponent<Collider>()->enabled()) << "on the board a finger picks it again";
}

HazardDefinition Moving(const char* kind, Vec3 at, Vec3 size, Vec3 offset, float period, float phase) {
  HazardDefinition h = Hazard(kind, at);
  h.size = size;
  h.motion = TrapMotion{offset, period, phase};
  return h;
}

MovingTrap* TrapNamed(const char* name) {
  GameObject* go = GameObject::Find(name);
  return go ? go->GetComponent<MovingTrap>() : nullptr;
}

TEST_F(RoadTest, AMovingTrapsKillBoxIsWhereItsMotionSaysAndPhysicsSeesItThere) {
  // Beside the road, out of the crowd's way; six units of travel in 2 s.
  Play(1, {},
       {Moving("blade", {5, 0, -9}, {1, 1, 1}, {6, 0, 0}, 2, 0),
        Moving("hammer", {5, 0, -12}, {1, 2, 1}, {6, 0, 0}, 2, 0.5f)});
  MovingTrap* blade = TrapNamed("Blade");
  MovingTrap* hammer = TrapNamed("Hammer");
  ASSERT_TRUE(blade && hammer);
  auto* box = blade->GetComponent<Collider>();
  ASSERT_NE(box->attachedRigidbody(), nullptr);
  EXPECT_TRUE(box->attachedRigidbody()->isKinematic);
  struct At {
    double seconds;
    float bladeX, hammerX;  // the hammer is half a cycle ahead
  } times[] = {{0, 5, 11}, {0.5, 8, 8}, {1.0, 11, 5}, {2.0, 5, 11}};
  double now = 0;
  for (const At& t : times) {
    StepSeconds(t.seconds - now);
    now = t.seconds;
    EXPECT_NEAR(box->ComputeWorldShape().center.x, t.bladeX, 0.05f) << t.seconds;
    EXPECT_NEAR(hammer->GetComponent<Collider>()->ComputeWorldShape().center.x, t.hammerX, 0.05f) << t.seconds;
    // The physics world finds the box there.
    std::vector<Collider*> hits = Physics::OverlapSphere({t.bladeX, 0.5f, -9}, 0.1f);
    EXPECT_NE(std::find(hits.begin(), hits.end(), box), hits.end()) << t.seconds;
  }
  // The hand-off to the arena stops it where it is.
  for (int f = 0; f < 600 && LevelManager::ins()->levelState == LevelState::RunMode; ++f) Step();
  ASSERT_EQ(LevelManager::ins()->levelState, LevelState::ArenaMode);
  float x = blade->transform()->position().x;
  StepSeconds(0.4);
  EXPECT_EQ(blade->transform()->position().x, x);
}

TEST_F(RoadTest, AMovingTrapKillsTheSoldierItSweepsOverAndTheSameTrapStandingDoesNot) {
  // A long box beside the road while the crowd runs past it; moving, it
  // reaches the middle half a second in, when the soldier is alongside.
  struct Case {
    const char* kind;
    bool moving;
    int survivors;
  } cases[] = {{"blade", true, 0}, {"roller", true, 0}, {"blade", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.moving ? " moving" : " standing"));
    HazardDefinition h = Moving(c.kind, {3, 0, -3}, {1, 1, 4}, {-6, 0, 0}, 2, 0);
    if (!c.moving) h.motion.reset();
    Play(1, {}, {h});
    Ref<SoldierBase> s = player->baseSoldiers[0];
    StepSeconds(1.5);
    EXPECT_EQ(Crowd(), c.survivors);
    if (c.survivors == 0) {
      EXPECT_EQ(s->dieType, SoldierDieType::Trap);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(RoadTest, ARaisedSectionLiftsTheCrowdCameraAndLabelAndPutsThemDown) {
  // Block from z = -3.5 to -8.5, 1.5 high: the jump up starts at -2.
  HazardDefinition h = Hazard("raised", {0, 0, -6});
  h.size = {6, 1.5f, 5};
  Play(3, {}, {h});
  CameraFollow* cam = CameraFollow::instanceOrNull();
  ASSERT_NE(cam, nullptr);
  auto* up = GameObject::Find("TriggerJumpHigh")->GetComponent<TriggerActiveTrap>();
  ASSERT_TRUE(up && up->ground);
  EXPECT_NEAR(up->ground->position().y, 1.5f - SoldierBase::kJumpUpRise, 1e-5f)
      << "the landing rise puts the crowd on top";
  auto runTo = [&](float z) {
    for (int f = 0; f < 300 && player->transform()->position().z > z; ++f) Step();
  };
  runTo(-7.0f);  // on top of the block, settled
  // Standing on the block's top (1.5), not above it.
  for (auto& s : player->baseSoldiers) EXPECT_NEAR(s->transform()->position().y, 1.5f, 1e-3f);
  EXPECT_NEAR(cam->posYCenter, 1.5f, 1e-5f);
  EXPECT_NEAR(player->canvas->transform()->position().y, 1.5f + 1.5f, 1e-3f);
  runTo(-13.0f);  // off its far end and landed
  // Back on the road itself, not floating over it.
  for (auto& s : player->baseSoldiers) EXPECT_NEAR(s->transform()->position().y, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(cam->posYCenter, 0.0f);
  EXPECT_EQ(Crowd(), 3);
}

TEST_F(RoadTest, TheSplitRoadComesLevelAtItsSwitchAndOnlyItsSidesDrop) {
  // A split road 2 long at z = -5, its switch at -2. Three abreast at
  // x = -0.75, 0, 0.75 fit on one 3 wide; a lone soldier at x = 0 is over
  // the side of one 1 wide set off to x = 1.
  struct Case {
    float x, width;
    int crowd, survivors;
  } cases[] = {{0, 3.0f, 3, 3}, {1.0f, 1.0f, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    HazardDefinition h = Hazard("split", {c.x, 0, -5});
    h.size = {c.width, 0, 2};
    h.trigger = 2;
    Play(c.crowd, {}, {h});
    auto* cut = GameObject::Find("Duong_Cut")->GetComponent<Duong_Cut>();
    EXPECT_TRUE(cut->triggerFall_All->activeSelf());
    EXPECT_FALSE(cut->triggerFall_l->activeSelf());
    EXPECT_GT(std::fabs(cut->road_top->transform()->localEulerAngles().x), 1.0f);
    for (int f = 0; f < 300 && player->transform()->position().z > -2.5f; ++f) Step();
    StepSeconds(0.25);  // over the switch, short of the road
    EXPECT_FALSE(cut->triggerFall_All->activeSelf());
    EXPECT_TRUE(cut->triggerFall_l->activeSelf());
    EXPECT_TRUE(cut->triggerFall_r->activeSelf());
    EXPECT_NEAR(cut->road_top->transform()->localEulerAngles().x, 0.0f, 0.01f);
    EXPECT_NEAR(cut->road_down->transform()->localEulerAngles().x, 0.0f, 0.01f);
    StepSeconds(1.0);  // across it
    EXPECT_EQ(Crowd(), c.survivors);
    TearDown();
    SetUp();
  }
}

TEST_F(RoadTest, AFourthKeyOnTheRoadKeepsThreeSlotsLitAndIsKeptForTheLuckyBox) {
  save().keyCollected = 3;
  Play(1, {}, {Hazard("key", {0, 0, -2})});
  GameObject* key = GameObject::Find("Key");
  StepSeconds(1.0);
  EXPECT_FALSE(key->activeSelf());
  EXPECT_EQ(save().keyCollected, 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(form().obj_Keys[std::size_t(i)]->activeSelf()) << i;
    EXPECT_FALSE(form().obj_EmptyKeys[std::size_t(i)]->activeSelf()) << i;
  }
  dm().SaveData();
  EXPECT_NE(stored().find("\"keyCollected\":4"), std::string::npos) << stored();
}

}  // namespace
}  // namespace cf::test
