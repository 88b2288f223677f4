// Dates as day numbers, times of day as seconds, and their conversion to and
// from text through pictures ("mm/dd/yy", "hh:mm te").
//
// Day numbers count days since 1 January 1600 (day 0, a Saturday); the valid
// range is 1 January 1600 to 31 December 3999, days 0 to kLastDay. Seconds of
// the day run 0 to 86399. NoDate and NoTime (-1) stand for an absent or
// invalid value; any other value outside the range is treated like them.
//
// Years entering an operation are widened first (WidenYear): 0..99 become
// 1900 + y, or 2000 + y when 1900 + y is below CenturyThreshold.
//
// Pictures: a field is a run of one letter in either case: d day, m month
// (number), n month name, y year, w weekday name; h hours, m minutes,
// s seconds, t am/pm letter, e the "m" of "am"/"pm". Lower-case number fields
// are zero-padded, upper-case ones blank-padded; upper-case name letters give
// capitals. "/" becomes DateSeparator and ":" TimeSeparator. Pictures and
// texts longer than kMaxPicture characters are cut to it.
//
// Texts are CP437 bytes in std::string.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace calvora {

using DayNumber = int32_t;
using DaySeconds = int32_t;
inline constexpr DayNumber NoDate = -1;
inline constexpr DaySeconds NoTime = -1;
inline constexpr DayNumber kLastDay = 876581;  // 31 December 3999
inline constexpr DaySeconds kSecondsPerDay = 86400;
inline constexpr size_t kMaxPicture = 40;
inline constexpr int kNoWeekday = 7;

// Settings, initialised to their defaults; changed only by the program's
// configuration.
extern int16_t CenturyThreshold;  // default 1900
// The programs' setting: two-digit years name the 80 years before
// CurrentYear and the 19 after it, so a date typed as "mm/dd/yy" after 1999
// stays in its own century (the 1900 default would move it a century back).
void UseCenturyAroundCurrentYear();
extern char DateSeparator;                      // default '/'
extern char TimeSeparator;                      // default ':'
extern bool UpperAmPm;                          // default false
extern std::array<std::string, 12> MonthNames;  // "January" .. "December"
extern std::array<std::string, 7> DayNames;     // "Sunday" .. "Saturday"

// The system's year and month, taken once at start (at static
// initialisation, again by CaptureCurrentDate); the defaults of a parsed text
// without a year or month field.
extern int CurrentYear;
extern int CurrentMonth;
void CaptureCurrentDate();

int WidenYear(int year);

// Calendar.
bool LeapYear(int year);               // year as given, not widened
int MonthLength(int month, int year);  // 0 for a month outside 1..12
bool DateIsValid(int day, int month, int year);
DayNumber DayNumberOf(int day, int month, int year);  // NoDate when invalid

struct DateParts {
  int day = 0;
  int month = 0;
  int year = 0;
};
// All three 0 for NoDate or any day number outside 0..kLastDay.
DateParts SplitDayNumber(DayNumber n);
// OUT: day, month, year.
void SplitDayNumber(DayNumber n, int* day, int* month, int* year);

int WeekdayOf(DayNumber n);  // 0 Sunday .. 6 Saturday; 7 none
int WeekdayOfDMY(int day, int month, int year);
DayNumber TodayNumber();  // local date
// Four bytes, most significant first: keys of valid dates sort in date
// order, NoDate (FF FF FF FF) after all of them.
std::string DateSortKey(DayNumber n);

// Clock.
// Each argument is taken as 0..255 (its low byte);
// result ((h mod 24) * 3600 + m * 60 + s) mod 86400.
DaySeconds SecondsOf(int hours, int minutes, int seconds);

struct TimeParts {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};
// All three 0 for NoTime or any value outside 0..86399.
TimeParts SplitSeconds(DaySeconds t);
// OUT: hours, minutes, seconds.
void SplitSeconds(DaySeconds t, int* hours, int* minutes, int* seconds);
bool TimeIsValid(int hours, int minutes, int seconds);
DaySeconds NowSeconds();  // local time, whole seconds
std::string TimeSortKey(DaySeconds t);

// Text. Each result has the length of the (cut) picture.
std::string FormatDMY(std::string_view picture, int day, int month, int year);
std::string FormatDate(std::string_view picture, DayNumber n);
// Fields the picture lacks, and all fields when the text's length differs
// from the picture's, take their defaults: month CurrentMonth, day 1, year
// CurrentYear. OUT: day, month, year (the year as read, not widened).
// Returns whether they form a valid date.
bool ParseDMY(std::string_view picture, std::string_view text, int* day, int* month, int* year);
DayNumber ParseDate(std::string_view picture, std::string_view text);

std::string FormatTime(std::string_view picture, DaySeconds t);
// Absent fields read as 0; with a "t" in the picture the hours are read on
// the 12-hour clock. OUT: hours, minutes, seconds on the 24-hour clock.
// Returns whether they form a valid time.
bool ParseHMS(std::string_view picture, std::string_view text, int* hours, int* minutes, int* seconds);
DaySeconds ParseTime(std::string_view picture, std::string_view text);

}  // namespace calvora
