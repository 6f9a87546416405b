#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/render_scene.h"
#include "presentation/arena_board.h"
#include "presentation/procedural_rig.h"
#include "presentation/soldier_model.h"
#include "test_support.h"

namespace cf {
namespace {

TEST(RigMotion, StateNamesMapToMotions) {
  struct Case {
    const char* state;
    RigMotion motion;
  } cases[] = {
      {"idle", RigMotion::Idle},
      {"run", RigMotion::Run},
      {"Run_Fast", RigMotion::Run},
      {"attack", RigMotion::Attack},
      {"AttackRange", RigMotion::Attack},
      {"die", RigMotion::Die},
      {"Death", RigMotion::Die},
      {"win", RigMotion::Win},
      {"victory2", RigMotion::Win},
      {"getHit", RigMotion::GetHit},
      {"", RigMotion::Idle},
      {"something", RigMotion::Idle},
  };
  for (const auto& c : cases) EXPECT_EQ(RigMotionFromState(c.state), c.motion) << c.state;
}

TEST(RigPose, MotionsHaveTheirShape) {
  // Running swings the legs in opposition; a death ends lying down and stays there.
  RigPose run = ComputeRigPose(RigMotion::Run, 0.25f);
  EXPECT_GT(run.leftLeg, 20);
  EXPECT_LT(run.rightLeg, -20);
  EXPECT_FLOAT_EQ(ComputeRigPose(RigMotion::Die, 1.0f).bodyPitch, -90);
  EXPECT_FLOAT_EQ(ComputeRigPose(RigMotion::Die, 3.0f).bodyPitch, -90);
  EXPECT_FLOAT_EQ(ComputeRigPose(RigMotion::Die, 0.0f).bodyPitch, 0);
  // The attack winds back before it strikes forward.
  EXPECT_LT(ComputeRigPose(RigMotion::Attack, 0.35f).rightArm, -80);
  EXPECT_GT(ComputeRigPose(RigMotion::Attack, 0.7f).rightArm, 40);
  // Cheering holds both arms up.
  RigPose win = ComputeRigPose(RigMotion::Win, 0.1f);
  EXPECT_LT(win.leftArm, -150);
  EXPECT_LT(win.rightArm, -150);
}

class LookKitTest : public test::WorldTest {};

TEST_F(LookKitTest, SoldierModelIsPosedFromItsPoseSource) {
  GameObject* unit = GameObject::Create("Unit");
  GameObject* model = BuildSoldierModel(unit->transform(), DefaultSoldierLook(0, 1, Team::Player));
  auto* rig = model->GetComponent<ProceduralRig>();
  ASSERT_NE(rig, nullptr);
  ASSERT_TRUE(rig->body && rig->leftArm && rig->rightArm && rig->leftLeg && rig->rightLeg);
  float restY = rig->body->localPosition().y;

  std::string state = "die";
  float t = 1.0f;
  rig->poseSource = [&](std::string& s, float& nt) {
    s = state;
    nt = t;
    return true;
  };
  Step();
  EXPECT_NEAR(DeltaAngle(rig->body->localEulerAngles().x, -90), 0, 0.5f);
  EXPECT_LT(rig->body->localPosition().y, restY - 0.3f);

  // A source with nothing to say falls back to the rig's own fields.
  rig->poseSource = [](std::string&, float&) { return false; };
  rig->state = "idle";
  rig->normalizedTime = 0;
  Step();
  EXPECT_NEAR(rig->body->localPosition().y, restY, 1e-4f);
}

bool SameQuat(const Quat& a, const Quat& b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z) &&
         std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w);
}

