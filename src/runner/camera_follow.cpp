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
  distanceCenter = posOffset.Length();
  rot = p->transform()->rotation();
  dir = rot * Vec3{0, 0, -1};
  Vec3 goal = centerpoint + Vec3{0, posOffset.y, 0} + dir.Normalized() * distanceCenter;
  // Along the road the camera keeps its distance exactly: easing that axis
  // too would trail the crowd by speed / `time` (four or five units at a
  // run) and push it up to mid-screen. Sideways and up, where the crowd
  // moves in jolts (a steer, a jump), it eases.
  Vec3 pos = transform()->position();
  Vec3 gap = goal - pos;
  Vec3 along{dir.x, 0, dir.z};
  along = along.Normalized();
  Vec3 snap = along * Dot(gap, along);
  float f = std::clamp(Time::deltaTime() * time, 0.0f, 1.0f);
  transform()->SetPosition(pos + snap + (gap - snap) * f);
}

}  // namespace cf
