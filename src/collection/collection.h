// The collection scene's statue manager and its camera rig.
//
// Collection loads every statue's state from the save when the scene is
// created and, once it starts, sends the camera to the first statue that is
// not finished. Build spends as many bricks as the statue on display still
// needs (or as many as the player holds), with input blocked from the first
// drop to the end of the sequence; a statue finished by it throws confetti
// and, 1.5 s later, opens the reward popup.
//
// The camera travels along the row at `spdMove` units per second, zooming
// and rising to the target statue's framing on the way, and only to a
// statue whose predecessor is finished: the statues are built in order.
//
// Only the statues near the camera keep their models switched on: a row of
// six is a few thousand blocks, and the renderer need only walk the one or
// two in view.
#pragma once

#include <functional>
#include <vector>

#include "core/singleton.h"
#include "platform/tween.h"

namespace cf {

class Camera;
class ParticleEmitter;
class FormCollection;
struct Statue;

class CameraCollection : public Singleton<CameraCollection> {
 public:
  float spdMove = 12.0f;
  int currentIndexStatue = 0;
  TweenHandle tweenMoveCamera, tweenZoomCamera, tweenMoveYcamera;
  Ref<Camera> cam;

  // False (and nothing moves) when the index is outside the row or the
  // statue before it is not finished.
  bool MoveToStatue(int indexStatue);
  bool MoveToStatue(Statue* statue, std::function<void()> OnComplete);
  // Seconds the last accepted travel takes.
  float travelSeconds() const { return travel_; }

 private:
  bool Travel(int index, std::function<void()> onArrive);
  float travel_ = 0;
};

class Collection : public Singleton<Collection> {
 public:
  static constexpr float kRewardDelay = 1.5f;

  std::vector<Ref<Statue>> statues;
  Ref<Statue> currentstatue;
  Ref<CameraCollection> cameraCollection;
  Ref<GameObject> confetti;
  Ref<FormCollection> formCollection;
  // Statues farther than this from the camera rig are off screen: their
  // models are switched off so the renderer does not walk their blocks.
  // 0 shows every statue.
  float viewReach = 0;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  void CheckNotDoneStatueAndMoveCam();
  // The first statue of the row not yet finished, or null when all are.
  Statue* FirstUnfinished() const;
  void Build();
  void AutoBuild();

  // A build sequence is running.
  bool isBuilding() const { return building_; }
  int IndexOf(const Statue* s) const;

 private:
  void OnBuildEnd(Statue* s);
  bool building_ = false;
};

}  // namespace cf
