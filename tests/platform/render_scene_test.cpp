#include "platform/render_scene.h"

#include <algorithm>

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

}  // namespace
}  // namespace cf
