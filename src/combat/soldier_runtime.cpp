// The unit's seams into the runtime: animation triggers, the collider and
// body, the navigation agent and the tweens. Everything the battle asks of
// those facilities passes through these few functions.
#include "combat/soldier_base.h"
#include "combat/soldier_templates.h"
#include "core/level_host.h"
#include "core/level_manager.h"
#include "platform/physics.h"
#include "platform/tween.h"

namespace cf {

void AttachUnitRuntime(SoldierBase& u, const SoldierStats& st) {
  GameObject* root = u.gameObject();
  auto* col = root->AddComponent<CapsuleCollider>();
  col->SetRadius(st.radius);
  col->SetHeight(1.8f);
  col->SetCenter({0, 0.9f, 0});
  auto* rb = root->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->isKinematic = true;  // moved by the crowd, its agent and tweens, never pushed
}

void SoldierBase::SetTrigger(std::string_view /*name*/) {}
void SoldierBase::ResetTrigger(std::string_view /*name*/) {}
void SoldierBase::ResetEveryAnimatorTrigger() {}
void SoldierBase::SetColliderEnabled(bool on) {
  if (auto* c = GetComponent<Collider>()) c->SetEnabled(on);
}
void SoldierBase::SetColliderTrigger(bool on) {
  if (auto* c = GetComponent<Collider>()) c->isTrigger = on;
}
void SoldierBase::SetBodyKinematic(bool on) {
  if (auto* b = GetComponent<Rigidbody>()) b->isKinematic = on;
}
void SoldierBase::SetAgentSpeed(float /*speed*/) {}
void SoldierBase::StopAgent() {}
void SoldierBase::SetFollowTarget(Transform* /*target*/) {}

void SoldierBase::TweenMoveTo(Vec3 to, float seconds, std::function<void()> done) {
  TweenHandle h = DOMove(transform(), to, seconds).SetEase(Ease::Linear);
  if (done) h.OnComplete(std::move(done));
}

void SoldierBase::TweenTurnToward(Vec3 point, float seconds) {
  // One short turn at a time: the fresh turn of each frame replaces the
  // last one instead of queueing behind it.
  turnTween_.Kill();
  turnTween_ = DOLookAt(transform(), point, seconds, /*upright=*/true);
}

void SoldierBase::JumpY(float firstY, float firstSeconds, float secondY, float secondSeconds) {
  auto ease = [this](TweenHandle h) {
    if (easeJump) h.SetEase(easeJump);
    return h;
  };
  Ref<SoldierBase> self(this);
  ease(DOMoveY(transform(), firstY, firstSeconds)).OnComplete([self, secondY, secondSeconds, ease] {
    if (self) ease(DOMoveY(self->transform(), secondY, secondSeconds));
  });
}

void SoldierBase::Jump() {
  float startY = transform()->position().y;
  JumpY(startY + 3, 0.4f, startY, 0.6f);
}

void SoldierBase::JumpUp(float landingPosY) {
  JumpY(landingPosY + 3, 0.5f, landingPosY + 0.4f, 0.2f);
  LevelHost::SetCameraCentreHeight(landingPosY + 0.4f);
}

void SoldierBase::JumpDown(float landingPosY) {
  JumpY(transform()->position().y + 3, 0.2f, landingPosY, 0.5f);
  LevelHost::SetCameraCentreHeight(0);
}

void SoldierBase::TweenProjectile(GameObject* shot, Vec3 to, float seconds) {
  DOMove(shot->transform(), to, seconds).SetEase(Ease::Linear);
}

void LevelManager::ApplyAgentSystem(bool /*on*/) {}

}  // namespace cf
