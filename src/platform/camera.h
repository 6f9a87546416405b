// Camera component: the view the renderer draws and the screen maths the
// game relies on (a ray through a screen point, a world point on screen).
//
// Perspective with a vertical field of view; the aspect comes from the
// Screen unless set. Screen points are pixels, origin bottom-left.
// `Camera::main()` is the first active camera tagged "MainCamera" (else the
// first active camera), as common engines have it. "First" is in the order
// the objects were created. Every camera is listed from its construction to
// its destruction, so main() looks at the few cameras there are instead of
// every object of the scene, and still sees each change of tag, activation
// or enabling at once (nothing about them is remembered between calls).
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace cf {

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half height in world units
  float aspectOverride = 0.0f;    // 0: width / height of the screen
  Color backgroundColor{0.45f, 0.70f, 0.95f, 1.0f};
  int depth = 0;  // draw order among cameras
  // Look only: the renderer draws from position + shakeOffset, while rays and
  // screen maths (a finger's drag on the board) keep the steady camera.
  Vec3 shakeOffset{};

  float aspect() const;
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;

  Ray ScreenPointToRay(Vec2 screenPoint) const;
  // x, y in pixels; z = distance along the view direction (negative: behind).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  // z = distance from the camera along the view direction.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  static Vec2 ScreenToViewportPoint(Vec2 screen);
  static Vec2 ViewportToScreenPoint(Vec2 viewport);

  static Camera* main();
};

}  // namespace cf
