// The start and end time a new appointment or work entry is stored with:
// the clock's. Its editor writes times back in whole minutes, and a new
// record that comes back byte for byte as it was stored counts as
// cancelled; so the stored time is never on a full minute, or confirming a
// new entry at hh:mm:00 would throw it away.
#pragma once
#include "datetime/datetime.h"

namespace calvora::kinds {

inline DaySeconds OffTheMinute(DaySeconds t) { return t >= 0 && t % 60 == 0 ? t + 1 : t; }

inline DaySeconds NewEntryTime() { return OffTheMinute(NowSeconds()); }

}  // namespace calvora::kinds
