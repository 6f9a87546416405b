// The unit's seams into the runtime: animation triggers, the collider and
// body, the navigation agent and the tweens. Everything the battle asks of
// those facilities passes through these few functions.
#include "combat/health_bar.h"
#include "combat/soldier_anim_event.h"
#include "combat/soldier_base.h"
#include "combat/soldier_templates.h"
#include "core/game_events.h"
#include "platform/animation.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render_scene.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "presentation/soldier_model.h"

namespace cf {

namespace {

Transform* FindDeep(Transform* t, std::string_view name) {
  for (Transform* c : t->children()) {
    if (c->gameObject()->name == name) return c;
    if (Transform* f = FindDeep(c, name)) return f;
  }
  return nullptr;
}

}  // namespace

void AttachUnitRuntime(SoldierBase& u, const SoldierStats& st) {
  GameObject* root = u.gameObject();
  auto* col = root->AddComponent<CapsuleCollider>();
  col->SetRadius(st.radius);
  col->SetHeight(1.8f);
  col->SetCenter({0, 0.9f, 0});
  auto* rb = root->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->isKinematic = true;  // moved by the crowd, its agent and tweens, never pushed
  auto* agent = root->AddComponent<NavAgent>();
  agent->radius = st.radius;
  agent->speed = 0;  // a ranged unit never walks; a melee unit's speed comes from the fight
  agent->turnSpeed = 360;
  // Kept now: a battle's first frame would otherwise look both up for every unit at once.
  u.agent_ = agent;
  u.follow_ = root->AddComponent<FollowTarget>();
  agent->KnowFollow(u.follow_.get());

  // The model hangs under the unit's "Model" node, which carries the event
  // receiver; the animator sits there too so its events reach the receiver,
  // and the model's rig finds it above itself.
  Transform* modelNode = u.animEvent ? u.animEvent->transform() : root->transform();
  SoldierLook look = DefaultSoldierLook(int(u.type), st.level, u.isEnemy ? Team::Enemy : Team::Player);
  look.scale = 1.0f;  // the "Model" node carries the level's size step
  look.trim = st.look.trim;
  GameObject* model = BuildSoldierModel(modelNode, look);
  auto* anim = modelNode->gameObject()->AddComponent<Animator>();
  anim->SetController("Soldier");
  if (Transform* weapon = FindDeep(model->transform(), "Weapon")) {
    if (u.obj_weapon) Destroy(u.obj_weapon.get());
    u.obj_weapon = weapon->gameObject();
  }
  for (HealthBar* bar : {u.healthBarEnemy.get(), u.healthBarPlayer.get()}) {
    if (!bar) continue;
    auto* view = bar->gameObject()->AddComponent<WorldBar>();
    view->offset = {0, 0, 0};
    view->fillColor = bar == u.healthBarEnemy.get() ? Color{0.9f, 0.25f, 0.2f, 1} : Color{0.2f, 0.85f, 0.3f, 1};
    bar->view = view;
  }
}

Animator* SoldierBase::Anim() const {
  Animator* a = anim_.get();
  if (a && animFor_ == animEvent) return a;
  animFor_ = animEvent;
  anim_ = a = animEvent ? animEvent->GetComponent<Animator>() : nullptr;
  return a;
}

void SoldierBase::SetTrigger(std::string_view name) {
  if (Animator* a = Anim()) a->SetTrigger(name);
}
void SoldierBase::ResetTrigger(std::string_view name) {
  if (Animator* a = Anim()) a->ResetTrigger(name);
}
void SoldierBase::ResetEveryAnimatorTrigger() {
  if (Animator* a = Anim()) a->ResetAllTriggers();
}
void SoldierBase::SetColliderEnabled(bool on) {
  if (auto* c = GetComponent<Collider>()) c->SetEnabled(on);
}
void SoldierBase::SetColliderTrigger(bool on) {
  if (auto* c = GetComponent<Collider>()) c->isTrigger = on;
}
void SoldierBase::SetBodyKinematic(bool on) {
  if (auto* b = GetComponent<Rigidbody>()) b->isKinematic = on;
}
NavAgent* SoldierBase::Agent() {
  NavAgent* a = agent_.get();
  if (!a) agent_ = a = GetComponent<NavAgent>();
  return a;
}
FollowTarget* SoldierBase::Follow() {
  FollowTarget* f = follow_.get();
  if (!f) follow_ = f = GetComponent<FollowTarget>();
  return f;
}
void SoldierBase::SetAgentSpeed(float speed) {
  if (auto* a = Agent()) a->speed = speed;
}
void SoldierBase::StopAgent() {
  if (auto* a = Agent()) {
    a->radius = 0;
    a->speed = 0;
    a->turnSpeed = 0;
  }
}
void SoldierBase::SetFollowTarget(Transform* target) {
  if (auto* f = Follow()) f->SetTarget(target);
}
void SoldierBase::FollowUnit(SoldierBase& target) {
  FollowTarget* f = Follow();
  if (!f) return;
  // Its agent as navigation would find it: one destroyed in this frame no longer counts.
  NavAgent* a = target.Agent();
  f->SetTarget(target.transform(), a && !a->destroyRequested() ? a : target.GetComponent<NavAgent>());
}

void SoldierBase::TweenMoveTo(Vec3 to, float seconds, std::function<void()> done) {
  TweenHandle h = DOMove(transform(), to, seconds).SetEase(Ease::Linear);
  if (done) h.OnComplete(std::move(done));
}

void SoldierBase::TweenTurnToward(Vec3 point, float seconds) {
  // One short turn at a time: the fresh turn of each frame replaces the
  // last one instead of queueing behind it (in a battle that is every unit
  // every frame, so the replaced turn's memory is reused).
  DOLookAtReplacing(turnTween_, transform(), point, seconds, /*upright=*/true);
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
  JumpY(landingPosY + 3, 0.5f, landingPosY + kJumpUpRise, 0.2f);
  Publish(CrowdJumpHeight{landingPosY + kJumpUpRise});
}

void SoldierBase::JumpDown(float landingPosY) {
  JumpY(transform()->position().y + 3, 0.2f, landingPosY, 0.5f);
  Publish(CrowdJumpHeight{0});
}

void SoldierBase::TweenProjectile(GameObject* shot, Vec3 to, float seconds) {
  DOMove(shot->transform(), to, seconds).SetEase(Ease::Linear);
}

}  // namespace cf
