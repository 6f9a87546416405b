// The world around a level (themes, scenery, road dressing) and the small
// feedback effects: what a player would notice if they went wrong.
#include "presentation/level_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/camera.h"
#include "platform/render_scene.h"
#include "presentation/camera_shake.h"
#include "presentation/fallen_body.h"
#include "presentation/feedback.h"
#include "presentation/procedural_rig.h"
#include "presentation/soldier_model.h"
#include "test_support.h"

namespace cf {
namespace {

class LevelWorldTest : public test::WorldTest {
 protected:
  // A road bending right and back, and an arena past its end.
  static LevelWorldPlan Plan(int level) {
    LevelWorldPlan p;
    p.level = level;
    p.roads = {{{0, 0, 0}, {0, 0, -20}, {3, 0, -35}, {3, 0, -60}}};
    p.arenaMin = {-1, 0, -75};
    p.arenaMax = {7, 0, -66};
    return p;
  }
  static std::vector<StaticInstance> Items(GameObject* world) { return world->GetComponent<StaticMeshBatch>()->items; }
  static Vec3 At(const StaticInstance& i) { return {i.matrix.m[12], i.matrix.m[13], i.matrix.m[14]}; }
};

TEST_F(LevelWorldTest, ThemesChangeEveryTenLevelsAndWrap) {
  struct Case {
    int a, b;
    bool same;
  } cases[] = {{1, 10, true}, {10, 11, false}, {11, 20, true}, {51, 60, true}, {1, 1 + 10 * ThemeCount(), true},
               {0, 1, true},  {-5, 1, true}};
  for (const Case& c : cases) EXPECT_EQ(&ThemeForLevel(c.a) == &ThemeForLevel(c.b), c.same) << c.a << " vs " << c.b;
  // The fog melts the ground into the sky's foot: the horizon has no seam.
  RenderSettings rs;
  ApplyTheme(ThemeForLevel(23), rs, nullptr);
  EXPECT_EQ(rs.fogColor, rs.skyHorizon);
  EXPECT_TRUE(rs.ground);
  EXPECT_LT(rs.groundY, 0.0f);
}

TEST_F(LevelWorldTest, SceneryIsTheLevelsOwnAndStaysOffTheRoadAndTheCourtyard) {
  const LevelWorldPlan plan = Plan(7);
  std::vector<StaticInstance> a = Items(BuildLevelWorld(nullptr, plan));
  std::vector<StaticInstance> again = Items(BuildLevelWorld(nullptr, plan));
  std::vector<StaticInstance> other = Items(BuildLevelWorld(nullptr, Plan(8)));
  ASSERT_EQ(a.size(), again.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(std::memcmp(a[i].matrix.m, again[i].matrix.m, sizeof a[i].matrix.m), 0) << "piece " << i;
  bool differs = a.size() != other.size();
  for (std::size_t i = 0; !differs && i < a.size(); ++i)
    differs = std::memcmp(a[i].matrix.m, other[i].matrix.m, sizeof a[i].matrix.m) != 0;
  EXPECT_TRUE(differs) << "another level, other scenery";

  // Whatever stands on the ground plane (plants and stones) keeps clear of
  // the road's strip and of the courtyard.
  int plants = 0;
  for (const StaticInstance& i : a) {
    Vec3 p = At(i);
    if (p.y > -1.0f) continue;  // the causeway, rails, lines and the courtyard stand higher
    const WorldTheme& t = ThemeForLevel(7);
    if (i.color == t.causeway || i.color == t.courtyard) continue;  // the banks under the road and the courtyard
    ++plants;
    for (std::size_t k = 1; k < plan.roads[0].size(); ++k) {
      Vec3 s0 = plan.roads[0][k - 1], s1 = plan.roads[0][k];
      Vec3 d{s1.x - s0.x, 0, s1.z - s0.z};
      float t = std::clamp(Dot(Vec3{p.x - s0.x, 0, p.z - s0.z}, d) / Dot(d, d), 0.0f, 1.0f);
      float off = Vec3{s0.x + d.x * t - p.x, 0, s0.z + d.z * t - p.z}.Length();
      EXPECT_GT(off, plan.roadWidth * 0.5f + 0.5f) << "a plant on the road at " << p.x << "," << p.z;
    }
    bool inCourt = p.x > plan.arenaMin.x - 3 && p.x < plan.arenaMax.x + 3 && p.z > plan.arenaMin.z - 2.5f &&
                   p.z < plan.arenaMax.z + 2.5f;
    EXPECT_FALSE(inCourt) << "a plant in the courtyard at " << p.x << "," << p.z;
  }
  EXPECT_GT(plants, 40) << "a road lined with scenery";
}

TEST_F(LevelWorldTest, RoadPatternCountsFromTheStartAcrossJoints) {
  std::vector<float> d = DistancesAlong({{0, 0, 0}, {0, 0, -10}, {6, 0, -18}, {6, 0, -18}});
  ASSERT_EQ(d.size(), 4u);
  EXPECT_FLOAT_EQ(d[1], 10);
  EXPECT_FLOAT_EQ(d[2], 20);
  EXPECT_FLOAT_EQ(d[3], 20) << "a repeated point adds nothing";
}

TEST_F(LevelWorldTest, AFreeSoldierStandsGreyAndTakesItsColoursBackWhenCaptured) {
  GameObject* unit = GameObject::Create("Unit");
  BuildSoldierModel(unit->transform(), DefaultSoldierLook(0, 3, Team::Player));
  std::vector<MeshRenderer*> parts;
  unit->GetComponentsInChildren(parts);
  std::vector<Color> own;
  for (MeshRenderer* m : parts) own.push_back(m->color);
  WorldLabel* badge = unit->GetComponentInChildren<WorldLabel>();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->text, "3");

  SetSoldierModelFree(unit, true);
  SetSoldierModelFree(unit, true);  // twice is once
  for (MeshRenderer* m : parts) {
    // No team colour left: the channels within a few hundredths of each other.
    float hi = std::max({m->color.r, m->color.g, m->color.b}), lo = std::min({m->color.r, m->color.g, m->color.b});
    EXPECT_LT(hi - lo, 0.06f) << m->gameObject()->name << " is grey";
  }
  EXPECT_FALSE(badge->enabled()) << "no level badge on a soldier that is not ours yet";
  SetSoldierModelFree(unit, false);
  for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]->color, own[i]) << parts[i]->gameObject()->name;
  EXPECT_TRUE(badge->enabled());
}

