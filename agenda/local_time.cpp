#include "agenda/local_time.h"

#include <ctime>

namespace calvora {

int64_t MomentOf(DayNumber day, DaySeconds seconds) {
  const DateParts d = SplitDayNumber(day);
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = seconds / 3600;
  tm.tm_min = seconds / 60 % 60;
  tm.tm_sec = seconds % 60;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

LocalClock LocalClockOf(int64_t moment) {
  const std::time_t t = static_cast<std::time_t>(moment);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {DayNumberOf(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900),
          SecondsOf(tm.tm_hour, tm.tm_min, tm.tm_sec)};
}

int64_t NowMoment() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec);
}

int64_t NextMidnight(int64_t moment) { return MomentOf(LocalClockOf(moment).day + 1, 0); }

}  // namespace calvora
