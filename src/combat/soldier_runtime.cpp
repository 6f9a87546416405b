// The unit's seams into the runtime: animation triggers, the collider and
// body, the navigation agent and the tweens. Everything the battle asks of
// those facilities passes through these few functions.
#include "combat/soldier_base.h"
#include "combat/soldier_templates.h"
#include "core/level_manager.h"

namespace cf {

void AttachUnitRuntime(SoldierBase& /*unit*/, const SoldierStats& /*stats*/) {}

void SoldierBase::SetTrigger(std::string_view /*name*/) {}
void SoldierBase::ResetTrigger(std::string_view /*name*/) {}
void SoldierBase::ResetEveryAnimatorTrigger() {}
void SoldierBase::SetColliderEnabled(bool /*on*/) {}
void SoldierBase::SetColliderTrigger(bool /*on*/) {}
void SoldierBase::SetBodyKinematic(bool /*on*/) {}
void SoldierBase::SetAgentSpeed(float /*speed*/) {}
void SoldierBase::StopAgent() {}
void SoldierBase::SetFollowTarget(Transform* /*target*/) {}

void SoldierBase::TweenMoveTo(Vec3 to, float /*seconds*/, std::function<void()> done) {
  transform()->SetPosition(to);
  if (done) done();
}

void SoldierBase::TweenTurnToward(Vec3 /*point*/, float /*seconds*/) {}
void SoldierBase::TweenProjectile(GameObject* /*shot*/, Vec3 /*to*/, float /*seconds*/) {}

void LevelManager::ApplyAgentSystem(bool /*on*/) {}

}  // namespace cf
