/*
 * Checks calendar and clock arithmetic with fixed cases at the edges of each range, then with full
 * sweeps over every valid day and every second of a day. The date sweep uses std::chrono as an
 * independent reference, while the clock sweep checks that splitting and joining undo each other.
 * The settings under test are globals, so tests that change the century threshold hold a
 * SettingsGuard. The last test compares against the live local clock and allows for time passing
 * between readings.
 */
#include "datetime/datetime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <tuple>

namespace calvora {
namespace {

namespace cr = std::chrono;

// Keeps the settings a test changes from leaking into the next one.
class SettingsGuard {
 public:
  // Saves and restores CenturyThreshold alone; a test that changes another setting must restore it
  // itself.
  SettingsGuard() : threshold_(CenturyThreshold) {}
  ~SettingsGuard() { CenturyThreshold = threshold_; }

 private:
  int16_t threshold_;
};

struct DmyCase {
  int day, month, year;
  DayNumber expected;
};

// The cases sit on both sides of each limit: 31 December 1599 and 1 January 4000 fall just outside
// the range. 92 and 1992 must give the same day under the default threshold.
TEST(DayNumberOfTest, KnownDaysAndInvalidDates) {
  const DmyCase cases[] = {
      {1, 1, 1600, 0},       {31, 1, 1600, 30},        {1, 2, 1600, 31},      {29, 2, 1600, 59},
      {1, 3, 1600, 60},      {31, 12, 3999, kLastDay}, {1, 1, 1992, 143175},  {1, 1, 92, 143175},
      {29, 2, 2000, 146156}, {29, 2, 1900, NoDate},    {1, 1, 4000, NoDate},  {31, 12, 1599, NoDate},
      {0, 1, 2000, NoDate},  {32, 1, 2000, NoDate},    {31, 4, 2000, NoDate}, {29, 2, 2001, NoDate},
      {1, 0, 2000, NoDate},  {1, 13, 2000, NoDate},    {1, 1, -5, NoDate},    {-1, 1, 2000, NoDate},
  };
  for (const DmyCase& c : cases) {
    EXPECT_EQ(DayNumberOf(c.day, c.month, c.year), c.expected) << c.day << "." << c.month << "." << c.year;
  }
}

// The first checks rely on the threshold still being 1900. With 1950, year 49 would be 1949, which
// is below it and so becomes 2049, while 50 gives exactly 1950 and stays.
TEST(DayNumberOfTest, TwoDigitYearsWidenByCenturyThreshold) {
  SettingsGuard guard;
  EXPECT_EQ(WidenYear(0), 1900);
  EXPECT_EQ(WidenYear(99), 1999);
  EXPECT_EQ(WidenYear(100), 100);
  EXPECT_EQ(WidenYear(-1), -1);
  CenturyThreshold = 1950;
  EXPECT_EQ(WidenYear(49), 2049);
  EXPECT_EQ(WidenYear(50), 1950);
  EXPECT_EQ(DayNumberOf(1, 1, 49), DayNumberOf(1, 1, 2049));
  EXPECT_TRUE(DateIsValid(29, 2, 0));  // 2000 under this threshold
  CenturyThreshold = 1900;
  EXPECT_FALSE(DateIsValid(29, 2, 0));  // 1900
}

// Tries the first and last year of the 100-year window as well as the current one. The round trip
// through "yy" loses the century, so it returns today's date only if widening restores it.
TEST(DayNumberOfTest, TheProgramsCenturyKeepsThisYearsTwoDigitDates) {
  SettingsGuard guard;
  UseCenturyAroundCurrentYear();
  EXPECT_EQ(WidenYear(CurrentYear % 100), CurrentYear);
  EXPECT_EQ(WidenYear((CurrentYear - 80) % 100), CurrentYear - 80);
  EXPECT_EQ(WidenYear((CurrentYear + 19) % 100), CurrentYear + 19);
  DayNumber today = TodayNumber();
  EXPECT_EQ(ParseDate("mm/dd/yy", FormatDate("mm/dd/yy", today)), today);
}

TEST(CalendarTest, LeapYearsAndMonthLengths) {
  const std::pair<int, bool> leap[] = {{1600, true},  {1700, false}, {1900, false},
                                       {2000, true},  {2004, true},  {2001, false},
                                       {2100, false}, {4000, false}, {8000, false}};
  for (auto [year, expected] : leap) EXPECT_EQ(LeapYear(year), expected) << year;

  // Indexed by month number; entries 0 and 13 stand for months outside the year, whose length is
  // 0.
  const int lengths[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0};
  for (int month = 0; month <= 13; ++month) EXPECT_EQ(MonthLength(month, 2001), lengths[month]) << month;
  EXPECT_EQ(MonthLength(2, 2000), 29);
  EXPECT_EQ(MonthLength(2, 0), 28);   // widened to 1900
  EXPECT_EQ(MonthLength(2, 96), 29);  // widened to 1996
}

// Every day of the range against the standard library's calendar: the day
// number, its split, its weekday and the order of its sort key.
TEST(CalendarTest, WholeRangeAgreesWithStdChrono) {
  const cr::sys_days first = cr::year{1600} / cr::January / 1;
  const cr::sys_days last = cr::year{3999} / cr::December / 31;
  // The loop below relies on both ends matching, so a mismatch stops the test here.
  ASSERT_EQ((last - first).count(), kLastDay);
  std::string previous_key;
  // Stops after five bad days, since one arithmetic slip could otherwise report hundreds of
  // thousands.
  int failures = 0;
  for (cr::sys_days day = first; day <= last && failures < 5; day += cr::days{1}) {
    const DayNumber n = (day - first).count();
    const cr::year_month_day ymd{day};
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int y = static_cast<int>(ymd.year());
    const DateParts p = SplitDayNumber(n);
    const std::string key = DateSortKey(n);
    // Both directions are checked on each day. The previous key starts empty, which sorts before
    // any four-byte key, so the first day passes the order check too.
    const bool ok = DayNumberOf(d, m, y) == n && p.day == d && p.month == m && p.year == y &&
                    WeekdayOf(n) == static_cast<int>(cr::weekday{day}.c_encoding()) && key > previous_key;
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "day " << n << " = " << d << "." << m << "." << y;
    }
    previous_key = key;
  }
}

// The extreme integers show that the range is tested before any arithmetic: INT32_MAX + 6 in the
// weekday formula would overflow. The variables start at 9 so that outputs left unwritten are
// noticed.
TEST(CalendarTest, AbsentAndOutOfRangeDayNumbers) {
  for (DayNumber n : {NoDate, -2, kLastDay + 1, INT32_MIN, INT32_MAX}) {
    int d = 9, m = 9, y = 9;
    SplitDayNumber(n, &d, &m, &y);
    EXPECT_EQ(d + m + y, 0) << n;
    EXPECT_EQ(WeekdayOf(n), kNoWeekday) << n;
  }
  EXPECT_EQ(WeekdayOf(0), 6);
  EXPECT_EQ(WeekdayOfDMY(1, 1, 1992), 3);
  EXPECT_EQ(WeekdayOfDMY(30, 2, 1992), kNoWeekday);
}

// The explicit length 4 is needed because the expected keys contain zero bytes, at which a plain
// literal would end. 143175 is 0x00022F47.
TEST(CalendarTest, SortKeysAreBigEndianAndNoDateSortsLast) {
  EXPECT_EQ(DateSortKey(143175), std::string("\x00\x02\x2F\x47", 4));
  EXPECT_EQ(DateSortKey(NoDate), std::string(4, '\xFF'));
  EXPECT_GT(DateSortKey(NoDate), DateSortKey(kLastDay));
  EXPECT_EQ(TimeSortKey(86399), std::string("\x00\x01\x51\x7F", 4));
  EXPECT_EQ(TimeSortKey(NoTime), std::string(4, '\xFF'));
  EXPECT_LT(TimeSortKey(255), TimeSortKey(256));  // carry into the next byte
}

// 257 has low byte 1 and gives 3600; 0, 255, 255 gives 15300 + 255 = 15555, which stays below a
// day and does not wrap.
TEST(ClockTest, SecondsOfTakesLowBytesAndWraps) {
  struct Case {
    int h, m, s;
    DaySeconds expected;
  };
  const Case cases[] = {{0, 0, 0, 0},         {23, 59, 59, 86399},   {25, 0, 0, 3600},
                        {24, 0, 0, 0},        {257, 0, 0, 3600},     {-1, 0, 0, 15 * 3600},
                        {0, 255, 255, 15555}, {23, 255, 255, 11955}, {12, 30, 0, 45000}};
  for (const Case& c : cases)
    EXPECT_EQ(SecondsOf(c.h, c.m, c.s), c.expected) << c.h << ":" << c.m << ":" << c.s;
}

// Asserts rather than expects, so the first wrong second ends the test instead of repeating the
// failure up to 86400 times.
TEST(ClockTest, SplitSecondsInvertsSecondsOf) {
  for (DaySeconds t = 0; t < kSecondsPerDay; ++t) {
    const TimeParts p = SplitSeconds(t);
    ASSERT_TRUE(TimeIsValid(p.hours, p.minutes, p.seconds)) << t;
    ASSERT_EQ(SecondsOf(p.hours, p.minutes, p.seconds), t);
  }
  for (DaySeconds t : {NoTime, -7, kSecondsPerDay, INT32_MAX}) {
    int h = 9, m = 9, s = 9;
    SplitSeconds(t, &h, &m, &s);
    EXPECT_EQ(h + m + s, 0) << t;
  }
}

TEST(ClockTest, TimeIsValidBounds) {
  EXPECT_TRUE(TimeIsValid(23, 59, 59));
  EXPECT_TRUE(TimeIsValid(0, 0, 0));
  // Each triple has exactly one field out of range, so every bound is tested by itself.
  for (auto [h, m, s] : {std::tuple{24, 0, 0}, {10, 60, 0}, {10, 0, 60}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}})
    EXPECT_FALSE(TimeIsValid(h, m, s)) << h << ":" << m << ":" << s;
}

