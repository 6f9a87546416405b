// Road hazards that act on their own: barrels that blow up, hidden hazards
// switched on by a trigger before them, the split road, the raised road,
// the prisoner cage marker and pick-up keys.
//
// Every hazard is answered by the Run state of the soldier that touches it
// (by tag); the objects here only hold what that answer needs. A barrel pair
// takes both kill sets before anyone dies, so a soldier within reach of both
// barrels dies once.
#pragma once

#include "platform/object.h"
#include "platform/scene.h"

namespace cf {

class Collider;

class HideTrapBase : public Component {
 public:
  virtual void Active() {}
};

class TNT : public HideTrapBase {
 public:
  Ref<Collider> colTrap;
  Ref<GameObject> tnt_l, tnt_r;
  float radius = 2.0f;
  TemplateRef fxExplode{"FxExplode"};
  bool isHide = false;

  void Explode();
  void Active() override;
};

class Duong_Cut : public HideTrapBase {
 public:
  Ref<GameObject> road_top, road_down;
  Ref<GameObject> triggerFall_All, triggerFall_l, triggerFall_r;
  void Active() override;
};

class Con_Duong_Tren_Cao : public HideTrapBase {};

class TriggerActiveTrap : public Component {
 public:
  Ref<HideTrapBase> Trap;
  Ref<Transform> ground;
};

class Linh_Cam_tu : public Component {};

}  // namespace cf
