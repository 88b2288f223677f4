#include "shell/working_date.h"

#include <optional>

namespace calvora::shell {

namespace {
// Unset until first read, so "today" is the date of the first use.
std::optional<DayNumber> g_working_date;
}  // namespace

DayNumber WorkingDate() {
  if (!g_working_date) g_working_date = TodayNumber();
  return *g_working_date;
}

void SetWorkingDate(DayNumber day) { g_working_date = day; }

}  // namespace calvora::shell