TEST_F(LookKitTest, LimbsTakeExactlyTheEulerRotationOfThePoseAndOutsideTurnsAreUndone) {
  GameObject* unit = GameObject::Create("Unit");
  auto* rig =
      BuildSoldierModel(unit->transform(), DefaultSoldierLook(0, 1, Team::Player))->GetComponent<ProceduralRig>();
  ASSERT_NE(rig, nullptr);
  // Pitch-only limbs (legs, most arms, the body when it does not turn) and
  // the ones with a roll or yaw (a cheer), a held pose (a death at its end)
  // repeated, and negative and zero angles.
  struct Case {
    const char* state;
    float t;
  };
  std::vector<Case> cases = {{"run", 0.0f},    {"run", 0.25f},   {"run", 0.75f}, {"idle", 0.6f},
                             {"win", 0.1f},    {"win", 0.1f},    {"die", 1.0f},  {"die", 1.0f},
                             {"attack", 0.5f}, {"getHit", 0.3f}, {"run", 0.25f}};
  // And every clip swept through its time, before and past its ends, so
  // each limb meets a few hundred angles (an attack's start is a -0).
  for (const char* state : {"run", "attack", "idle", "die", "getHit", "win"})
    for (int k = -40; k <= 260; ++k) cases.push_back({state, float(k) / 197.0f});
  for (const Case& c : cases) {
    rig->state = c.state;
    rig->normalizedTime = c.t;
    Step();
    const RigPose p = rig->lastPose();
    auto want = [](float x, float y, float z) { return Quat::Euler({x, y, z}).Normalized(); };
    EXPECT_TRUE(SameQuat(rig->body->localRotation(), want(p.bodyPitch, p.bodyYaw, 0))) << c.state << " " << c.t;
    EXPECT_TRUE(SameQuat(rig->leftArm->localRotation(), want(p.leftArm, 0, p.leftArmRoll))) << c.state << " " << c.t;
    EXPECT_TRUE(SameQuat(rig->rightArm->localRotation(), want(p.rightArm, 0, p.rightArmRoll))) << c.state;
    EXPECT_TRUE(SameQuat(rig->leftLeg->localRotation(), want(p.leftLeg, 0, 0))) << c.state << " " << c.t;
    EXPECT_TRUE(SameQuat(rig->rightLeg->localRotation(), want(p.rightLeg, 0, 0))) << c.state << " " << c.t;
  }
  // The pose holds (dead and down), but something else turned a leg and the
  // body: the next frame puts them back.
  rig->state = "die";
  rig->normalizedTime = 1.0f;
  Step();
  const Quat leg = rig->leftLeg->localRotation(), body = rig->body->localRotation();
  rig->leftLeg->SetLocalEulerAngles({0, 45, 0});
  rig->body->SetLocalEulerAngles({10, 0, 0});
  Step();
  EXPECT_TRUE(SameQuat(rig->leftLeg->localRotation(), leg));
  EXPECT_TRUE(SameQuat(rig->body->localRotation(), body));
}

// Every node of two trees built alike: the same local values, versions and
// (on the frames that read them) world matrices, bit for bit.
void ExpectSameTree(const Transform* a, const Transform* b, bool readWorld, const std::string& where) {
  auto same = [](const float* x, const float* y, int n) {
    for (int i = 0; i < n; ++i)
      if (std::bit_cast<uint32_t>(x[i]) != std::bit_cast<uint32_t>(y[i])) return false;
    return true;
  };
  const std::string at = where + "/" + a->gameObject()->name;
  EXPECT_EQ(a->version(), b->version()) << at;
  const Quat qa = a->localRotation(), qb = b->localRotation();
  const Vec3 pa = a->localPosition(), pb = b->localPosition();
  EXPECT_TRUE(same(&qa.x, &qb.x, 1) && same(&qa.y, &qb.y, 1) && same(&qa.z, &qb.z, 1) && same(&qa.w, &qb.w, 1)) << at;
  EXPECT_TRUE(same(&pa.x, &pb.x, 1) && same(&pa.y, &pb.y, 1) && same(&pa.z, &pb.z, 1)) << at;
  if (readWorld) EXPECT_TRUE(same(a->localToWorldMatrix().m, b->localToWorldMatrix().m, 16)) << at;
  ASSERT_EQ(a->childCount(), b->childCount()) << at;
  for (std::size_t i = 0; i < a->childCount(); ++i) ExpectSameTree(a->GetChild(i), b->GetChild(i), readWorld, at);
}

