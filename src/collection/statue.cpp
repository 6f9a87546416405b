/*
 * Runs one statue from its saved count to visible blocks. GetAllParts must come first, since it
 * deals the blocks into the pieces that showing and building index by progress. RefreshStatueState
 * then reads the save, shows the finished pieces and sets the bar without animation. Build records
 * the result and spends the bricks up front, then drops the new blocks one at a time while the bar
 * counts along. `progress` moves only at the end of that sequence, and Update turns the statue
 * only when no build is under way.
 */
#include "collection/statue.h"

#include <algorithm>

#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_save.h"
#include "platform/log.h"
#include "platform/render_scene.h"
#include "platform/time.h"
#include "presentation/pool_collection.h"

namespace cf {
namespace {

void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}

}  // namespace

// --- progress bar -------------------------------------------------------

void StatueProgressBar::SetFill(float x) {
  // Only x changes. The clamp keeps the fill inside the bar whatever the tween or the save
  // delivers.
  if (Transform* t = main_.get()) {
    Vec3 s = t->localScale();
    t->SetLocalScale({std::clamp(x, 0.0f, 1.0f), s.y, s.z});
  }
}

// The two labels read as one "12/30" centred on the bar, however many digits.
void StatueProgressBar::Layout() {
  WorldLabel* a = txtProgress.get();
  WorldLabel* b = txtMaxProgress.get();
  if (!a || !b) return;
  // Each character is taken to be 0.85 of the label's height wide, and the offsets are centres.
  // For "12" and "/30" the lengths are 2 and 3 and half the total is 2.5, so the centres land at
  // -1.5 and +1 characters: the first label covers -2.5 to -0.5, the second -0.5 to 2.5.
  const float digit = 0.85f * a->height;
  const float la = float(a->text.size()), lb = float(b->text.size()), half = (la + lb) * 0.5f;
  a->offset.x = (la * 0.5f - half) * digit;
  b->offset.x = (half - lb * 0.5f) * digit;
}

// Without animation the bar takes its numbers from the statue and ignores `start`, `goal` and
// `duration`. With it, the statue's own progress is not read, as it still holds the old count
// during a build.
void StatueProgressBar::Refresh(bool isAnimated, int start, int goal, float duration) {
  Statue* s = statue.get();
  if (!s) return;
  // Both old tweens are stopped first, in either mode, or a running count would overwrite the
  // values set below.
  countTween_.Kill();
  fillTween_.Kill();
  const float maxP = float(std::max(1, s->maxProgress));
  if (WorldLabel* m = txtMaxProgress.get()) m->text = "/" + std::to_string(s->maxProgress);
  if (!isAnimated) {
    shown_ = s->progress;
    if (WorldLabel* t = txtProgress.get()) t->text = std::to_string(s->progress);
    Layout();
    SetFill(float(s->progress) / maxP);
    return;
  }
  Ref<StatueProgressBar> self(this);
  shown_ = start;
  if (WorldLabel* t = txtProgress.get()) t->text = std::to_string(start);
  Layout();
  countTween_ = DOInt(
                    start, goal, duration,
                    [self](int v) {
                      if (!self) return;
                      self->shown_ = v;
                      if (WorldLabel* t = self->txtProgress.get()) t->text = std::to_string(v);
                      self->Layout();
                    },
                    gameObject())
                    .SetEase(Ease::Linear);
  // The fill starts from where it stands now, not from `start`, so it does not jump if an earlier
  // animation was cut short.
  float from = main_ ? main_->localScale().x : 0.0f;
  fillTween_ = DOFloat(
                   from, float(goal) / maxP, duration,
                   [self](float x) {
                     if (self) self->SetFill(x);
                   },
                   gameObject())
                   .SetEase(Ease::Linear);
}

// --- statue -------------------------------------------------------------

