#include "presentation/procedural_rig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/animation.h"
#include "platform/math.h"
#include "platform/render_scene.h"

namespace cf {
namespace {

bool Contains(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    bool ok = true;
    for (std::size_t j = 0; j < needle.size() && ok; ++j)
      ok = std::tolower(static_cast<unsigned char>(hay[i + j])) == needle[j];
    if (ok) return true;
  }
  return false;
}

float Frac(float t) { return t - std::floor(t); }

bool SameBits(float a, float b) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}
bool SameRotation(const Quat& a, const Quat& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

// Quat::Euler for a yaw and roll of (signed) zero: the same three factors
// and products, bit for bit, with the sine and cosine of a zero half angle
// written out (sin(h) = h, cos(h) = 1) instead of computed.
// With both zeros positive (as the poses give them) and a cosine above
// zero, the products come out as (sin + 0, +0, +0, cos), signed zeros
// included, which is all that is worked out then.
Quat PitchOnly(float pitch, float yaw, float roll) {
  const float hy = yaw * kDeg2Rad * 0.5f, hz = roll * kDeg2Rad * 0.5f;
  const float hx = pitch * kDeg2Rad * 0.5f, sx = std::sin(hx), cx = std::cos(hx);
  if (SameBits(yaw, 0.0f) && SameBits(roll, 0.0f) && std::isfinite(sx) && cx > 0) return {sx + 0.0f, 0.0f, 0.0f, cx};
  const Quat ay{0.0f * hy, 1.0f * hy, 0.0f * hy, 1.0f};
  const Quat ax{1.0f * sx, 0.0f * sx, 0.0f * sx, cx};
  const Quat az{0.0f * hz, 0.0f * hz, 1.0f * hz, 1.0f};
  return ay * ax * az;
}

// What SetLocalRotation would store for these angles: a swing about X
// alone (every leg, most arms) takes one sine and cosine instead of the
// three of a full Euler rotation; the result is the same quaternion.
Quat LimbRotation(float pitch, float yaw, float roll) {
  return (yaw == 0 && roll == 0 ? PitchOnly(pitch, yaw, roll) : Quat::Euler({pitch, yaw, roll})).Normalized();
}

// A pose and its limbs' rotations for one motion at one clip time. Units
// that entered a clip together swing in step, so a crowd of hundreds asks
// for a handful of different poses a frame (all but three or four rigs in
// a hundred find theirs here, in a run or a battle). The pose is a pure
// function of the two, so an entry never goes stale; a clash just
// recomputes.
struct PoseEntry {
  uint64_t key = 0;  // motion + 1 over the time's bits; 0 is never a key
  RigPose pose;
  Quat limb[5];  // body, left arm, right arm, left leg, right leg
};

const PoseEntry& PoseFor(RigMotion m, float t) {
  // Two ways per set, the one used last kept: a crowd whose two halves sit
  // on one set would otherwise evict each other rig after rig.
  static thread_local PoseEntry cache[64][2];
  static thread_local uint8_t older[64];
  uint32_t bits;
  std::memcpy(&bits, &t, sizeof bits);
  const uint64_t key = (uint64_t(m) + 1) << 32 | bits;
  const unsigned set = (bits * 0x9E3779B1u + unsigned(m) * 0x7F4A7C15u) >> 26;
  PoseEntry* ways = cache[set];
  if (ways[0].key == key) {
    older[set] = 1;
    return ways[0];
  }
  if (ways[1].key == key) {
    older[set] = 0;
    return ways[1];
  }
  PoseEntry& e = ways[older[set]];
  older[set] ^= 1;
  const RigPose p = ComputeRigPose(m, t);
  e.key = key;
  e.pose = p;
  e.limb[0] = LimbRotation(p.bodyPitch, p.bodyYaw, 0);
  e.limb[1] = LimbRotation(p.leftArm, 0, p.leftArmRoll);
  e.limb[2] = LimbRotation(p.rightArm, 0, p.rightArmRoll);
  e.limb[3] = LimbRotation(p.leftLeg, 0, 0);
  e.limb[4] = LimbRotation(p.rightLeg, 0, 0);
  return e;
}

}  // namespace

RigMotion RigMotionFromState(std::string_view s) {
  // Hit first: a "getHitRun" reaction reads as a flinch, not a run.
  if (Contains(s, "gethit") || Contains(s, "hit")) return RigMotion::GetHit;
  if (Contains(s, "attack") || Contains(s, "shoot")) return RigMotion::Attack;
  if (Contains(s, "death") || Contains(s, "dead") || Contains(s, "die")) return RigMotion::Die;
  if (Contains(s, "win") || Contains(s, "victory") || Contains(s, "cheer")) return RigMotion::Win;
  if (Contains(s, "run") || Contains(s, "walk")) return RigMotion::Run;
  return RigMotion::Idle;
}

