/*
 * Hangs a trigger sphere on a child object of the unit, which later calls switch on or off.
 */
#include "combat/board_pick.h"

#include "combat/soldier_base.h"
#include "platform/physics.h"

namespace cf {
namespace {
// Centred 0.9 up, the sphere spans local heights 0.3 to 1.5.
constexpr float kPickRadius = 0.6f;
constexpr float kPickCentreHeight = 0.9f;
}  // namespace

void RegisterBoardLayers() {
  Layers::SetName(kBoardFloorLayer, kBoardFloorLayerName);
  Layers::SetName(kSoldierPickLayer, kSoldierPickLayerName);
}

void AttachBoardPickCollider(SoldierBase& unit) {
  RegisterBoardLayers();
  GameObject* pick = GameObject::Create("PickCollider", unit.transform());
  pick->layer = kSoldierPickLayer;
  auto* c = pick->AddComponent<SphereCollider>();
  c->SetRadius(kPickRadius);
  c->SetCenter({0, kPickCentreHeight, 0});
  c->isTrigger = true;
}

void SetBoardPickEnabled(SoldierBase& unit, bool on) {
  // Must match the name given in AttachBoardPickCollider; a unit without that child is left
  // unchanged.
  if (Transform* t = unit.transform()->Find("PickCollider"))
    if (auto* c = t->gameObject()->GetComponent<Collider>()) c->SetEnabled(on);
}

}  // namespace cf
