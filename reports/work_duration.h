// The length of a stored span of time. Times read from a table may be any
// 32-bit value; the difference is taken in 64 bits so damaged times cannot
// overflow, and a result outside 32 bits becomes NoTime (printed blank).
#pragma once
#include <cstdint>
#include <limits>

#include "datetime/datetime.h"

namespace calvora {

inline DaySeconds Duration(DaySeconds start, DaySeconds end) {
  int64_t d = static_cast<int64_t>(end) - start;
  if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) {
    return NoTime;
  }
  return static_cast<DaySeconds>(d);
}

}  // namespace calvora
