// Calendar and clock arithmetic, and the date and time settings.
#include "datetime/datetime.h"

#include <ctime>

namespace calvora {

namespace {

struct LocalNow {
  int year, month, day, hours, minutes, seconds;
};

// The C library counts years from 1900 and months from 0, hence the two corrections. If the
// conversion fails the result is midnight on 1 January 1600, which is still a valid date (day 0).
LocalNow ReadLocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr) return {1600, 1, 1, 0, 0, 0};
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int CapturedYear() { return ReadLocalNow().year; }
int CapturedMonth() { return ReadLocalNow().month; }

bool InDayRange(DayNumber n) { return n >= 0 && n <= kLastDay; }
bool InTimeRange(DaySeconds t) { return t >= 0 && t < kSecondsPerDay; }

// The shifts run 24, 16, 8, 0, so the top byte comes first and comparing strings compares numbers.
// The unsigned cast turns -1 into four FF bytes, which sort last.
std::string BigEndianKey(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  std::string key(4, '\0');
  for (int i = 0; i < 4; ++i) key[static_cast<size_t>(i)] = static_cast<char>(u >> (24 - 8 * i));
  return key;
}

}  // namespace

int16_t CenturyThreshold = 1900;
char DateSeparator = '/';
char TimeSeparator = ':';
bool UpperAmPm = false;
std::array<std::string, 12> MonthNames = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
std::array<std::string, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
// Set by a call during static initialisation; an initialiser in another source file may run
// earlier and still see 0.
int CurrentYear = CapturedYear();
int CurrentMonth = CapturedMonth();

// One clock reading serves both values, so year and month belong together even at a turn of the
// year.
void CaptureCurrentDate() {
  LocalNow now = ReadLocalNow();
  CurrentYear = now.year;
  CurrentMonth = now.month;
}

// With CurrentYear 2024 the threshold is 1944: 44..99 become 1944..1999 and 0..43 become
// 2000..2043. CurrentYear must be set beforehand, and a later CaptureCurrentDate does not move the
// threshold.
void UseCenturyAroundCurrentYear() { CenturyThreshold = static_cast<int16_t>(CurrentYear - 80); }

int WidenYear(int year) {
  if (year < 0 || year > 99) return year;
  return 1900 + year < CenturyThreshold ? 2000 + year : 1900 + year;
}

// Beyond the Gregorian rule, multiples of 4000 are not leap years. This does not touch valid
// dates, which end with 3999.
bool LeapYear(int year) { return year % 4 == 0 && year % 4000 != 0 && (year % 100 != 0 || year % 400 == 0); }

int MonthLength(int month, int year) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return LeapYear(WidenYear(year)) ? 29 : 28;
    default: return 0;
  }
}

// Widening comes before the range test, or every two-digit year would fail it.
bool DateIsValid(int day, int month, int year) {
  year = WidenYear(year);
  return day >= 1 && year >= 1600 && year <= 3999 && month >= 1 && month <= 12 &&
         day <= MonthLength(month, year);
}

DayNumber DayNumberOf(int day, int month, int year) {
  if (!DateIsValid(day, month, year)) return NoDate;
  year = WidenYear(year);
  // January and February 1600 lie before the first March-based year.
  if (year == 1600 && month == 1) return day - 1;
  if (year == 1600 && month == 2) return day + 30;
  int m = month >= 3 ? month - 3 : month + 9;
  int y = (month >= 3 ? year : year - 1) - 1600;
  // Years are counted from March, so the leap day falls at a year's end and the month term needs
  // no leap case. 1 January 1992 has m = 10 and y = 391: 109572 + 33237 + 306 + 1 + 59 = 143175.
  // The 59 makes 1 March 1600 day 60.
  return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (153 * m + 2) / 5 + day + 59;
}

// Reverses DayNumberOf, taking off centuries, years and months in turn. For 143175, c is 3 and the
// year within the century 91, with month index 10 and day 1; the last step turns this into 1
// January 1992.
DateParts SplitDayNumber(DayNumber n) {
  if (!InDayRange(n)) return {};
  if (n < 60) return n <= 30 ? DateParts{n + 1, 1, 1600} : DateParts{n - 30, 2, 1600};
  int t = 4 * (n - 59) - 1;
  int c = t / 146097;
  int r = (t % 146097) / 4;
  t = 4 * r + 3;
  int year = 100 * c + t / 1461;
  r = ((t % 1461) + 4) / 4;
  int m = 5 * r - 3;
  int day = ((m % 153) + 5) / 5;
  m /= 153;
  int month = m < 10 ? m + 3 : m - 9;
  // January and February close the March-based year, so they belong to the next calendar year.
  if (m >= 10) ++year;
  return {day, month, year + 1600};
}

void SplitDayNumber(DayNumber n, int* day, int* month, int* year) {
  DateParts p = SplitDayNumber(n);
  *day = p.day;
  *month = p.month;
  *year = p.year;
}

// Day 0 is a Saturday, hence the offset of 6.
int WeekdayOf(DayNumber n) { return InDayRange(n) ? (n + 6) % 7 : kNoWeekday; }

int WeekdayOfDMY(int day, int month, int year) { return WeekdayOf(DayNumberOf(day, month, year)); }

DayNumber TodayNumber() {
  LocalNow now = ReadLocalNow();
  return DayNumberOf(now.day, now.month, now.year);
}

std::string DateSortKey(DayNumber n) { return BigEndianKey(n); }

// The low byte is taken before the modulus, so -1 hours becomes 255 and then 15. Minutes and
// seconds may exceed 59, so the sum can pass midnight: 23, 255, 255 gives 98355, which wraps to
// 11955.
DaySeconds SecondsOf(int hours, int minutes, int seconds) {
  int h = hours & 0xFF, m = minutes & 0xFF, s = seconds & 0xFF;
  return ((h % 24) * 3600 + m * 60 + s) % kSecondsPerDay;
}

TimeParts SplitSeconds(DaySeconds t) {
  if (!InTimeRange(t)) return {};
  int hours = t / 3600;
  return {hours, (t - hours * 3600) / 60, t % 60};
}

void SplitSeconds(DaySeconds t, int* hours, int* minutes, int* seconds) {
  TimeParts p = SplitSeconds(t);
  *hours = p.hours;
  *minutes = p.minutes;
  *seconds = p.seconds;
}

bool TimeIsValid(int hours, int minutes, int seconds) {
  return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59;
}

// Without the fold, 23:59:60 would come to 86400 and wrap to 0, the start of the day.
DaySeconds NowSeconds() {
  LocalNow now = ReadLocalNow();
  // A leap second (60) is folded into the last second of its minute.
  return SecondsOf(now.hours, now.minutes, now.seconds > 59 ? 59 : now.seconds);
}

std::string TimeSortKey(DaySeconds t) { return BigEndianKey(t); }

}  // namespace calvora
