/*
 * Divides local epoch seconds and rounds down, so one second before 1970 is day -1, not day 0.
 */
#include "core/day_time.h"

#include <cmath>

#include "platform/device.h"

namespace cf {

int DayNumberOf(double s) { return int(std::floor(s / 86400.0)); }
int HourNumberOf(double s) { return int(std::floor(s / 3600.0)); }
int DayNumber() { return DayNumberOf(Clock::LocalEpochSeconds()); }
int HourNumber() { return HourNumberOf(Clock::LocalEpochSeconds()); }

}  // namespace cf