void Statue::GetAllParts() {
  // The drop order is body part by body part in list order, and inside a part from the bottom up,
  // then by rising z. The stable sort keeps child order for blocks level in both.
  std::vector<Ref<GameObject>> all;
  for (const Ref<Transform>& partRef : bodyParts) {
    Transform* part = partRef.get();
    if (!part) continue;
    std::vector<Transform*> kids;
    kids.reserve(part->childCount());
    for (std::size_t i = 0; i < part->childCount(); ++i) kids.push_back(part->GetChild(i));
    std::stable_sort(kids.begin(), kids.end(), [](Transform* a, Transform* b) {
      Vec3 pa = a->localPosition(), pb = b->localPosition();
      if (pa.y != pb.y) return pa.y < pb.y;
      return pa.z < pb.z;
    });
    for (Transform* k : kids) all.push_back(k->gameObject());
  }
  // `assign` replaces the old pieces, so a second run does not list blocks twice. There is at
  // least one piece even when maxProgress is 0.
  parts.assign(std::size_t(std::max(1, maxProgress)), Part{});
  // Ten blocks over three pieces give a share of 3 and pieces of 3, 3 and 4. With fewer blocks
  // than pieces the share is 0 and the last piece holds them all.
  const std::size_t n = all.size(), pieces = parts.size(), share = n / pieces;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pieces; ++i)
    for (std::size_t k = 0; k < share; ++k) parts[i].blocks.push_back(all[next++]);
  while (next < n) parts.back().blocks.push_back(all[next++]);
}

// The pointer leads into the save's vector, so it must not be kept across an insertion there. If
// an id occurs twice, the first record is used.
SaveStatue* Statue::SaveEntry() const {
  GameSave* s = Game().save();
  if (!s) return nullptr;
  for (SaveStatue& e : s->SaveStatues)
    if (e.idStatue == idStatue) return &e;
  return nullptr;
}

// Takes the done flags from the record itself, not from the count. A statue without a record gets
// one at 0, and an out-of-range count is corrected in the record as well as here.
void Statue::CheckDataSave() {
  GameSave* s = Game().save();
  if (!s) {
    progress = 0;
    isDone = isBuildDone = false;
    return;
  }
  if (SaveStatue* e = SaveEntry()) {
    isDone = isBuildDone = e->isDone;
    progress = e->progress;
    if (progress > maxProgress) {
      Log::Warning("Statue " + std::to_string(idStatue) + ": saved progress " + std::to_string(progress) +
                   " is above its " + std::to_string(maxProgress) + " pieces; clamped");
      progress = maxProgress;
      e->progress = maxProgress;
    }
    // A negative count (a hand-edited record) shows nothing rather than underflowing the pieces.
    if (progress < 0) {
      Log::Warning("Statue " + std::to_string(idStatue) + ": saved progress " + std::to_string(progress) +
                   " is below 0; read as 0");
      progress = 0;
      e->progress = 0;
    }
  } else {
    progress = 0;
    isDone = isBuildDone = false;
    s->SaveStatues.emplace_back(idStatue, 0);
  }
}

// Sets every block, so it hides as well as shows: a count of 3 shows pieces 0, 1 and 2 and hides
// the rest, and 0 hides the whole statue.
void Statue::ShowPiecesUpTo(int count) {
  for (std::size_t i = 0; i < parts.size(); ++i)
    for (const Ref<GameObject>& b : parts[i].blocks) SetActive(b, int(i) < count);
}

void Statue::RefreshStatueState() {
  CheckDataSave();
  ShowPiecesUpTo(0);
  if (progress <= 0)
    SetActive(obj_lock, true);
  else {
    SetActive(obj_lock, false);
    ShowPiecesUpTo(progress);
  }
  if (StatueProgressBar* bar = progressBar.get()) {
    // The bar needs its statue before Refresh, which returns at once without one.
    bar->statue = this;
    bar->Refresh(false, 0, 0, 0);
  }
}

