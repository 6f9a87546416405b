// Road hazards that act on their own: barrels that blow up, hidden hazards
// switched on by a trigger before them, the split road, the raised road,
// traps that move, the prisoner cage marker and pick-up keys.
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

  // One explosion per pair: once blown, neither a second contact nor the
  // switch before it (touched by every soldier of a deep crowd) sets the
  // barrels up again.
  void Explode();
  void Active() override;
  bool exploded() const { return exploded_; }

 private:
  bool exploded_ = false;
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

// A kill box that travels back and forth between `from` and `from + offset`
// in `period` seconds, eased at both ends, starting `phase` into the cycle.
// Its clock is the run's: it stands still before the start and after the
// crowd has left the road, so where a trap is when the crowd reaches it is
// the same on every play. The object carries a kinematic body, so the
// physics step sees the trigger where the motion puts it. `look` (a child)
// spins, swings or rolls with the travel; it is only the picture.
class MovingTrap : public Component {
 public:
  enum class Look : uint8_t { Blade, Hammer, Roller };
  Look kind = Look::Blade;
  Vec3 from{};
  Vec3 offset{};
  float period = 2.0f;
  float phase = 0.0f;
  float rollRadius = 0.5f;
  Ref<Transform> look;
  float elapsed = 0.0f;  // seconds of run time so far

  // The share of `offset` travelled `seconds` into the run: 0 at the start
  // point, 1 at the far end.
  float TravelAt(float seconds) const;
  Vec3 PositionAt(float seconds) const { return from + offset * TravelAt(seconds); }
  void Place();
  void Update() override;
};

}  // namespace cf
