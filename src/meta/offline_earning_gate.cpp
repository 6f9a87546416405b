#include "meta/offline_earning_gate.h"

#include "core/day_time.h"
#include "core/game_save.h"

namespace cf {

bool OfflineEarningDue(GameSave& s) {
  int h = HourNumber();
  if (s.totalSession < 2 || h - s.timeLastOfflineEarningShow <= 0 || !s.offLine) return false;
  s.offLine = false;
  s.timeLastOfflineEarningShow = h;
  return true;
}

}  // namespace cf
