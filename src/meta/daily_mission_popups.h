// The daily-mission popup, its rows, and the small brick popup a finished
// mission is claimed through.
//
// A row shows "description (done/target)" and a claim button that reacts
// only when the mission is finished; a claimed row shows its mark instead.
// Claiming goes through PopupClaimBrick: 5 bricks at once, or 10 for a
// rewarded ad; either marks the mission claimed, flies the bricks, and comes
// back to the mission list. When all three are claimed the completion reward
// (10 bricks) can be taken once per day. A claim pays only a mission that is
// finished and not yet claimed, so no button can pay twice.
#pragma once

#include <vector>

#include "core/popup_base.h"
#include "platform/math.h"

namespace cf {

class Text;
class Image;
class Slider;
class FlyRewardSpawner;
class PopupDailyMission;

class MissionTask : public Component {
 public:
  int id = 0;
  Ref<Image> img_BtnCollect;
  Ref<Text> txt_MissionDes, txt_btn, txt_Complete;
  Ref<GameObject> obj_Complete;

  void Btn_Claim();
  void HideBtnClaim();
  void EnableBtnClaim();
  bool claimable() const { return claimable_; }

 private:
  bool claimable_ = false;
};

class PopupDailyMission : public PopupBase {
 public:
  Ref<Slider> sliderProgress;
  Ref<Text> txt_ProgressTarget;
  Ref<GameObject> obj_BtnClaimTarget;
  std::vector<Ref<MissionTask>> missionTasks;
  Ref<FlyRewardSpawner> brickSpawner;

  void Show() override;
  void Close() override;
  void RefreshDailyMission();
  void Btn_Claim();

  // The row text: "Win 2 levels (1/2)".
  static std::string RowText(const std::string& missionDes, int done, int target);

 private:
  bool paying_ = false;
};

class PopupClaimBrick : public PopupBase {
 public:
  static constexpr float kNoThanksDelay = 2.0f;
  static constexpr const char* kAdScene = "scene_main";
  static constexpr const char* kAdButton = "claim_brick";

  int id = 0;
  Ref<GameObject> obj_NoThanks;
  Ref<FlyRewardSpawner> brickSpawner;

  void Open(int missionId) {
    id = missionId;
    Show();
  }
  void Show() override;
  void Close() override;
  void Btn_ClaimX2();
  void Btn_NoThanks();

 private:
  // Pays `bricks` for the mission and flies `icons`; false when nothing was due.
  bool Claim(int bricks, int icons, int waitIcons, int riseIcons);
  void BackToMissions();
  bool paying_ = false;
};

}  // namespace cf
