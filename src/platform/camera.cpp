/*
 * Converts between world, camera, viewport and screen space for one camera, and picks the scene's
 * main camera. Screen points pass through viewport coordinates, where 0..1 spans the screen, then
 * through -1..1 coordinates centred on the view axis. The object's transform and the lens fields
 * are read afresh on each call. Rays and point conversions use the plain position, without
 * shakeOffset. Construction and destruction maintain the list that main() searches.
 */
#include "platform/camera.h"

#include <vector>

#include "platform/device.h"
#include "platform/world.h"

namespace cf {

float Camera::aspect() const {
  if (aspectOverride > 0) return aspectOverride;
  return float(Screen::width()) / float(Screen::height());
}

Mat4 Camera::viewMatrix() const {
  // World to camera space; the camera looks down its +Z.
  Transform* t = transform();
  // Unit scale keeps the object's own scale from stretching the view.
  Mat4 camToWorld = Mat4::TRS(t->position(), t->rotation(), Vec3::One());
  return camToWorld.Inverse();
}

Mat4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return Mat4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vec2 Camera::ScreenToViewportPoint(Vec2 s) { return {s.x / float(Screen::width()), s.y / float(Screen::height())}; }
Vec2 Camera::ViewportToScreenPoint(Vec2 v) { return {v.x * float(Screen::width()), v.y * float(Screen::height())}; }

Ray Camera::ScreenPointToRay(Vec2 screenPoint) const {
  Vec2 vp = ScreenToViewportPoint(screenPoint);
  float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
  Transform* t = transform();
  Quat q = t->rotation();
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    Vec3 origin = t->position() + q * Vec3{nx * w, ny * h, nearClipPlane};
    return {origin, (q * Vec3::Forward()).Normalized()};
  }
  float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // With a 90 degree field of view and aspect 2, the right edge's midpoint gives (2, 0, 1). z
  // stays 1 until normalised, so multiplying by nearClipPlane below lands exactly on the near
  // plane.
  Vec3 dirCam{nx * tanHalf * aspect(), ny * tanHalf, 1.0f};
  Vec3 dir = (q * dirCam).Normalized();
  // The ray starts on the near plane, as in common engines.
  return {t->position() + q * (dirCam * nearClipPlane), dir};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Transform* t = transform();
  Vec3 local = t->rotation().Inverse() * (world - t->position());
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return {local.x / w * 0.5f + 0.5f, local.y / h * 0.5f + 0.5f, local.z};
  }
  float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  float z = local.z;
  // Keeps the division finite for a point level with the camera. The returned z is the unclamped
  // one, and callers must check its sign: behind the camera, x and y come out mirrored.
  float dz = std::fabs(z) > 1e-6f ? z : 1e-6f;
  float nx = local.x / (dz * tanHalf * aspect());
  float ny = local.y / (dz * tanHalf);
  return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * float(Screen::width()), v.y * float(Screen::height()), v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  Transform* t = transform();
  float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return t->position() + t->rotation() * Vec3{nx * w, ny * h, v.z};
  }
  float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // Undoes the perspective divide, so v.z scales x and y too; at v.z = 0 every viewport point
  // collapses onto the camera's position.
  Vec3 local{nx * tanHalf * aspect() * v.z, ny * tanHalf * v.z, v.z};
  return t->position() + t->rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  Vec2 vp = ScreenToViewportPoint({s.x, s.y});
  return ViewportToWorldPoint({vp.x, vp.y, s.z});
}

namespace {
std::vector<Camera*>& AllCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Camera::Camera() { AllCameras().push_back(this); }

Camera::~Camera() { std::erase(AllCameras(), this); }

Camera* Camera::main() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  // The same rule as a walk over the world's objects in creation order:
  // an object counts through its first camera component only.
  Camera* tagged = nullptr;
  Camera* first = nullptr;
  for (Camera* c : AllCameras()) {
    GameObject* o = c->gameObject();
    if (!o || &o->world() != w || o->destroyRequested() || !o->activeInHierarchy()) continue;
    // If an object's first camera is disabled, a second one on it is still skipped.
    if (o->GetComponent<Camera>() != c || !c->enabled()) continue;
    // Compares object serials because the list follows camera construction: a camera added late to
    // an older object still wins.
    auto earlier = [](Camera* a, Camera* b) { return !b || a->gameObject()->serial() < b->gameObject()->serial(); };
    if (o->CompareTag("MainCamera")) {
      if (earlier(c, tagged)) tagged = c;
    } else if (earlier(c, first)) {
      first = c;
    }
  }
  if (tagged) return tagged;
  return first;
}

}  // namespace cf
