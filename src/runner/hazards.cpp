#include "runner/hazards.h"

#include <algorithm>

#include "combat/soldier_base.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/tween.h"

namespace cf {

void TNT::Explode() {
  if (colTrap) colTrap->SetEnabled(false);
  for (float x : {-1.76f, 1.76f}) {
    if (!Templates::Has(fxExplode.name)) break;
    if (GameObject* fx = Templates::Instantiate(fxExplode, transform())) {
      fx->transform()->SetLocalPosition({x, 0.7f, 0});
      fx->transform()->SetLocalScale(Vec3::One() * 0.73f);
    }
  }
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
  for (const Ref<SoldierBase>& v : victims) {
    SoldierBase* s = v.get();
    if (!s || s->stateE == SoldierState::DieRun) continue;
    s->dieType = SoldierDieType::Disappear;
    s->SwitchState(s->dieRunState.get());
  }
}

void TNT::Active() {
  HideTrapBase::Active();
  if (tnt_l) tnt_l->SetActive(true);
  if (tnt_r) tnt_r->SetActive(true);
  if (colTrap) colTrap->SetEnabled(true);
}

void Duong_Cut::Active() {
  for (GameObject* half : {road_top.get(), road_down.get()}) {
    if (!half) continue;
    Vec3 e = half->transform()->localEulerAngles();
    DORotate(half->transform(), {0, e.y, e.z}, 0.2f).SetEase(Ease::Linear);
  }
  if (triggerFall_All) triggerFall_All->SetActive(false);
  if (triggerFall_l) triggerFall_l->SetActive(true);
  if (triggerFall_r) triggerFall_r->SetActive(true);
}

}  // namespace cf
