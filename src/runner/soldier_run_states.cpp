// The two road states of a crowd soldier. Run answers the road's contacts by
// the other object's tag; DieRun takes the soldier out of the crowd, and the
// crowd's last death pauses the run and opens the lose popup.
#include <cmath>

#include "combat/board_pick.h"
#include "combat/soldier_states.h"
#include "core/game_events.h"
#include "core/scene_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_scene.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "presentation/fallen_body.h"
#include "presentation/feedback.h"
#include "presentation/object_pooler.h"
#include "presentation/soldier_model.h"
#include "presentation/sound_manager.h"
#include "runner/crowd_list.h"
#include "runner/hazards.h"
#include "runner/player.h"
#include "runner/road.h"

namespace cf {

namespace {

constexpr Vec3 kDieEffectEuler{0, 0.2f, 0};
constexpr float kEffectSeconds = 1.0f;
constexpr float kRoadSurfaceY = 0.0f;

void SpawnEffect(const char* tag, Vec3 at, Vec3 euler) {
  if (ObjectPooler* p = ObjectPooler::instanceOrNull()) p->SpawnFromPool(tag, at, euler, kEffectSeconds);
}

void RemoveFromCrowd(SoldierBase& s) {
  if (Player* p = Player::instanceOrNull()) RemoveFromCrowd(*p, s);
}

// A cage swallows one soldier: it walks in and is gone. The run is lost as
// soon as the cage has taken the last one, not when its walk ends.
void CageTakes(SoldierBase& s, GameObject* cage) {
  Log::Info("Linh cam tu");
  if (auto* c = cage->GetComponent<Collider>()) c->SetEnabled(false);
  s.SetColliderEnabled(false);
  s.transform()->SetParent(nullptr, true);
  RemoveFromCrowd(s);
  Vec3 cp = cage->transform()->position();
  Vec3 sp = s.transform()->position();
  s.TweenTurnToward(cp, 0.1f);
  Ref<GameObject> cageRef = cage;
  Ref<SoldierBase> self = &s;
  s.TweenMoveTo(cp - (cp - sp) * 0.1f, 0.6f, [cageRef, self] {
    if (cageRef) cageRef->SetActive(false);
    SoldierBase* u = self.get();
    if (!u) return;
    Vec3 at = u->transform()->position();
    u->gameObject()->SetActive(false);
    SpawnEffect("DieOnRoad", at, kDieEffectEuler);
    SoundManager::PlayEffect(SoundEffect::Death);
  });
  Player* p = Player::instanceOrNull();
  if (p && p->baseSoldiers.empty()) p->OnCrowdEmptied();
}

}  // namespace

void SoldierBase_RunState::EnterState(SoldierBase& s) {
  s.stateE = SoldierState::Run;
  // Only the body meets the road: the board's larger pick sphere waits for the arena.
  SetBoardPickEnabled(s, false);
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
      // What the gate did, where the player looks: its value rising over
      // the crowd, the glass flashing, the count swelling.
      bool gain = gate->value > 0;
      ShowFloatingText(s.transform()->position() + Vec3{0, 2.4f, 0}, MultiGate::LabelOf(gate->value), Color::White(),
                       gain ? Color{0.05f, 0.2f, 0.65f, 1} : Color{0.65f, 0.05f, 0.05f, 1}, 1.1f);
      FlashRenderer(gate->gateMesh.get(), gain ? Color{0.75f, 0.9f, 1.0f, 0.8f} : Color{1.0f, 0.75f, 0.7f, 0.8f});
      if (p) BumpLabel(p->txt_Count.get());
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
  if (tag == "Linh_Cam_Tu") CageTakes(s, other);
  if (tag == "Be_Nhay_Cao") {
    s.Jump();
    SoundManager::PlayEffect(SoundEffect::Jump);
  }
  if (tag == "TNT") {
    TNT* pair = other->GetComponent<TNT>();
    if (!pair && other->transform()->parent()) pair = other->transform()->parent()->gameObject()->GetComponent<TNT>();
    if (pair) pair->Explode();
  }
  if (tag == "TriggerActiveHideTrap") {
    if (auto* t = other->GetComponent<TriggerActiveTrap>(); t && t->Trap) t->Trap->Active();
  }
  if (tag == "TriggerJumpHigh") {
    auto* t = other->GetComponent<TriggerActiveTrap>();
    float y = t && t->ground ? t->ground->position().y : 0.0f;
    s.JumpUp(y);
  }
  // Our roads lie at height 0 (the crowd's own level): landing anywhere else
  // would leave the crowd floating over the road for the rest of the run.
  if (tag == "TriggerJumpDown") s.JumpDown(kRoadSurfaceY);
  if (tag == "Key") {
    Publish(KeyCollected{});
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
  SetSoldierModelFree(free->gameObject(), false);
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
    // A trap's victim falls over where it was hit; a gate's or a blast's just vanishes in the poof.
    if (s.dieType == SoldierDieType::Trap) DropFallenBody(s.gameObject());
    s.gameObject()->SetActive(false);
  }
  Player* p = Player::instanceOrNull();
  if (p && p->baseSoldiers.empty()) p->OnCrowdEmptied();
}

}  // namespace cf
