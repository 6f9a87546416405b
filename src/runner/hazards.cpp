/*
 * Runs the road hazards that have behaviour of their own. TNT and Duong_Cut wait for a call to
 * Explode or Active, while MovingTrap drives itself from Update. A blast gathers its victims first
 * and then kills them through their own dieRunState. A moving trap derives both its place and its
 * look from `elapsed` alone, so no error builds up from frame to frame.
 */
#include "runner/hazards.h"

#include <algorithm>
#include <cmath>

#include "combat/soldier_base.h"
#include "core/game_context.h"
#include "core/scene_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "runner/camera_follow.h"

namespace cf {

void TNT::Explode() {
  if (exploded_) return;
  // Set before the kills, so a call that comes back here during them returns at once.
  exploded_ = true;
  if (colTrap) colTrap->SetEnabled(false);
  if (CameraFollow* follow = CameraFollow::instanceOrNull()) follow->Shake(0.4f, 0.35f);
  for (float x : {-1.76f, 1.76f}) {
    if (!Templates::Has(fxExplode.name)) break;
    if (GameObject* fx = Templates::Instantiate(fxExplode, transform())) {
      fx->transform()->SetLocalPosition({x, 0.7f, 0});
      fx->transform()->SetLocalScale(Vec3::One() * 0.73f);
    }
  }
  // A missing barrel is replaced by the pair's own position, so the blast still has two centres.
  Vec3 l = tnt_l ? tnt_l->transform()->position() : transform()->position();
  Vec3 r = tnt_r ? tnt_r->transform()->position() : transform()->position();
  if (tnt_l) tnt_l->SetActive(false);
  if (tnt_r) tnt_r->SetActive(false);
  // Both sets before anyone dies; a soldier in both is killed once.
  std::vector<Collider*> hits = Physics::OverlapSphere(l, radius);
  std::vector<Collider*> more = Physics::OverlapSphere(r, radius);
  hits.insert(hits.end(), more.begin(), more.end());
  std::vector<Ref<SoldierBase>> victims;
  for (Collider* c : hits) {
    if (!c || c->gameObject()->tag != "Soldier") continue;
    auto* s = c->gameObject()->GetComponent<SoldierBase>();
    if (!s) continue;
    if (std::none_of(victims.begin(), victims.end(), [s](const Ref<SoldierBase>& v) { return v.get() == s; }))
      victims.push_back(s);
  }
  // Each Ref is resolved just before its kill, so a victim freed by an earlier death is skipped.
  // One already dying keeps the dieType it has.
  for (const Ref<SoldierBase>& v : victims) {
    SoldierBase* s = v.get();
    if (!s || s->stateE == SoldierState::DieRun) continue;
    s->dieType = SoldierDieType::Disappear;
    s->SwitchState(s->dieRunState.get());
  }
}

void TNT::Active() {
  HideTrapBase::Active();
  if (exploded_) return;
  if (tnt_l) tnt_l->SetActive(true);
  if (tnt_r) tnt_r->SetActive(true);
  if (colTrap) colTrap->SetEnabled(true);
}

void Duong_Cut::Active() {
  for (GameObject* half : {road_top.get(), road_down.get()}) {
    if (!half) continue;
    Vec3 e = half->transform()->localEulerAngles();
    // Only the x tilt is levelled: {30, 90, 0} turns to {0, 90, 0}.
    DORotate(half->transform(), {0, e.y, e.z}, 0.2f).SetEase(Ease::Linear);
  }
  if (triggerFall_All) triggerFall_All->SetActive(false);
  if (triggerFall_l) triggerFall_l->SetActive(true);
  if (triggerFall_r) triggerFall_r->SetActive(true);
}

// `period` covers the trip out and back, and `phase` is a fraction of it. With period 2 and phase
// 0 the share is 0 at 0 s, 0.5 at 0.5 s, 1 at 1 s and 0 again at 2 s; phase 0.5 starts at the far
// end. A period of zero or less holds the trap at `from`.
float MovingTrap::TravelAt(float seconds) const {
  if (period <= 0) return 0;
  double cycle = double(phase) + double(seconds) / double(period);
  return float(0.5 - 0.5 * std::cos(2.0 * double(kPi) * cycle));
}

void MovingTrap::Place() {
  transform()->SetPosition(PositionAt(elapsed));
  Transform* l = look.get();
  if (!l) return;
  double cycle = double(phase) + double(elapsed) / double(std::max(period, 1e-3f));
  switch (kind) {
    case Look::Blade:  // a saw spins all the time, faster than it travels
      l->SetLocalEulerAngles({0, 0, float(std::fmod(double(elapsed) * 720.0, 360.0))});
      break;
    case Look::Hammer:  // swings about its pivot once per trip
      // Upright at both ends of the travel and tilted a full 40 degrees halfway, to opposite sides
      // on the way out and back.
      l->SetLocalEulerAngles({0, 0, 40.0f * float(std::sin(2.0 * double(kPi) * cycle))});
      break;
    case Look::Roller: {  // rolls without slipping over the ground it covers
      // Angle is distance over radius: 1 unit at radius 0.5 is 2 radians, about 115 degrees. It
      // unwinds as the trap returns.
      float along = offset.Length() * TravelAt(elapsed);
      l->SetLocalEulerAngles({along / std::max(rollRadius, 0.05f) * kRad2Deg, 0, 0});
      break;
    }
  }
}

void MovingTrap::Update() {
  SceneController* sc = SceneController::instanceOrNull();
  if (Game().levelState != LevelState::RunMode) return;
  // Without a SceneController the run counts as started.
  if (sc && !sc->isStartGame) return;
  elapsed += Time::deltaTime();
  Place();
}

}  // namespace cf