TEST_F(LevelWorldTest, FeedbackPiecesEndByThemselves) {
  ShowFloatingText({0, 1, 0}, "+6", Color::White(), Color::Black(), 1.0f, 0.9f);
  GameObject* text = GameObject::Find("FloatingText");
  ASSERT_NE(text, nullptr);
  StepSeconds(0.45);
  WorldLabel* l = text->GetComponent<WorldLabel>();
  EXPECT_GT(l->offset.y, 0.5f) << "it rises";
  StepSeconds(0.6);
  EXPECT_EQ(GameObject::Find("FloatingText"), nullptr) << "and is gone after its time";

  // A count bumped twice in a row still settles at its own size.
  auto* count = GameObject::Create("Count")->AddComponent<WorldLabel>();
  count->height = 0.6f;
  BumpLabel(count);
  StepSeconds(0.1);
  BumpLabel(count);
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(count->scale, 1.0f);
  EXPECT_FLOAT_EQ(count->height, 0.6f);

  auto* panel = CreatePrimitive("Glass", PrimitiveMesh::Box, nullptr, {}, Vec3::One(), {0.2f, 0.5f, 1, 0.5f});
  FlashRenderer(panel, {1, 1, 1, 0.8f}, 0.3f);
  StepSeconds(0.05);
  EXPECT_GT(panel->color.r, 0.5f) << "flashing";
  StepSeconds(0.5);
  EXPECT_EQ(panel->color, (Color{0.2f, 0.5f, 1, 0.5f}));
  EXPECT_FLOAT_EQ(panel->emission, 0.0f);
}

