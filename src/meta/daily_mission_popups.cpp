/*
 * Draws the daily-mission rows from the save and pays for finished missions. The list popup
 * refills each row with its saved mission's id, text and claim state. A row's button closes the
 * list and opens the brick popup for that id, which pays and reopens the list, so the rows are
 * redrawn from the changed save. Both payouts follow one order: test the save, set the paying
 * flag, block input, mark the reward taken, credit the bricks, then start the flying icons, whose
 * callback lifts the block.
 */
#include "meta/daily_mission_popups.h"

#include "core/mission_data.h"
#include "core/timer.h"
#include "meta/meta_common.h"
#include "meta/mission_events.h"
#include "platform/event_bus.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "presentation/fly_reward.h"

namespace cf {
// --- rows -------------------------------------------------------------------

void MissionTask::Btn_Claim() {
  if (!claimable_) return;
  meta::CloseDailyMission();
  meta::OpenClaimBrick(id);
}

// Greys the button and makes it inert but leaves it on screen; removing it for a claimed mission
// is left to RefreshDailyMission. Clearing claimable_ as well means Btn_Claim refuses even if the
// row has no image or button to disable.
void MissionTask::HideBtnClaim() {
  claimable_ = false;
  if (Text* t = txt_btn.get()) t->color = Color{0.45f, 0.47f, 0.52f, 1};
  if (Image* img = img_BtnCollect.get()) {
    img->color = Color{0, 0, 0, 1};
    if (Button* b = img->gameObject()->GetComponent<Button>()) b->interactable = false;
  }
}

void MissionTask::EnableBtnClaim() {
  claimable_ = true;
  if (Text* t = txt_btn.get()) t->color = Color{0.06f, 0.08f, 0.16f, 1};
  if (Image* img = img_BtnCollect.get()) {
    img->color = Color::White();
    if (Button* b = img->gameObject()->GetComponent<Button>()) b->interactable = true;
  }
}

// --- the list ---------------------------------------------------------------

std::string PopupDailyMission::RowText(const std::string& missionDes, int done, int target) {
  return missionDes + " (" + std::to_string(done) + "/" + std::to_string(target) + ")";
}

void PopupDailyMission::Show() {
  meta::AdsForOpen();
  PopupBase::Show();
  RefreshDailyMission();
}

// The event goes out on every close, whether or not anything was claimed, so listeners must cope
// with unchanged marks.
void PopupDailyMission::Close() {
  meta::AdsForClose();
  Publish(MissionMarksChanged{});
  PopupBase::Close();
}

// Row i shows saved mission i, and everything drawn comes from the save, so this can be called
// again after any change. Without a save the popup keeps what it last showed.
void PopupDailyMission::RefreshDailyMission() {
  GameSave* s = meta::Save();
  if (!s) return;
  const MissionData& table = GameMissionData();
  int claimed = 0;
  for (std::size_t i = 0; i < missionTasks.size(); ++i) {
    MissionTask* row = missionTasks[i].get();
    if (!row) continue;
    if (i >= s->saveMission.size()) {
      row->gameObject()->SetActive(false);
      return;
    }
    row->gameObject()->SetActive(true);
    const SaveMission& m = s->saveMission[i];
    row->id = m.idMission;
    if (const Mission* t = MissionEvents::Row(table, m.idMission)) {
      const int done = MissionEvents::Done(t->progressMission, m.progressMission);
      if (Text* d = row->txt_MissionDes.get()) d->text = RowText(t->missionDes, done, t->progressMission);
      if (Text* c = row->txt_Complete.get()) c->text = "Complete : " + t->missionDes;
    } else {
      Log::Error("Daily missions: no table row for mission id " + std::to_string(m.idMission));
    }
    // A saved progress of 0 means the mission is finished; any other value keeps the button
    // greyed.
    if (m.progressMission != 0)
      row->HideBtnClaim();
    else
      row->EnableBtnClaim();
    // A claimed mission still has progress 0, so the branch above has just enabled its button.
    // This has to come afterwards to take that back.
    const bool got = m.isGotReward;
    if (got) row->HideBtnClaim();
    if (Image* b = row->img_BtnCollect.get()) b->gameObject()->SetActive(!got);
    meta::Show(row->obj_Complete, got);
    claimed += got;
  }
  if (Slider* sl = sliderProgress.get()) {
    // The bar counts claimed missions, not finished ones: two claimed out of three give value 2 of
    // 3 and the text "2/3". Setting it without notify keeps the slider's change callback from
    // firing on a mere redraw.
    sl->maxValue = 3;
    sl->SetValueWithoutNotify(float(claimed));
  }
  if (Text* t = txt_ProgressTarget.get()) t->text = std::to_string(claimed) + "/3";
  const bool all = claimed == int(missionTasks.size()) && MissionEvents::AllClaimed(*s);
  meta::Show(obj_BtnClaimTarget, all);
  // Once the completion reward is taken, this overrides the line above, since all missions still
  // count as claimed, and hides the bar too. The other branch brings the bar back when the flag is
  // clear again.
  if (s->isClaimMissionCompleteReward) {
    meta::Show(obj_BtnClaimTarget, false);
    if (Slider* sl = sliderProgress.get()) sl->gameObject()->SetActive(false);
  } else if (Slider* sl = sliderProgress.get()) {
    sl->gameObject()->SetActive(true);
  }
}

// Tests the save again instead of relying on the button being hidden. The taken flag is set before
// the credit, so anything reacting to the brick change already sees the reward as paid.
void PopupDailyMission::Btn_Claim() {
  GameSave* s = meta::Save();
  if (!s || paying_ || s->isClaimMissionCompleteReward || !MissionEvents::AllClaimed(*s)) return;
  paying_ = true;
  meta::BlockInput(true);
  s->isClaimMissionCompleteReward = true;
  meta::Credit(Currency::Brick, MissionEvents::kCompleteBricks, "Claim_Bricks_Mission");
  Ref<PopupDailyMission> self(this);
  meta::FlyBricks(brickSpawner.get(), 8, 8, 8, [self] {
    // The input block reaches beyond this popup, so it is lifted before checking whether the popup
    // still exists.
    meta::BlockInput(false);
    if (!self) return;
    self->paying_ = false;
    self->RefreshDailyMission();
  });
}

// --- the claim --------------------------------------------------------------

void PopupClaimBrick::Show() {
  meta::AdsForOpen();
  PopupBase::Show();
  paying_ = false;
  meta::Show(obj_NoThanks, false);
  // The delayed call holds its own reference to the button and checks it, as the object may be
  // gone two seconds later.
  Ref<GameObject> noThanks = obj_NoThanks;
  Timer::Schedule(this, kNoThanksDelay, [noThanks] {
    if (noThanks) noThanks->SetActive(true);
  });
}

// Both ways of claiming end here, and Claimable is asked at the moment of payment, so a second
// call for the same mission finds nothing due, logs a warning and returns false.
bool PopupClaimBrick::Claim(int bricks, int icons, int waitIcons, int riseIcons) {
  GameSave* s = meta::Save();
  SaveMission* m = s ? MissionEvents::Claimable(*s, id) : nullptr;
  if (!m || paying_) {
    Log::Warning("PopupClaimBrick: mission " + std::to_string(id) + " has nothing to claim");
    return false;
  }
  paying_ = true;
  meta::BlockInput(true);
  // Claimed before the bricks arrive: the HUD's marks react to the brick change.
  m->isGotReward = true;
  meta::Credit(Currency::Brick, bricks, "Claim_Bricks_Mission");
  Ref<PopupClaimBrick> self(this);
  meta::FlyBricks(brickSpawner.get(), icons, waitIcons, riseIcons, [self] {
    meta::BlockInput(false);
    if (!self) return;
    self->paying_ = false;
    self->BackToMissions();
  });
  return true;
}

void PopupClaimBrick::Btn_NoThanks() { Claim(MissionEvents::kClaimBricks, 5, 4, 5); }

// Nothing is paid on the tap. Claim runs only when the ad grants, and the empty second callback
// leaves the popup open, so the plain claim stays available.
void PopupClaimBrick::Btn_ClaimX2() {
  if (paying_) return;
  Ref<PopupClaimBrick> self(this);
  meta::RewardedAd(kAdScene, kAdButton,
                   [self] {
                     if (self) self->Claim(MissionEvents::kClaimBricksAds, 8, 8, 8);
                   },
                   {});
}

// Calls the base Close because this class's own Close leads back here and would recurse without
// end.
void PopupClaimBrick::BackToMissions() {
  PopupBase::Close();
  meta::AdsForClose();
  meta::OpenDailyMission();
}

// Ignored while bricks are flying; the callback in Claim returns to the list by itself.
void PopupClaimBrick::Close() {
  if (paying_) return;
  BackToMissions();
}

}  // namespace cf
