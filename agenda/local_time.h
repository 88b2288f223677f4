// The local wall clock and the seconds of the system clock, across daylight
// saving changes: a day and a time of day name a moment through the time
// zone's rules (mktime), so a day is not always 86 400 seconds.
#pragma once
#include <cstdint>

#include "datetime/datetime.h"

namespace calvora {

// Seconds since the epoch of `day` at `seconds` local time. A time inside a
// spring gap comes out as the zone's rules move it (02:30 becomes 03:30).
int64_t MomentOf(DayNumber day, DaySeconds seconds);

struct LocalClock {
  DayNumber day = NoDate;
  DaySeconds seconds = NoTime;
};
// The local day and time of day of `moment`.
LocalClock LocalClockOf(int64_t moment);

// Now, from the precise real-time clock (the clock a real-time timer fires
// by; time() may lag it by a tick).
int64_t NowMoment();

// The moment of the next local midnight after `moment`.
int64_t NextMidnight(int64_t moment);

}  // namespace calvora