// Rigs share the poses they work out, so one rig's frame may be served by
// another's. Against a twin model posed the plain way (the Euler rotation
// of the pose, written when the angles moved or something else turned the
// limb), every node must carry the same values and the same version on
// every frame: crowds in step, rigs on their own clocks, held poses, states
// changing, outside turns, and far more clip times than poses kept.
TEST_F(LookKitTest, SharedRigPosesLeaveTransformsAsAPlainPerRigWrite) {
  struct Twin {
    ProceduralRig* rig;
    Transform* ref[5];  // body, arms, legs of the plainly posed twin
    struct Written {
      float x = 0, y = 0, z = 0;
      Quat q;
      bool valid = false;
    } written[5];
    float baseY;
  };
  std::vector<Twin> twins;
  for (int i = 0; i < 12; ++i) {
    const SoldierLook look = DefaultSoldierLook(i % 2, 1 + i % 4, i % 3 ? Team::Player : Team::Enemy);
    GameObject* a = BuildSoldierModel(GameObject::Create("A")->transform(), look);
    GameObject* b = BuildSoldierModel(GameObject::Create("B")->transform(), look);
    auto* rig = a->GetComponent<ProceduralRig>();
    auto* plain = b->GetComponent<ProceduralRig>();
    ASSERT_TRUE(rig && plain);
    plain->SetEnabled(false);
    twins.push_back({rig,
                     {plain->body, plain->leftArm, plain->rightArm, plain->leftLeg, plain->rightLeg},
                     {},
                     plain->body->localPosition().y});
  }
  const char* states[] = {"run", "attack", "idle", "die", "getHit", "win"};
  for (int f = 0; f < 420; ++f) {
    for (std::size_t i = 0; i < twins.size(); ++i) {
      Twin& tw = twins[i];
      const int group = int(i % 4);
      tw.rig->state = states[(f / 70 + group) % 6];
      // In step with the group, on the rig's own clock, or held for a while.
      tw.rig->normalizedTime = group == 0   ? float(f) * 0.0131f
                               : group == 1 ? float(f) * 0.0173f + float(i) * 0.29f
                                            : float(f / 6) * 0.07f;
      // Or standing and running at the start of the loop, where limbs swap
      // a +0 and a -0 angle that turn them alike: still a write.
      if (group == 3) {
        tw.rig->state = (f / 3) % 2 ? "idle" : "run";
        tw.rig->normalizedTime = (f / 6) % 2 ? 0.5f : 0.0f;
      }
      if (f % 11 == int(i)) {  // something else turns a leg and the body of both
        tw.rig->leftLeg->SetLocalEulerAngles({0, 45, 0});
        tw.ref[3]->SetLocalEulerAngles({0, 45, 0});
        tw.rig->body->SetLocalEulerAngles({5, 0, 0});
        tw.ref[0]->SetLocalEulerAngles({5, 0, 0});
      }
    }
    Step();
    for (Twin& tw : twins) {
      const RigPose p = ComputeRigPose(RigMotionFromState(tw.rig->state), tw.rig->normalizedTime);
      const Vec3 lp = tw.ref[0]->localPosition();
      const Vec3 want{lp.x, tw.baseY + p.bodyLift, lp.z};
      if (!(want == lp)) tw.ref[0]->SetLocalPosition(want);
      const Vec3 angles[5] = {{p.bodyPitch, p.bodyYaw, 0},
                              {p.leftArm, 0, p.leftArmRoll},
                              {p.rightArm, 0, p.rightArmRoll},
                              {p.leftLeg, 0, 0},
                              {p.rightLeg, 0, 0}};
      for (int l = 0; l < 5; ++l) {
        auto& w = tw.written[l];
        const Vec3& e = angles[l];
        const bool same = w.valid && std::bit_cast<uint32_t>(w.x) == std::bit_cast<uint32_t>(e.x) &&
                          std::bit_cast<uint32_t>(w.y) == std::bit_cast<uint32_t>(e.y) &&
                          std::bit_cast<uint32_t>(w.z) == std::bit_cast<uint32_t>(e.z) &&
                          SameQuat(tw.ref[l]->localRotation(), w.q);
        if (same) continue;
        tw.ref[l]->SetLocalRotation(Quat::Euler(e));
        w = {e.x, e.y, e.z, tw.ref[l]->localRotation(), true};
      }
    }
    for (std::size_t i = 0; i < twins.size(); ++i)
      ExpectSameTree(twins[i].rig->transform(), twins[i].ref[0]->parent(), f % 3 == 0,
                     "frame " + std::to_string(f) + " rig " + std::to_string(i));
    if (HasFailure()) return;
  }
}

