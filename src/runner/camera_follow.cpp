/*
 * Eases the camera after the crowd during the run and keeps the dust emitter at its feet.
 * LateUpdate refreshes the crowd centre, moves the unshaken position toward its goal, then lays
 * the shake on top. Shake itself only loads a timer that LateUpdate drains, so a shake stands
 * still whenever the run does.
 */
#include "runner/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "combat/soldier_base.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/scene_controller.h"
#include "platform/effects.h"
#include "platform/time.h"
#include "platform/world.h"
#include "runner/player.h"

namespace cf {

void CameraFollow::Awake() {
  if (!SingletonAwake()) return;
  World::Current().events().Subscribe<CrowdJumpHeight>(this, [this](const CrowdJumpHeight& e) { posYCenter = e.y; });
}

void CameraFollow::CalculateCenterOfCrowd() {
  Player* p = Player::instanceOrNull();
  if (!p) return;
  sumX = sumZ = 0;
  int n = 0;
  for (const Ref<SoldierBase>& s : p->baseSoldiers) {
    if (!s) continue;
    Vec3 w = s->transform()->position();
    sumX += w.x;
    sumZ += w.z;
    ++n;
  }
  if (n == 0) return;  // an empty crowd keeps the last centre
  count = n;
  centerpoint = {sumX / float(count), posYCenter, sumZ / float(count)};
  // The count label rides above the crowd, raised sections included.
  if (p->canvas) p->canvas->transform()->SetPosition({centerpoint.x, posYCenter + 1.5f, centerpoint.z});
}

void CameraFollow::LateUpdate() {
  SceneController* sc = SceneController::instanceOrNull();
  bool running = Game().levelState == LevelState::RunMode && (!sc || sc->isStartGame);
  if (ParticleEmitter* d = dust.get()) {
    if (running && !d->isPlaying()) d->Play();
    if (!running && d->isEmitting()) d->Stop();
  }
  if (!running) return;
  CalculateCenterOfCrowd();
  if (ParticleEmitter* d = dust.get())
    d->transform()->SetPosition({centerpoint.x, posYCenter + 0.1f, centerpoint.z + 0.6f});
  Player* p = Player::instanceOrNull();
  if (!p) return;
  // Only the offset's length sets the distance back: {0, 10, -1.5} gives a goal 10 up and about
  // 10.11 along dir.
  distanceCenter = posOffset.Length();
  rot = p->transform()->rotation();
  dir = rot * Vec3{0, 0, -1};
  Vec3 goal = centerpoint + Vec3{0, posOffset.y, 0} + dir.Normalized() * distanceCenter;
  Vec3 pos = transform()->position() - shakeOffset_;  // follow from where the camera would be unshaken
  // At time = 2 a 0.02 s frame closes 4% of the gap; the clamp keeps a long frame from
  // overshooting.
  float f = std::clamp(Time::deltaTime() * time, 0.0f, 1.0f);
  pos = pos + (goal - pos) * f;
  shakeOffset_ = {};
  if (shakeLeft_ > 0) {
    shakeLeft_ = std::max(0.0f, shakeLeft_ - Time::deltaTime());
    // Fades linearly: strength 0.35 over 0.4 s is down to 0.2625 after 0.1 s. The floor avoids
    // dividing by zero.
    float k = shakeStrength_ * shakeLeft_ / std::max(shakeTotal_, 1e-3f);
    float t = float(Time::time());
    shakeOffset_ = {std::sin(t * 71.0f) * k, std::sin(t * 53.0f + 1.3f) * k * 0.6f, 0};
  }
  transform()->SetPosition(pos + shakeOffset_);
}

// A new shake replaces the one running; they do not add up.
void CameraFollow::Shake(float seconds, float strength) {
  shakeLeft_ = shakeTotal_ = std::max(seconds, 0.0f);
  shakeStrength_ = strength;
}

}  // namespace cf