// The system clock, read the same way; repeated once should midnight pass
// between the two readings.
TEST(ClockTest, TodayAndNowFollowTheLocalClock) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ASSERT_NE(localtime_r(&now, &tm), nullptr);
    // Taken before CaptureCurrentDate overwrites them below, so that the values set at program
    // start are what gets checked.
    const int start_year = CurrentYear, start_month = CurrentMonth;
    DayNumber today = TodayNumber();
    DaySeconds seconds = NowSeconds();
    // NowSeconds folds a leap second into 59, so the expected value must do the same.
    DaySeconds expected = tm.tm_hour * 3600 + tm.tm_min * 60 + std::min(tm.tm_sec, 59);
    // After midnight the second reading starts again near 0 and falls below the first; the loop
    // then tries once more with fresh readings.
    if (seconds < expected) continue;  // the day rolled over
    EXPECT_EQ(today, DayNumberOf(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900));
    // Up to two seconds may pass between the two clock readings.
    EXPECT_LE(seconds - expected, 2);
    // Captured at start without a call; the month may have turned since.
    const int months_since = (tm.tm_year + 1900) * 12 + tm.tm_mon + 1 - (start_year * 12 + start_month);
    // Counting months as year * 12 + month makes December to January a step of one, so a run
    // across New Year also passes.
    EXPECT_TRUE(months_since == 0 || months_since == 1) << start_year << "-" << start_month;
    CaptureCurrentDate();
    EXPECT_EQ(CurrentYear, tm.tm_year + 1900);
    EXPECT_EQ(CurrentMonth, tm.tm_mon + 1);
    return;
  }
  FAIL() << "clock went backwards";
}

}  // namespace
}  // namespace calvora
