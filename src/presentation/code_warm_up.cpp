#include "presentation/code_warm_up.h"

#include <chrono>

#include "platform/physics.h"
#include "platform/world.h"
#include "presentation/procedural_rig.h"
#include "presentation/soldier_model.h"

namespace cf {
namespace {

// Makes a world current for a scope and gives the caller's back.
class Entered {
 public:
  explicit Entered(World& w) : previous_(World::CurrentOrNull()) { w.MakeCurrent(); }
  ~Entered() {
    if (previous_) previous_->MakeCurrent();
  }
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;

 private:
  World* previous_;
};

// The rig's motions in turn: every pose path is compiled, not just standing.
constexpr const char* kStates[] = {"idle", "run", "attack", "die", "victory", "gethit"};
// Units built (and as many destroyed) a frame once the crowd is complete: a
// gate's spawns and a trap's deaths.
constexpr int kTurnover = 2;
// Units built per frame while the crowd fills, so no frame of the loading
// screen builds hundreds of models at once.
constexpr int kBuildPerFrame = 4;

}  // namespace

CodeWarmUp::CodeWarmUp(int frames) : frames_(frames) {
  // A new world makes itself current: the caller's is given back below.
  World* previous = World::CurrentOrNull();
  world_ = std::make_unique<World>();
  GameObject* ground = GameObject::Create("WarmUpGround");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
  if (previous) previous->MakeCurrent();
}

CodeWarmUp::~CodeWarmUp() { Finish(); }

void CodeWarmUp::AddUnit() {
  const int i = made_++;
  GameObject* u = GameObject::Create("WarmUpUnit");
  // A packed block drifting to its middle: bodies overlap and push.
  u->transform()->SetPosition({float(i % 16) * 0.9f - 7, 0, float((i / 16) % 16) * 0.9f - 7});
  auto* body = u->AddComponent<Rigidbody>();
  body->useGravity = false;
  body->constraints = RigidbodyConstraints::FreezeRotation;
  body->velocity = {float(i % 16) < 8 ? 1.5f : -1.5f, 0, float((i / 16) % 16) < 8 ? 1.5f : -1.5f};
  auto* shape = u->AddComponent<CapsuleCollider>();
  shape->SetRadius(0.35f);
  shape->SetHeight(1.6f);
  shape->SetCenter({0, 0.8f, 0});
  GameObject* model =
      BuildSoldierModel(u->transform(), DefaultSoldierLook(i % 2, 1 + i % 10, i % 3 ? Team::Player : Team::Enemy));
  if (auto* rig = model->GetComponent<ProceduralRig>()) rig->state = kStates[i % std::size(kStates)];
  units_.push_back(u);
}

void CodeWarmUp::Step() {
  Entered in(*world_);
  if (int(units_.size()) < kUnits) {
    for (int k = 0; k < kBuildPerFrame && int(units_.size()) < kUnits; ++k) AddUnit();
  } else {
    for (int k = 0; k < kTurnover; ++k) {
      const std::size_t at = std::size_t(frame_ * 7 + k * 13) % units_.size();
      Destroy(units_[at]);
      units_.erase(units_.begin() + long(at));
      AddUnit();
    }
  }
  // A turn now and then, so hierarchies move as well as translate.
  if (frame_ % 10 == 0)
    for (std::size_t k = 0; k < units_.size(); k += 3)
      units_[k]->transform()->SetRotation(Quat::Euler(0, float(frame_ * 3 + int(k)), 0));
  world_->Step(1.0 / 60.0);
  if (++frame_ >= frames_) Finish();
}

bool CodeWarmUp::Run(double budgetMs) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
  for (bool first = true; !done_; first = false) {
    if (!first && since(start) + lastStepMs_ > budgetMs) break;
    const auto t0 = Clock::now();
    Step();
    lastStepMs_ = since(t0);
  }
  return !done_;
}

void CodeWarmUp::RunToEnd() {
  while (!done_) Step();
}

void CodeWarmUp::Finish() {
  if (!world_) return;
  {
    // Its objects go while their own world is current, as they were made.
    Entered in(*world_);
    units_.clear();
    world_.reset();
  }
  done_ = true;
}

}  // namespace cf
