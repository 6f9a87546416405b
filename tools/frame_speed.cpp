// frame_speed: the headless benchmark that runs both natively and as
// WebAssembly under Node, to compare the two builds of the same frame.
// 300 posed soldiers run in place (rig, transforms, render registry) for
// 1,200 frames of 1/60 s; prints microseconds per frame.
//
//   build/release/cf_frame_speed
//   node --no-experimental-fetch build/web/frame_speed.js
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/camera.h"
#include "platform/render_scene.h"
#include "platform/world.h"
#include "presentation/procedural_rig.h"
#include "presentation/soldier_model.h"

using namespace cf;

namespace {
class RunInPlace : public Component {
 public:
  Ref<ProceduralRig> rig;
  float phase = 0;
  void Update() override {
    phase += 1.0f / 60.0f * 1.5f;
    if (ProceduralRig* r = rig.get()) {
      r->state = "run";
      r->normalizedTime = phase;
    }
    transform()->Rotate({0, 0.5f, 0});
  }
};
}  // namespace

int main(int argc, char** argv) {
  int units = argc > 1 ? std::stoi(argv[1]) : 300;
  int frames = argc > 2 ? std::stoi(argv[2]) : 1200;
  World world;
  world.MakeCurrent();
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  for (int i = 0; i < units; ++i) {
    GameObject* u = GameObject::Create("Unit");
    u->transform()->SetPosition({float(i % 20) - 10, 0, float(i / 20)});
    GameObject* model = BuildSoldierModel(u->transform(), DefaultSoldierLook(i % 2, 1 + i % 10, Team(i % 2)));
    u->AddComponent<RunInPlace>()->rig = model->GetComponent<ProceduralRig>();
  }
  auto t0 = std::chrono::steady_clock::now();
  double checksum = 0;
  for (int f = 0; f < frames; ++f) {
    world.Step(1.0 / 60.0);
    // Read what a renderer reads, so the world matrices are really computed.
    for (MeshRenderer* m : RenderRegistry::Of(world).meshRenderers())
      checksum += m->transform()->localToWorldMatrix().m[12];
  }
  double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / frames;
  std::printf("frame_speed: %d units, %d frames, %.1f us/frame (checksum %.3f)\n", units, frames, us, checksum);
  return 0;
}
