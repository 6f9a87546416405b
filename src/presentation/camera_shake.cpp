#include "presentation/camera_shake.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/time.h"

namespace cf {

float CameraShake::strengthLeft() const { return total_ > 0 ? strength_ * left_ / total_ : 0.0f; }

bool CameraShake::Start(float seconds, float strength, float minGap) {
  if (seconds <= 0 || strength <= 0) return false;
  const double now = Time::time();
  // Inside the gap only a harder blow than the last one counts, even once
  // that one has faded: the gap is what keeps a long battle from trembling.
  if (now - lastStart_ < double(minGap) && strength <= strength_) return false;
  lastStart_ = now;
  left_ = total_ = seconds;
  strength_ = std::max(strength, strengthLeft());
  SetEnabled(true);
  return true;
}

void CameraShake::Update() {
  Camera* cam = GetComponent<Camera>();
  left_ = std::max(0.0f, left_ - Time::deltaTime());
  if (left_ <= 0 || !cam) {
    if (cam) cam->shakeOffset = {};
    SetEnabled(false);
    return;
  }
  // Fast in x, a little slower and smaller in y: reads as a jolt, not a sway.
  const float k = strengthLeft();
  const float t = float(Time::time());
  Transform* tr = transform();
  cam->shakeOffset = tr->right() * (std::sin(t * 71.0f) * k) + tr->up() * (std::sin(t * 53.0f + 1.3f) * k * 0.6f);
}

bool ShakeCamera(float seconds, float strength, float minGap) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  auto* shake = cam->GetComponent<CameraShake>();
  if (!shake) shake = cam->gameObject()->AddComponent<CameraShake>();
  return shake->Start(seconds, strength, minGap);
}

}  // namespace cf
