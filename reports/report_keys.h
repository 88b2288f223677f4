// Search keys the reports seek with; every planner record carries the tag
// "CMP", the first part of keys 2 and 3.
#pragma once
#include <string>
#include <string_view>

#include "datetime/datetime.h"

namespace calvora {

inline constexpr std::string_view kPlannerTag = "CMP";

// Tag + DateSortKey(day): key 2 of TODO, DONE and EXPENSE, key 3 of DONE.
inline std::string DateKey(DayNumber day) {
  return std::string(kPlannerTag) + DateSortKey(day);
}
// Tag + DateSortKey(day) + TimeSortKey(0): the first key 2 of a day in
// APPTS and DAILYLOG.
inline std::string DayStartKey(DayNumber day) { return DateKey(day) + TimeSortKey(0); }

}  // namespace calvora
