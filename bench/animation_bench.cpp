// Animator cost per frame: a battle's worth of units looping an attack clip
// whose two events reach a receiver on the unit above the model.
#include <benchmark/benchmark.h>

#include "platform/animation.h"
#include "platform/log.h"

using namespace cf;

namespace {

// The handlers do no more than bump a counter, so the measured time is that of the animator and
// its event dispatch.
class Receiver : public Component, public AnimationEventReceiver {
 public:
  int hits = 0;
  void Awake() override {
    // Both names must match the "function" strings of the clip's events in Controller().
    On("OnAttack", [this] { ++hits; });
    On("OnAttackEnd", [this] { ++hits; });
  }
};

std::shared_ptr<const AnimatorController> Controller() {
  AnimatorLoadResult r = ParseAnimatorControllers(R"({ "controllers": [ {
    "name": "Unit",
    "parameters": { "triggers": ["Idle", "Attack"], "floats": { "atkSpeed": 1 } },
    "states": [ { "name": "Idle", "length": 1.0, "loop": true },
                { "name": "Attack", "length": 0.6, "loop": true, "speedParameter": "atkSpeed",
                  "events": [ { "time": 0.4, "function": "OnAttack" },
                              { "time": 0.95, "function": "OnAttackEnd" } ] } ],
    "transitions": [ { "from": "Any", "to": "Attack", "trigger": "Attack", "toSelf": false },
                     { "from": "Any", "to": "Idle", "trigger": "Idle", "toSelf": false } ] } ] })",
                                                  "bench");
  // at(0) throws when the parse gave no controller, so a broken definition cannot pass on a null
  // one.
  return r.controllers.at(0);
}

void BM_AnimatorFrame(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  // Parsed once, outside the timed loop, and shared by all the animators.
  auto ctl = Controller();
  for (int i = 0; i < st.range(0); ++i) {
    GameObject* unit = GameObject::Create("Unit");
    unit->AddComponent<Receiver>();
    auto* anim = GameObject::Create("Model", unit->transform())->AddComponent<Animator>();
    anim->SetController(ctl);
    // Speeds run from 1.0 (i = 0) to 1.6 (i = 6) and start over at i = 7, which spreads the events
    // over different frames.
    anim->SetFloat("atkSpeed", 1.0f + float(i % 7) * 0.1f);
    anim->SetTrigger("Attack");
  }
  AnimationSystem& sys = w.GetSystem<AnimationSystem>();
  // OnUpdate takes no time step, so a full step comes first to set it.
  w.Step(1.0 / 60);
  for (auto _ : st) sys.OnUpdate();  // one frame of every animator at 1/60 s
  // Items are animator updates: 10 iterations at 300 units count 3,000.
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_AnimatorFrame)->Arg(55)->Arg(300);

}  // namespace
