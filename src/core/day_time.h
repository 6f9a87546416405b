// Day and hour numbers: whole days (hours) from 1970-01-01 00:00 to the
// device's local date and time, truncated. Every daily rule (days played,
// missions, the daily challenge, the offline gift) counts this way, so days
// change at local midnight.
#pragma once

#include <cstdint>

namespace cf {

int DayNumber();
int HourNumber();
// Of an explicit local epoch second (floor division, so times before 1970 work too).
int DayNumberOf(double localEpochSeconds);
int HourNumberOf(double localEpochSeconds);

}  // namespace cf
