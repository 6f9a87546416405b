// The two road states of a crowd soldier. Run answers the road's contacts by
// the other object's tag; DieRun takes the soldier out of the crowd, and the
// crowd's last death pauses the run and opens the lose popup.
#include <cmath>

#include "combat/soldier_states.h"
#include "core/form_main.h"
#include "core/scene_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "presentation/object_pooler.h"
#include "presentation/sound_manager.h"
#include "runner/player.h"
#include "runner/road.h"

namespace cf {

namespace {

constexpr Vec3 kDieEffectEuler{0, 0.2f, 0};
constexpr float kEffectSeconds = 1.0f;

void SpawnEffect(const char* tag, Vec3 at, Vec3 euler) {
  if (ObjectPooler* p = ObjectPooler::instanceOrNull()) p->SpawnFromPool(tag, at, euler, kEffectSeconds);
}

void RemoveFromCrowd(SoldierBase& s) {
  Player* p = Player::instanceOrNull();
  if (!p) return;
  auto& list = p->baseSoldiers;
  list.erase(std::remove_if(list.begin(), list.end(), [&s](const Ref<SoldierBase>& r) { return r.get() == &s; }),
             list.end());
  p->SortBaseSoldiersX();
}

}  // namespace

void SoldierBase_RunState::EnterState(SoldierBase& s) {
  s.stateE = SoldierState::Run;
  s.ResetAllTriggerAnim();
  s.SetAnim(AnimationType::Run);
  // The crowd faces the way the Player object travels: "straight ahead" is
  // rotation 0 inside the crowd container.
  if (std::fabs(s.transform()->localEulerAngles().y) > 1e-4f)
    DOLocalRotate(s.transform(), {0, 0, 0}, 0.25f).SetEase(Ease::Linear);
  if (s.obj_weapon) s.obj_weapon->SetActive(true);
}

void SoldierBase_RunState::TriggerEnterState(SoldierBase& s, GameObject* other) {
  const std::string& tag = other->tag;
  if (tag == "Trap" || tag == "Fall") {
    s.dieType = tag == "Trap" ? SoldierDieType::Trap : SoldierDieType::Fall;
    s.SwitchState(s.dieRunState.get());
    SoundManager::PlayEffect(SoundEffect::Death);
  }
  if (tag == "Gate") {
    Log::Info("Gate");
    if (MultiGate* gate = other->GetComponent<MultiGate>()) {
      gate->OffGate();
      Player* p = Player::instanceOrNull();
      if (p && gate->value > 0) {
        p->SpawnSoldier(gate->value);
        SoundManager::PlayEffect(SoundEffect::NewSoldier);
      } else if (p && gate->value < 0) {
        p->RemoveSoldier(-gate->value);
        Log::Info(std::to_string(-gate->value));
        SoundManager::PlayEffect(SoundEffect::Death);
      }
    }
  }
  if (tag == "Be_Nhay_Cao") {
    s.Jump();
    SoundManager::PlayEffect(SoundEffect::Jump);
  }
  if (tag == "Key") {
    if (SceneController* sc = SceneController::instanceOrNull())
      if (FormMain* fm = sc->formMain.get()) fm->CollectKey();
    Vec3 at = other->transform()->position();
    other->SetActive(false);
    SpawnEffect("CollectKeyFX", at, {});
    SoundManager::PlayEffect(SoundEffect::KeyAndChest);
  }
  if (Player* p = Player::instanceOrNull()) p->UpdateAmountSoldier();
}

void SoldierBase_RunState::CollisionEnterState(SoldierBase& /*s*/, GameObject* other) {
  if (other->tag != "Soldier") return;
  auto* free = other->GetComponent<Soldier>();
  Player* p = Player::instanceOrNull();
  if (!free || free->isCapture || !p) return;
  free->SwitchState(free->runState.get());
  free->isCapture = true;
  if (p->containerArmy) free->transform()->SetParent(p->containerArmy.get(), true);
  p->soldiers.push_back(free);
  p->baseSoldiers.push_back(free);
  p->SortBaseSoldiersX();
  p->UpdateAmountSoldier();
  SoundManager::PlayEffect(SoundEffect::NewSoldier);
}

void SoldierBase_DieRunState::EnterState(SoldierBase& s) {
  s.stateE = SoldierState::DieRun;
  s.transform()->SetParent(nullptr, true);
  RemoveFromCrowd(s);
  if (s.dieType == SoldierDieType::Fall) {
    if (auto* body = s.GetComponent<Rigidbody>()) {
      body->isKinematic = false;
      body->constraints = RigidbodyConstraints::None;
      body->AddForce({0, -50, 0}, ForceMode::VelocityChange);
      body->drag = 0;
    }
    s.SetColliderTrigger(true);
  } else {
    SpawnEffect("DieOnRoad", s.transform()->position(), kDieEffectEuler);
    s.gameObject()->SetActive(false);
  }
  Player* p = Player::instanceOrNull();
  if (p && p->baseSoldiers.empty()) p->OnCrowdEmptied();
}

}  // namespace cf
