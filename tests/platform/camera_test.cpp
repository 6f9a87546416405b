#include "platform/camera.h"
#include "test_support.h"

namespace cf {
namespace {

using CameraTest = test::WorldTest;

Camera* MakeCamera(const char* name, const char* tag = "Untagged") {
  GameObject* go = GameObject::Create(name);
  go->tag = tag;
  return go->AddComponent<Camera>();
}

// The main camera is re-decided on every call: tags, activation, enabling and
// destruction between calls all count at once, and "first" is creation order.
TEST_F(CameraTest, MainCameraFollowsEveryChangeOfTheScene) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = MakeCamera("a");
  EXPECT_EQ(Camera::main(), a);  // no tagged camera: the first active one
  Camera* b = MakeCamera("b", "MainCamera");
  EXPECT_EQ(Camera::main(), b);

  a->gameObject()->tag = "MainCamera";  // both tagged: the earlier object wins
  EXPECT_EQ(Camera::main(), a);
  a->gameObject()->tag = "Untagged";
  b->gameObject()->tag = "Untagged";
  EXPECT_EQ(Camera::main(), a);

  a->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), b);
  a->gameObject()->SetActive(true);
  a->SetEnabled(false);
  EXPECT_EQ(Camera::main(), b);

  // An object counts through its first camera: a disabled first one hides a second.
  b->gameObject()->AddComponent<Camera>();
  b->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);

  Camera* c = MakeCamera("c", "MainCamera");
  EXPECT_EQ(Camera::main(), c);
  Destroy(c->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);  // on its way out already
  Step();
  a->SetEnabled(true);
  EXPECT_EQ(Camera::main(), a);
}

TEST_F(CameraTest, CamerasOfAnotherWorldAreNotThisWorldsMain) {
  Camera* mine = MakeCamera("mine", "MainCamera");
  {
    World other;  // current while it lives
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* theirs = MakeCamera("theirs", "MainCamera");
    EXPECT_EQ(Camera::main(), theirs);
  }
  world->MakeCurrent();
  EXPECT_EQ(Camera::main(), mine);
}

}  // namespace
}  // namespace cf
