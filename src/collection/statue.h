// A statue of the collection: its blocks grouped into pieces (one brick
// builds one piece), its progress from the save, the build sequence that
// drops the new pieces' blocks one by one, its progress bar, and the slow
// turn of the statue on display.
//
// Every block exists from the scene's creation and is only shown or hidden:
// nothing is created while building, and the landing puffs come from the
// scene's pool. GetAllParts runs once when the statue is built from its
// description; the pieces hold the blocks in drop order.
//
// The save entry is written (and saved, through the brick spend) when a
// build starts, so a player who leaves mid-sequence keeps what was paid for;
// the statue's own `progress` follows when the sequence ends. A statue that
// is already done is never counted done a second time: the unlock counter
// moves exactly once per statue.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/coroutine.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace cf {

class WorldLabel;
struct SaveStatue;
struct Statue;

// One piece: the blocks one brick shows, in drop order.
struct Part {
  std::vector<Ref<GameObject>> blocks;
};

class StatueProgressBar : public Component {
 public:
  Ref<Statue> statue;
  Ref<Transform> main_;  // the fill, scaled along x from 0 to 1
  Ref<WorldLabel> txtProgress, txtMaxProgress;

  void Refresh(bool isAnimated, int start, int goal, float duration);
  // The number the bar shows now (it counts up while animated).
  int shownProgress() const { return shown_; }

 private:
  void SetFill(float x);
  void Layout();
  int shown_ = 0;
  TweenHandle countTween_, fillTween_;
};

struct Statue : public Component {
  static constexpr float kStep = 0.05f;       // between drops, and each drop's fall
  static constexpr float kSpinSpeed = 30.0f;  // degrees per second

  int idStatue = 0;
  bool isDone = false;
  bool isBuildDone = false;
  float zoomCam = 60.0f;
  float camY = 2.9f;
  float blockStartY = 3.0f;
  // The highest world height a falling block starts from (0: no cap). The
  // scene sets it a little above the statue's head so the drops stay in the
  // band of the screen between the statue's title and its plinth.
  float dropCeilingY = 0.0f;
  std::vector<Ref<Transform>> bodyParts;
  std::vector<Part> parts;
  int maxProgress = 1;
  int progress = 0;
  Ref<GameObject> obj_lock;
  Ref<StatueProgressBar> progressBar;
  Ref<Transform> obj_Statue;
  bool isRotate = false;
  float rotate_x = 0, rotate_y = 180, rotate_z = 0;
  std::string statueName;  // shown on the collection screen

  // Pieces from the body parts: each part's blocks by height then depth,
  // an equal share per piece, the remainder to the last.
  void GetAllParts();
  void RefreshStatueState();
  void CheckDataSave();
  Coroutine Build(int progressAdd, std::function<void()> OnComplete);
  void Spin();
  void StopSpin();
  void Update() override;

  std::size_t blockCount() const;
  // Blocks shown now (built pieces and those already dropping).
  std::size_t visibleBlockCount() const;
  // The save entry of this statue, or nullptr without a record.
  SaveStatue* SaveEntry() const;

 private:
  void ShowPiecesUpTo(int count);
};

}  // namespace cf
