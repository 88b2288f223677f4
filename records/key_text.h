// Pieces of key values shared by the key builders. A key value is a text of
// bytes (CP437, binary sort keys included), at most kKeyTextMax characters.
#pragma once
#include <cstddef>
#include <string>

#include "datetime/datetime.h"

namespace calvora {

inline constexpr size_t kKeyTextMax = 30;

// Every key builder's result is cut to its first 30 characters.
inline std::string CutKey(std::string key) {
  if (key.size() > kKeyTextMax) key.resize(kKeyTextMax);
  return key;
}

// The first day of the month of `day`; NoDate for a day outside the calendar.
inline DayNumber MonthStart(DayNumber day) {
  DateParts p = SplitDayNumber(day);
  return DayNumberOf(1, p.month, p.year);
}

}  // namespace calvora