TEST_F(LookKitTest, RigFollowsTheUnitsAnimator) {
  AnimatorControllers::Clear();
  ASSERT_TRUE(AnimatorControllers::LoadFile(std::string(CF_SOURCE_DIR) + "/tests/platform/data/test_animations.json"));
  GameObject* unit = GameObject::Create("Unit");
  auto* animator = unit->AddComponent<Animator>();
  animator->SetController("TestSoldier");
  auto* rig =
      BuildSoldierModel(unit->transform(), DefaultSoldierLook(0, 1, Team::Player))->GetComponent<ProceduralRig>();
  rig->state = "win";  // ignored while the animator has a controller
  animator->Play("Run", 0.25f);
  Step();
  EXPECT_GT(rig->lastPose().leftLeg, 20);  // a quarter into the run: the left leg is forward
  animator->SetTrigger("Die");
  StepSeconds(1.2);
  EXPECT_FLOAT_EQ(rig->lastPose().bodyPitch, -90);
  AnimatorControllers::Clear();
}

TEST_F(LookKitTest, SoldierLookStepsWithLevelAndTeam) {
  SoldierLook p1 = DefaultSoldierLook(0, 1, Team::Player), p5 = DefaultSoldierLook(0, 5, Team::Player);
  SoldierLook e1 = DefaultSoldierLook(0, 1, Team::Enemy), r1 = DefaultSoldierLook(1, 1, Team::Player);
  EXPECT_GT(p1.body.b, p1.body.r);  // blue
  EXPECT_GT(e1.body.r, e1.body.b);  // red
  EXPECT_GT(p5.scale, p1.scale);
  EXPECT_NE(p5.helmet, p1.helmet);
  EXPECT_NE(r1.body, p1.body);
  EXPECT_EQ(DefaultSoldierLook(0, 99, Team::Player).level, 10);
  EXPECT_EQ(DefaultSoldierLook(0, -3, Team::Player).level, 1);

  // Melee carries a blade, ranged a gun; one shadow blob per soldier.
  for (int type : {0, 1}) {
    GameObject* m = BuildSoldierModel(nullptr, DefaultSoldierLook(type, 1, Team::Enemy));
    std::vector<MeshRenderer*> parts;
    m->GetComponentsInChildren(parts);
    int shadows = 0;
    MeshRenderer* weapon = nullptr;
    for (auto* r : parts) {
      shadows += r->contactShadow;
      if (r->gameObject()->name == "Weapon") weapon = r;
    }
    EXPECT_EQ(shadows, 1);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->mesh, type == 0 ? PrimitiveMesh::Box : PrimitiveMesh::Cylinder);
  }
}

TEST_F(LookKitTest, BoardCellsAndHighlights) {
  GameObject* root = GameObject::Create("Arena");
  root->transform()->SetPosition({10, 0, 5});
  auto* board = BuildArenaBoard(root->transform())->GetComponent<ArenaBoardView>();
  ASSERT_NE(board, nullptr);
  Vec3 c00 = board->CellPosition(0, 0), c40 = board->CellPosition(4, 0), c21 = board->CellPosition(2, 1);
  EXPECT_NEAR(c21.x, 10, 1e-4f);  // the middle cell sits on the board's origin
  EXPECT_NEAR(c21.z, 5, 1e-4f);
  EXPECT_LT(c00.x, c40.x);
  EXPECT_LT(board->CellPosition(0, 0).z, board->CellPosition(0, 2).z);
  EXPECT_EQ(board->CellPosition(5, 0), root->transform()->position());  // off the board

  Color before = GameObject::Find("Cell_3_2")->GetComponent<MeshRenderer>()->color;
  board->SetHighlight(3, 2, true);
  board->SetHighlight(7, 7, true);  // ignored
  EXPECT_TRUE(board->highlighted(3, 2));
  EXPECT_EQ(GameObject::Find("Cell_3_2")->GetComponent<MeshRenderer>()->color, board->look.highlight);
  board->ClearHighlights();
  EXPECT_FALSE(board->highlighted(3, 2));
  EXPECT_EQ(GameObject::Find("Cell_3_2")->GetComponent<MeshRenderer>()->color, before);
}

}  // namespace
}  // namespace cf
