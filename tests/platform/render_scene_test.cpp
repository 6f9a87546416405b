#include "platform/render_scene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace cf {
namespace {

class SceneRenderablesTest : public test::WorldTest {
 protected:
  bool Registered(MeshRenderer* r) {
    const auto& v = RenderRegistry::Of(*world).meshRenderers();
    return std::find(v.begin(), v.end(), r) != v.end();
  }
};

TEST_F(SceneRenderablesTest, RenderersFollowActivationAndDestruction) {
  auto* a = CreatePrimitive("A", PrimitiveMesh::Box, nullptr, {}, Vec3::One(), Color::White());
  auto* b = CreatePrimitive("B", PrimitiveMesh::Sphere, a->transform(), {}, Vec3::One(), Color::White());
  auto* c = CreatePrimitive("C", PrimitiveMesh::Cone, nullptr, {}, Vec3::One(), Color::White());
  EXPECT_EQ(RenderRegistry::Of(*world).meshRenderers().size(), 3u);

  a->gameObject()->SetActive(false);  // the child goes with it
  EXPECT_FALSE(Registered(a));
  EXPECT_FALSE(Registered(b));
  EXPECT_TRUE(Registered(c));
  a->gameObject()->SetActive(true);
  EXPECT_TRUE(Registered(a) && Registered(b));

  b->SetEnabled(false);
  EXPECT_FALSE(Registered(b));
  b->SetEnabled(true);
  Destroy(a->gameObject());
  Step();
  ASSERT_EQ(RenderRegistry::Of(*world).meshRenderers().size(), 1u);
  EXPECT_EQ(RenderRegistry::Of(*world).meshRenderers()[0], c);
}

TEST_F(SceneRenderablesTest, FirstLightStaysMainUntilItGoes) {
  auto* l1 = GameObject::Create("Sun")->AddComponent<Light>();
  auto* l2 = GameObject::Create("Fill")->AddComponent<Light>();
  EXPECT_EQ(RenderRegistry::Of(*world).mainLight(), l1);
  auto* label = GameObject::Create("L")->AddComponent<WorldLabel>();
  EXPECT_EQ(RenderRegistry::Of(*world).labels().size(), 1u);
  Destroy(l1->gameObject());
  Destroy(label->gameObject());
  Step();
  EXPECT_EQ(RenderRegistry::Of(*world).mainLight(), l2);
  EXPECT_TRUE(RenderRegistry::Of(*world).labels().empty());
}

// Labels (and bars) draw in the order they were shown, a later one over an
// earlier one; hiding some, in the middle of a read or between reads, and
// showing them again must give the order of a plain list that erased and appended.
TEST_F(SceneRenderablesTest, LabelsKeepTheOrderTheyWereShownInThroughHidingAndShowing) {
  std::vector<WorldLabel*> made;
  for (int i = 0; i < 6; ++i) made.push_back(GameObject::Create("L" + std::to_string(i))->AddComponent<WorldLabel>());
  std::vector<WorldLabel*> plain = made;
  auto hide = [&](int i) {
    made[std::size_t(i)]->SetEnabled(false);
    std::erase(plain, made[std::size_t(i)]);
  };
  auto show = [&](int i) {
    made[std::size_t(i)]->SetEnabled(true);
    plain.push_back(made[std::size_t(i)]);
  };
  hide(1);
  hide(4);
  show(1);
  EXPECT_EQ(RenderRegistry::Of(*world).labels(), plain);
  hide(0);
  show(4);
  hide(1);
  hide(1);  // hiding a hidden one changes nothing
  EXPECT_EQ(RenderRegistry::Of(*world).labels(), plain);
  Destroy(made[3]->gameObject());
  Step();
  std::erase(plain, made[3]);
  made.push_back(GameObject::Create("L6")->AddComponent<WorldLabel>());
  plain.push_back(made.back());
  show(0);
  EXPECT_EQ(RenderRegistry::Of(*world).labels(), plain);
}

}  // namespace
}  // namespace cf