// A road death's body leaves the unit the game switches off, falls, sinks
// and is gone; a battle death's model sinks where it fell and stops drawing.
TEST_F(LevelWorldTest, FallenBodiesFallSinkAndGo) {
  GameObject* unit = GameObject::Create("Unit");
  unit->transform()->SetPosition({2, 0, -5});
  BuildSoldierModel(unit->transform(), DefaultSoldierLook(0, 2, Team::Player));
  ProceduralRig* rig = unit->GetComponentInChildren<ProceduralRig>();
  ASSERT_NE(rig, nullptr);
  DropFallenBody(unit);
  unit->SetActive(false);
  GameObject* body = GameObject::Find("FallenBody");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(rig->transform()->parent(), body->transform()) << "the model left the unit";
  EXPECT_EQ(rig->transform()->position(), (Vec3{2, 0, -5})) << "and lies where the unit died";
  StepSeconds(0.4);
  EXPECT_LT(rig->lastPose().bodyPitch, -60.0f) << "it has toppled over";
  StepSeconds(1.2);
  EXPECT_LT(body->transform()->position().y, -0.5f) << "it sinks";
  StepSeconds(0.3);
  EXPECT_FALSE(body->activeSelf()) << "and is gone";

  // A spike bed taking a whole row: six bodies fall, the rest only vanish.
  int fell = 0;
  for (int i = 0; i < 8; ++i) {
    GameObject* u = GameObject::Create("Row");
    BuildSoldierModel(u->transform(), DefaultSoldierLook(0, 1, Team::Player));
    DropFallenBody(u);
    fell += u->GetComponentInChildren<ProceduralRig>(true) == nullptr;
  }
  EXPECT_EQ(fell, 6);

  GameObject* fighter = GameObject::Create("Fighter");
  GameObject* model = BuildSoldierModel(fighter->transform(), DefaultSoldierLook(1, 4, Team::Enemy));
  SinkFallenModel(fighter, 0.5f);
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(model->transform()->localPosition().y, 0.0f) << "lies still first";
  StepSeconds(1.0);
  EXPECT_FALSE(model->activeSelf()) << "gone under the ground and no longer drawn";
  EXPECT_TRUE(fighter->activeSelf()) << "the unit itself is the game's";
}

// A shake moves only the drawn view, fades to nothing and switches itself
// off; a weaker request soon after the last is refused, a stronger one taken.
TEST_F(LevelWorldTest, AShakeMovesTheDrawnViewOnlyAndEnds) {
  GameObject* go = GameObject::Create("Cam");
  go->tag = "MainCamera";
  Camera* cam = go->AddComponent<Camera>();
  go->transform()->SetPosition({0, 10, 5});
  EXPECT_TRUE(ShakeCamera(0.3f, 0.2f, 0.8f));
  StepSeconds(0.05);
  EXPECT_GT(cam->shakeOffset.Length(), 0.0f);
  EXPECT_LE(cam->shakeOffset.Length(), 0.2f * 1.17f);
  EXPECT_EQ(go->transform()->position(), (Vec3{0, 10, 5}));
  EXPECT_FALSE(ShakeCamera(0.3f, 0.05f, 0.8f)) << "a weaker blow right after";
  EXPECT_TRUE(ShakeCamera(0.3f, 0.4f, 0.8f)) << "a stronger one";
  StepSeconds(0.5);
  EXPECT_EQ(cam->shakeOffset, Vec3{});
  EXPECT_FALSE(go->GetComponent<CameraShake>()->enabled());
  EXPECT_FALSE(ShakeCamera(0.3f, 0.3f, 0.8f)) << "faded, but still inside the gap of a harder blow";
  StepSeconds(0.5);
  EXPECT_TRUE(ShakeCamera(0.3f, 0.05f, 0.8f)) << "past the gap, any blow";
}

}  // namespace
}  // namespace cf
