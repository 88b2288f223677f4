// Search keys the reports seek with; every planner record carries the tag
// "CMP", the first part of keys 2 and 3.
#pragma once
#include <string>
#include <string_view>

#include "datetime/datetime.h"

namespace calvora {

inline constexpr std::string_view kPlannerTag = "CMP";

// Tag + DateSortKey(day): where kKeyDueDate of TODO and DONE and
// kKeyMonthProject of EXPENSE and DAILYLOG begin (a day's records in kKeyDay:
// ReportTable::SeekDay).
inline std::string DateKey(DayNumber day) { return std::string(kPlannerTag) + DateSortKey(day); }

// The days of the month a monthly report covers; both NoDate when the month
// or the year is not valid, and then nothing is scanned.
struct ReportMonth {
  DayNumber first = NoDate;
  DayNumber last = NoDate;

  bool valid() const { return first != NoDate; }
  // Whether a record met in the month's scan belongs to it. Undated records
  // (key of NoDate) sort after every month and belong to none, so a scan that
  // reaches them stops.
  bool Holds(std::string_view tag, DayNumber date) const {
    return tag == kPlannerTag && date >= first && date <= last;
  }
};
inline ReportMonth MonthOf(int month, int year) {
  return {DayNumberOf(1, month, year), DayNumberOf(MonthLength(month, year), month, year)};
}

}  // namespace calvora
