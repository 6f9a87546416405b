/*
 * Moves the camera along a row of statues and runs the build sequence on the one on display. Both
 * sides share Collection::currentstatue: Travel switches it when a move is accepted, while
 * CheckNotDoneStatueAndMoveCam and AutoBuild set it before they ask for the move. Build hands a
 * brick count to a coroutine on the statue, and control comes back through OnBuildEnd, which
 * clears building_ and lifts the input block. Callbacks that may run later hold Refs and test
 * them, since the objects can be gone by then.
 */
#include "collection/collection.h"

#include <algorithm>
#include <cmath>

#include "collection/form_collection.h"
#include "collection/statue.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/game_save.h"
#include "core/popup_host.h"
#include "core/scene_controller.h"
#include "core/timer.h"
#include "platform/camera.h"
#include "platform/effects.h"
#include "platform/log.h"
#include "platform/world.h"

namespace cf {
namespace {

void Block(bool on) {
  if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(on);
}

int Bricks() {
  DataManager* dm = DataManager::instanceOrNull();
  return dm && dm->gameSave ? dm->gameSave->bricks : 0;
}

}  // namespace

// --- camera -------------------------------------------------------------

bool CameraCollection::Travel(int index, std::function<void()> onArrive) {
  Collection* c = Collection::instanceOrNull();
  if (!c || index < 0 || index >= int(c->statues.size())) return false;
  Statue* target = c->statues[std::size_t(index)].get();
  if (!target) return false;
  // For index 2, statues[1] must be finished, and the log counts from 1: statue 3 waits for statue
  // 2. Index 0 has no predecessor to check.
  if (index > 0) {
    Statue* before = c->statues[std::size_t(index - 1)].get();
    if (!before || !before->isDone) {
      Log::Info("CameraCollection: statue " + std::to_string(index + 1) + " waits for statue " + std::to_string(index) +
                " to be finished");
      return false;
    }
  }
  // Past this point the move is accepted. The old tweens go first, or two would write the same
  // position; a refused move returns earlier and leaves a running one alone.
  tweenMoveCamera.Kill();
  tweenZoomCamera.Kill();
  tweenMoveYcamera.Kill();
  Transform* rig = transform();
  const float x = target->transform()->position().x;
  const float d = std::fabs(rig->position().x - x);
  // Six units at 12 units per second take 0.5 s. A speed of zero or less gives 0, which jumps
  // straight to the target.
  travel_ = spdMove > 0 ? d / spdMove : 0.0f;
  Camera* camera = cam.get();
  if (travel_ <= 0) {
    // Already there: the framing is set at once, nothing waits a frame.
    Vec3 p = rig->position();
    rig->SetPosition({x, p.y, p.z});
    if (camera) {
      camera->fieldOfView = target->zoomCam;
      Vec3 cp = camera->transform()->position();
      camera->transform()->SetPosition({cp.x, target->camY, cp.z});
    }
  } else {
    tweenMoveCamera = DOMoveX(rig, x, travel_).SetEase(Ease::Linear);
    if (camera) {
      Ref<Camera> cr(camera);
      tweenZoomCamera = DOFloat(
                            camera->fieldOfView, target->zoomCam, travel_,
                            [cr](float f) {
                              if (cr) cr->fieldOfView = f;
                            },
                            camera->gameObject())
                            .SetEase(Ease::Linear);
      tweenMoveYcamera = DOMoveY(camera->transform(), target->camY, travel_).SetEase(Ease::Linear);
    }
  }
  currentIndexStatue = index;
  if (Statue* cur = c->currentstatue.get(); cur && cur != target) cur->StopSpin();
  c->currentstatue = target;
  target->Spin();
  if (FormCollection* f = c->formCollection.get()) {
    f->RefreshUICurrentStatue();
    f->RefreshUIButtonLeftRight();
  }
  // On a zero-length travel the callback runs before Travel returns; otherwise it waits for the
  // sideways tween. A refused move never calls it.
  if (onArrive) {
    if (travel_ <= 0)
      onArrive();
    else
      tweenMoveCamera.OnComplete(std::move(onArrive));
  }
  return true;
}

bool CameraCollection::MoveToStatue(int indexStatue) { return Travel(indexStatue, {}); }

bool CameraCollection::MoveToStatue(Statue* statue, std::function<void()> OnComplete) {
  Collection* c = Collection::instanceOrNull();
  int i = c ? c->IndexOf(statue) : -1;
  if (i < 0) return false;
  return Travel(i, std::move(OnComplete));
}

// --- collection ---------------------------------------------------------

int Collection::IndexOf(const Statue* s) const {
  // Without this a null argument would match an empty slot in the row.
  if (!s) return -1;
  for (std::size_t i = 0; i < statues.size(); ++i)
    if (statues[i].get() == s) return int(i);
  return -1;
}

void Collection::Awake() {
  if (!SingletonAwake()) return;
  for (const Ref<Statue>& s : statues)
    if (s) s->RefreshStatueState();
}

void Collection::Start() {
  Publish(MusicCue{BGMusic::Menu});
  // This matters when every statue is finished: the next call then returns early and the camera
  // rests on the first one. Otherwise the next call's travel replaces it.
  if (CameraCollection* cc = cameraCollection.get()) cc->MoveToStatue(0);
  CheckNotDoneStatueAndMoveCam();
}

void Collection::LateUpdate() {
  CameraCollection* cc = cameraCollection.get();
  if (viewReach <= 0 || !cc) return;
  const float rigX = cc->transform()->position().x;
  for (const Ref<Statue>& r : statues) {
    Statue* s = r.get();
    Transform* model = s ? s->obj_Statue.get() : nullptr;
    if (!model) continue;
    // With a reach of 5 and statues at 0 and 6, the second model comes on once the rig passes x =
    // 1 and the first goes off from x = 5.
    const bool near = std::fabs(s->transform()->position().x - rigX) < viewReach;
    // A statue being built always stays in view: hiding it would stop its falling blocks.
    if (near != model->gameObject()->activeSelf() && (near || s != currentstatue.get()))
      model->gameObject()->SetActive(near);
  }
}

Statue* Collection::FirstUnfinished() const {
  for (const Ref<Statue>& s : statues)
    if (s && !s->isDone) return s.get();
  return nullptr;
}

void Collection::CheckNotDoneStatueAndMoveCam() {
  Statue* next = FirstUnfinished();
  if (!next) return;
  // Has to happen here: once currentstatue is next, Travel finds the target already current and
  // leaves the old statue spinning.
  if (Statue* cur = currentstatue.get(); cur && cur != next) cur->StopSpin();
  currentstatue = next;
  CameraCollection* cc = cameraCollection.get();
  if (!cc) return;
  Ref<Collection> self(this);
  cc->MoveToStatue(next, [self] {
    if (!self) return;
    if (FormCollection* f = self->formCollection.get()) {
      f->RefreshUICurrentStatue();
      f->RefreshUIButtonLeftRight();
    }
  });
}

void Collection::Build() {
  Statue* s = currentstatue.get();
  if (!s || building_) return;
  Block(true);
  // With 70 of 100 placed and 20 bricks held, n is min(30, 20) = 20. Progress beyond the maximum
  // clamps to 0, and the coroutine still starts with n = 0.
  const int n = std::max(0, std::min(s->maxProgress - s->progress, Bricks()));
  building_ = true;
  Ref<Collection> self(this);
  Ref<Statue> sr(s);
  // OnBuildEnd is what clears building_ and the input block, so the statue's coroutine has to call
  // back even when it drops nothing.
  s->StartCoroutine(s->Build(n, [self, sr] {
    if (self) self->OnBuildEnd(sr.get());
  }));
}

void Collection::OnBuildEnd(Statue* s) {
  building_ = false;
  FormCollection* f = formCollection.get();
  if (s && !s->isDone) {
    if (f && f->obj_btnGetMoreBricks) f->obj_btnGetMoreBricks->SetActive(true);
  } else if (s) {
    Publish(SoundCue{SoundEffect::Victory});
    Ref<Statue> sr(s);
    Timer::Schedule(this, kRewardDelay, [sr] {
      if (!sr) return;
      if (PopupHost* h = Game().popups()) h->Show<PopupRewardCollection>(sr.get());
    });
    if (GameObject* fx = confetti.get()) {
      Vec3 p = fx->transform()->position();
      fx->transform()->SetPosition({s->transform()->position().x, p.y, p.z});
      fx->SetActive(true);
      if (ParticleEmitter* e = fx->GetComponent<ParticleEmitter>()) {
        // Clearing first lets the burst restart even if one from an earlier statue is still in the
        // air.
        e->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
        e->Play(true);
      }
    }
  }
  if (f) {
    f->RefreshUICurrentStatue();
    f->RefreshUIButtonLeftRight();
  }
  Block(false);
}

void Collection::AutoBuild() {
  Statue* next = FirstUnfinished();
  if (!next) return;
  // Read before the travel: the choice made on arrival rests on this count, while Build reads the
  // bricks afresh.
  const int bricks = Bricks();
  if (Statue* cur = currentstatue.get(); cur && cur != next) cur->StopSpin();
  currentstatue = next;
  CameraCollection* cc = cameraCollection.get();
  if (!cc) return;
  Ref<Collection> self(this);
  Ref<Statue> sr(next);
  cc->MoveToStatue(next, [self, sr, bricks] {
    if (!self) return;
    if (bricks <= 0) {
      if (FormCollection* f = self->formCollection.get()) {
        if (f->obj_btnGetMoreBricks) f->obj_btnGetMoreBricks->SetActive(true);
        f->ShowInfoUICurrentStatue(sr.get());
      }
    } else {
      self->Build();
    }
  });
}

}  // namespace cf
