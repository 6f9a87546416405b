/*
 * Offers the gift only in a later hour number than the last turn, which stamps the hour and clears
 * offLine.
 */
#include "meta/offline_earning_gate.h"

#include "core/day_time.h"
#include "core/game_save.h"

namespace cf {

bool OfflineEarningOffered(const GameSave& s) {
  return s.totalSession >= 2 && HourNumber() - s.timeLastOfflineEarningShow > 0 && s.offLine;
}

void TakeOfflineEarningTurn(GameSave& s) {
  s.offLine = false;
  s.timeLastOfflineEarningShow = HourNumber();
}

}  // namespace cf