RigPose ComputeRigPose(RigMotion m, float t) {
  RigPose p;
  const float tau = 2 * kPi;
  switch (m) {
    case RigMotion::Idle: {
      float s = std::sin(Frac(t) * tau);
      p.bodyLift = 0.02f * s;
      p.leftArm = 4 * s;
      p.rightArm = -4 * s;
      break;
    }
    case RigMotion::Run: {
      // Two steps per loop: the body bobs twice, legs and arms swing once.
      float ph = Frac(t) * tau;
      float s = std::sin(ph);
      p.bodyLift = 0.08f * std::fabs(s);
      p.bodyPitch = 10;
      p.leftLeg = 35 * s;
      p.rightLeg = -35 * s;
      p.leftArm = -30 * s;
      p.rightArm = 30 * s;
      break;
    }
    case RigMotion::Attack: {
      // Wind up over the first 40 %, strike to 70 %, recover.
      float u = Frac(t);
      float a;
      if (u < 0.4f)
        a = -110 * (u / 0.4f);
      else if (u < 0.7f)
        a = -110 + 170 * ((u - 0.4f) / 0.3f);
      else
        a = 60 * (1 - (u - 0.7f) / 0.3f);
      p.rightArm = a;
      p.leftArm = -a * 0.2f;
      p.bodyPitch = u < 0.7f && u >= 0.4f ? 12 : 4;
      break;
    }
    case RigMotion::Die: {
      // Falls backwards over the first 60 % of the clip and stays down.
      float u = std::clamp(t, 0.0f, 1.0f);
      float k = std::min(1.0f, u / 0.6f);
      float e = 1 - (1 - k) * (1 - k);
      p.bodyPitch = -90 * e;
      p.bodyLift = -0.55f * e;
      p.leftArm = -60 * e;
      p.rightArm = -60 * e;
      break;
    }
    case RigMotion::Win: {
      float s = std::sin(Frac(t) * tau);
      p.bodyLift = 0.15f * std::fabs(s);
      p.leftArm = -170;
      p.rightArm = -170;
      p.leftArmRoll = 15 + 10 * s;
      p.rightArmRoll = -15 - 10 * s;
      p.bodyYaw = 8 * s;
      break;
    }
    case RigMotion::GetHit: {
      float u = std::clamp(t, 0.0f, 1.0f);
      float k = std::sin(u * kPi);
      p.bodyPitch = -15 * k;
      p.leftArm = 20 * k;
      p.rightArm = 20 * k;
      break;
    }
  }
  return p;
}

// A limb keeps its angles and the rotation they gave while nothing else
// turned it: most poses hold still for many frames (a fallen body, a
// cheer's fixed arm) and the write would re-mark the limb's subtree.
inline void ProceduralRig::Pose(Transform* tr, LimbCache& c, float pitch, float yaw, float roll, const Quat& rotation) {
  if (c.valid && SameBits(c.pitch, pitch) && SameBits(c.yaw, yaw) && SameBits(c.roll, roll) &&
      SameRotation(tr->localRotation(), c.written))
    return;
  tr->SetNormalizedLocalRotation(rotation);
  c.pitch = pitch;
  c.yaw = yaw;
  c.roll = roll;
  c.written = rotation;
  c.valid = true;
}

void ProceduralRig::Start() {
  if (!animator) animator = GetComponentInParent<Animator>();
}

void ProceduralRig::SetBadgeAllowed(bool allowed) {
  badgeAllowed = allowed;
  if (WorldLabel* b = badge.get()) b->SetEnabled(badgeAllowed && motion_ == RigMotion::Idle);
}

void ProceduralRig::LateUpdate() {
  std::string_view s = state;
  float t = normalizedTime;
  std::string fromSource;
  if (Animator* a = animator.get(); a && a->controller() && !poseSource) {
    AnimatorStateInfo info = a->GetCurrentStateInfo();
    s = info.name;
    t = info.normalizedTime;
  } else if (poseSource) {
    float pt = 0;
    if (poseSource(fromSource, pt)) {
      s = fromSource;
      t = pt;
    }
  }
  // The state name changes a few times in a unit's life; reading it as a
  // motion is a scan of the name, done only then.
  if (!motionKnown_ || s != motionState_) {
    motionState_.assign(s);
    motion_ = RigMotionFromState(s);
    motionKnown_ = true;
    if (WorldLabel* b = badge.get()) b->SetEnabled(badgeAllowed && motion_ == RigMotion::Idle);
  }
  const PoseEntry& e = PoseFor(motion_, t);
  const RigPose& p = e.pose;
  lastPose_ = p;
  if (Transform* b = body.get()) {
    if (bodyBaseY_ < 0) bodyBaseY_ = b->localPosition().y;
    Vec3 lp = b->localPosition();
    Vec3 want{lp.x, bodyBaseY_ + p.bodyLift, lp.z};
    if (!(want == lp)) b->SetLocalPosition(want);
    Pose(b, limbs_[0], p.bodyPitch, p.bodyYaw, 0, e.limb[0]);
  }
  if (Transform* tr = leftArm.get()) Pose(tr, limbs_[1], p.leftArm, 0, p.leftArmRoll, e.limb[1]);
  if (Transform* tr = rightArm.get()) Pose(tr, limbs_[2], p.rightArm, 0, p.rightArmRoll, e.limb[2]);
  if (Transform* tr = leftLeg.get()) Pose(tr, limbs_[3], p.leftLeg, 0, 0, e.limb[3]);
  if (Transform* tr = rightLeg.get()) Pose(tr, limbs_[4], p.rightLeg, 0, 0, e.limb[4]);
}

}  // namespace cf
