// The procedural rig: poses a primitive model's limbs from its animator's
// state and normalised time (run bob, attack swing, fall on death, victory
// cheers). It only sets local transforms, in LateUpdate (after animation has
// advanced in the frame's update step), so the headless run poses models
// exactly as the windowed one does and the renderer just draws them.
// A pose depends on the motion and clip time alone, so rigs share the ones
// worked out (with their limb rotations) through a small table: a crowd in
// step pays for a handful of poses a frame, not one per soldier.
//
// The pose comes from, in this order: `poseSource` when one is wired; the
// unit's Animator (found on the model or above it at Start, or set in
// `animator`) when it has a controller: its current state name and
// normalised time; otherwise the `state` / `normalizedTime` fields, which a
// game component may set.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/object.h"

namespace cf {

enum class RigMotion { Idle, Run, Attack, Die, Win, GetHit };

// Maps an animator state name to a motion: "run", "attack", "die" / "death",
// "win" / "victory", "getHit" / "hit" (any case, as part of the name); the rest idle.
RigMotion RigMotionFromState(std::string_view state);

// Local offsets and angles (degrees about X, swinging fore and aft) of the limbs.
struct RigPose {
  float bodyLift = 0;   // y offset of the body pivot
  float bodyPitch = 0;  // lean forward (+) / fall over (up to 90)
  float bodyYaw = 0;
  float leftArm = 0, rightArm = 0;
  float leftArmRoll = 0, rightArmRoll = 0;  // raised sideways (cheer)
  float leftLeg = 0, rightLeg = 0;
};

// t is the normalised time of the clip (looping clips pass the fraction,
// one-shot clips clamp at 1).
RigPose ComputeRigPose(RigMotion m, float t);

class Animator;
class WorldLabel;

class ProceduralRig : public Component {
 public:
  // Answers (state, normalised time); false when it has nothing to say.
  std::function<bool(std::string& state, float& normalizedTime)> poseSource;
  Ref<Animator> animator;
  std::string state = "idle";
  float normalizedTime = 0;

  // The limb pivots the builder made; any may be empty.
  Ref<Transform> body, leftArm, rightArm, leftLeg, rightLeg;
  // Shown while the motion is Idle (and allowed), hidden otherwise.
  Ref<WorldLabel> badge;
  bool badgeAllowed = true;

  void Start() override;
  void LateUpdate() override;
  RigPose lastPose() const { return lastPose_; }
  RigMotion motion() const { return motion_; }
  // Allows or forbids the badge and shows it at once if the unit stands.
  void SetBadgeAllowed(bool allowed);

 private:
  struct LimbCache {
    float pitch = 0, yaw = 0, roll = 0;
    Quat written;
    bool valid = false;
  };
  void Pose(Transform* tr, LimbCache& c, float pitch, float yaw, float roll, const Quat& rotation);

  RigPose lastPose_;
  LimbCache limbs_[5];  // body, left arm, right arm, left leg, right leg
  float bodyBaseY_ = -1;
  std::string motionState_;  // the state name motion_ was read from
  RigMotion motion_ = RigMotion::Idle;
  bool motionKnown_ = false;
};

}  // namespace cf
