// AppsflyerEventRegister: every attribution event, as static operations.
// Attribution events carry string values and have no guard: install
// attribution must see debug and development runs as well.
#pragma once

#include <string>

namespace cf {

class AppsflyerEventRegister {
 public:
  static void af_Session_Start();
  static void af_Level_Achived(int level, int level_retry, int ingame_duration, int session_start);
  static void af_inters_ad_eligible();
  static void af_inters_api_called();
  static void af_inters_displayed(int amount);
  static void af_rewarded_ad_eligible();
  static void af_rewarded_api_called();
  static void af_rewarded_displayed(int amount);
  static void af_rewarded_ad_completed();

  // Numbered follow-up events stop after this many ads.
  static constexpr int kLastNumberedAd = 15;
  static constexpr int kLastNumberedSession = 4;
  // The "level_completed_N" milestone of a won level, or -1 when it has none.
  static int LevelMilestone(int level);
};

}  // namespace cf