Coroutine Statue::Build(int progressAdd, std::function<void()> OnComplete) {
  // At 28 of 30 a request for 10 becomes 2, so only bricks that build something are spent. The
  // inner max keeps the upper bound from dropping below the lower one, which std::clamp does not
  // allow.
  progressAdd = std::clamp(progressAdd, 0, std::max(0, maxProgress - progress));
  if (progressAdd > 0) SetActive(obj_lock, false);
  // The statue stands still while its blocks fall.
  isBuildDone = false;
  if (GameSave* s = Game().save()) {
    SaveStatue* e = SaveEntry();
    if (!e) {
      s->SaveStatues.emplace_back(idStatue, progress);
      // Taken after the insertion, which may have moved the records.
      e = &s->SaveStatues.back();
    }
    if (progress + progressAdd >= maxProgress && !isDone) {
      e->isDone = true;
      isDone = true;
      s->idStatueUnlock += 1;
    }
    e->progress = progress + progressAdd;
  }
  if (DataManager* dm = DataManager::instanceOrNull())
    dm->ChangeCurrency(Currency::Brick, -progressAdd, "", false, true);

  // At most maxProgress because of the clamp above, which keeps the piece indices below inside the
  // list GetAllParts made.
  const int goal = progress + progressAdd;
  // The bar's duration is counted in blocks, not pieces: two pieces of three blocks are six drops,
  // or 0.3 seconds.
  std::size_t drops = 0;
  for (int i = progress; i < goal; ++i) drops += parts[std::size_t(i)].blocks.size();
  if (StatueProgressBar* bar = progressBar.get()) bar->Refresh(true, progress, goal, kStep * float(drops));

  for (int i = progress; i < goal; ++i) {
    // Copied: the list must not be read through a reference across waits.
    const std::vector<Ref<GameObject>> blocks = parts[std::size_t(i)].blocks;
    for (const Ref<GameObject>& ref : blocks) {
      if (GameObject* b = ref.get()) {
        Transform* t = b->transform();
        KillTweens(b);
        Vec3 place = t->position();
        float lift = blockStartY;
        // With a ceiling of 5, a block resting at 4 is lifted by 1 instead of the usual 3, and one
        // resting above the ceiling is not lifted at all.
        if (dropCeilingY > 0) lift = std::clamp(dropCeilingY - place.y, 0.0f, lift);
        t->SetPosition(place + Vec3::Up() * lift);
        b->SetActive(true);
        Ref<Transform> tr(t);
        DOMoveY(t, place.y, kStep).SetEase(Ease::Linear).OnComplete([tr] {
          if (!tr) return;
          if (PoolCollection* pool = PoolCollection::instanceOrNull()) pool->GetPool(tr->position());
        });
      }
      // Outside the check, so a block that no longer exists still takes its turn and the drops
      // keep pace with the bar.
      co_await Wait(kStep);
    }
  }
  // The last block has only begun to fall a step earlier; this gives it time to land before the
  // statue counts as built.
  co_await Wait(kStep);
  isBuildDone = true;
  progress = goal;
  if (OnComplete) OnComplete();
}

// Only arms the turn, from the front-facing 180 degrees. During a build Update holds it back until
// isBuildDone is set.
void Statue::Spin() {
  isRotate = true;
  rotate_y = 180;
}

void Statue::StopSpin() {
  isRotate = false;
  if (Transform* t = obj_Statue.get()) t->SetEulerAngles({0, 180, 0});
}

void Statue::Update() {
  if (!isRotate || !isBuildDone) return;
  rotate_y += kSpinSpeed * Time::deltaTime();
  // At 30 degrees per second a turn takes 12 seconds, after which 540 becomes 180 again.
  if (rotate_y >= 540) rotate_y -= 360;  // the angle stays small; the turn looks the same
  if (Transform* t = obj_Statue.get()) t->SetLocalEulerAngles({rotate_x, rotate_y, rotate_z});
}

std::size_t Statue::blockCount() const {
  std::size_t n = 0;
  for (const Part& p : parts) n += p.blocks.size();
  return n;
}

// Counts by each block's own active flag and skips blocks that are gone, whereas blockCount
// includes them.
std::size_t Statue::visibleBlockCount() const {
  std::size_t n = 0;
  for (const Part& p : parts)
    for (const Ref<GameObject>& b : p.blocks)
      if (b && b->activeSelf()) ++n;
  return n;
}

}  // namespace cf
