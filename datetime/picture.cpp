// Formatting and parsing dates and times through pictures.
//
// Formatting works on a copy of the picture, filling one field after the
// other; each field is looked up in the partly filled text, so the order of
// the fills is part of the result ("e" is written last so that the minutes
// cannot land on it). Parsing reads each field's characters from the text
// at the field's place in the picture.
#include <algorithm>
#include <climits>
#include <string>

#include "datetime/datetime.h"
#include "datetime/text.h"

namespace calvora {

namespace {

constexpr int kNumberColumns = 40;

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c, char lower) { return c == lower || c == Upper(lower); }
char UpperByte(char c) { return static_cast<char>(UpCaseChar(static_cast<uint8_t>(c))); }

std::string_view Cut(std::string_view s) { return s.substr(0, kMaxPicture); }

// A field: the run of its letter (either case) from start.
struct Run {
  size_t start = 0;
  size_t length = 0;
};

Run RunFrom(std::string_view s, size_t start, char lower) {
  if (start == std::string_view::npos) return {};
  size_t end = start;
  while (end < s.size() && IsLetter(s[end], lower)) ++end;
  return {start, end - start};
}

// Formatting finds the first lower-case occurrence, else the first upper-case one.
Run FormatRun(std::string_view s, char lower) {
  size_t at = s.find(lower);
  if (at == std::string_view::npos) at = s.find(Upper(lower));
  return RunFrom(s, at, lower);
}

// Parsing starts at whichever case comes first.
Run ParseRun(std::string_view picture, char lower) {
  return RunFrom(picture, std::min(picture.find(lower), picture.find(Upper(lower))), lower);
}

// Fills the run from its right end with text from its right end.
void FillRun(std::string& s, Run run, std::string_view text, bool numeric) {
  size_t i = run.length;
  size_t j = text.size();
  while (i > 0 && j > 0) {
    char& at = s[run.start + --i];
    char c = text[--j];
    if (numeric && c == ' ' && IsLower(at)) c = '0';
    if (!numeric && IsUpper(at)) c = UpperByte(c);
    at = c;
  }
}

void FillNumber(std::string& s, char lower, long value) {
  Run run = FormatRun(s, lower);
  if (run.length > 0) FillRun(s, run, IntToText(value, kNumberColumns), true);
}

void FillName(std::string& s, char lower, std::string_view name) {
  Run run = FormatRun(s, lower);
  if (run.length == 0) return;
  std::string text = PadRight(name, static_cast<int>(run.length)).substr(0, run.length);
  FillRun(s, run, text, false);
}

void BlankField(std::string& s, char lower, char with) {
  for (char& c : s)
    if (IsLetter(c, lower)) c = with;
}

void SetSeparator(std::string& s, char from, char to) { std::replace(s.begin(), s.end(), from, to); }

std::string_view MonthName(int month) {
  return month >= 1 && month <= 12 ? std::string_view(MonthNames[static_cast<size_t>(month - 1)])
                                   : std::string_view();
}

std::string_view DayName(int weekday) {
  return weekday >= 0 && weekday <= 6 ? std::string_view(DayNames[static_cast<size_t>(weekday)])
                                      : std::string_view();
}

// Decimal digits only; -1 when there are none, another character or the
// value does not fit an int.
int DigitsValue(std::string_view digits) {
  if (digits.empty()) return -1;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return -1;
  }
  return static_cast<int>(value);
}

std::string Fixed(std::string_view text, size_t width) {
  return PadRight(UpCase(text), static_cast<int>(width)).substr(0, width);
}

// The first month whose name matches text in capitals over width
// characters; 0 when none does.
int MonthOfName(std::string_view text, size_t width) {
  std::string wanted = Fixed(text, width);
  for (int month = 1; month <= 12; ++month)
    if (Fixed(MonthNames[static_cast<size_t>(month - 1)], width) == wanted) return month;
  return 0;
}

int ReadField(std::string_view picture, std::string_view text, char lower, int absent) {
  Run run = ParseRun(picture, lower);
  if (run.length == 0 || text.size() != picture.size()) return absent;
  std::string collected;
  for (char c : text.substr(run.start, run.length))
    if (c != ' ') collected.push_back(c);
  if (collected.empty()) return -1;
  if (lower != 'n') return DigitsValue(collected);
  int month = MonthOfName(collected, run.length);
  return month == 0 ? -1 : month;
}

// The text's character under the picture's first lower-case letter, in
// capitals, as 0..255; a blank past the text's end; -1 when the picture lacks
// the letter.
int MarkAt(std::string_view picture, std::string_view text, char lower) {
  size_t at = picture.find(lower);
  if (at == std::string_view::npos) return -1;
  return at < text.size() ? UpCaseChar(static_cast<uint8_t>(text[at])) : ' ';
}

// Turns a 12-hour reading (hours >= 0) into 24 hours. OUT: hours. False when
// the mark is no am/pm letter or the hour is not on the 12-hour clock.
bool ApplyAmPm(int mark, int* hours) {
  if (mark == 'A' || mark == ' ') {
    if (*hours == 12) {
      *hours = 0;
      return true;
    }
    return *hours >= 1 && *hours <= 11;
  }
  if (mark == 'P') {
    if (*hours < 12)
      *hours += 12;
    else if (*hours != 12)
      return false;
    return true;
  }
  return false;
}

}  // namespace

std::string FormatDMY(std::string_view picture, int day, int month, int year) {
  std::string s(Cut(picture));
  year = WidenYear(year);
  int weekday = WeekdayOfDMY(day, month, year);
  FillNumber(s, 'm', month);
  FillNumber(s, 'd', day);
  FillNumber(s, 'y', year);
  FillName(s, 'n', MonthName(month));
  FillName(s, 'w', DayName(weekday));
  SetSeparator(s, '/', DateSeparator);
  return s;
}

std::string FormatDate(std::string_view picture, DayNumber n) {
  if (n >= 0 && n <= kLastDay) {
    DateParts p = SplitDayNumber(n);
    return FormatDMY(picture, p.day, p.month, p.year);
  }
  std::string s(Cut(picture));
  for (char letter : {'m', 'n', 'd', 'y', 'w'}) BlankField(s, letter, ' ');
  SetSeparator(s, '/', DateSeparator);
  return s;
}

bool ParseDMY(std::string_view picture, std::string_view text, int* day, int* month, int* year) {
  picture = Cut(picture);
  text = Cut(text);
  *month = ReadField(picture, text, 'n', 0);
  if (*month == 0) *month = ReadField(picture, text, 'm', CurrentMonth);
  *day = ReadField(picture, text, 'd', 1);
  *year = ReadField(picture, text, 'y', CurrentYear);
  return DateIsValid(*day, *month, *year);
}

DayNumber ParseDate(std::string_view picture, std::string_view text) {
  int day = 0, month = 0, year = 0;
  if (!ParseDMY(picture, text, &day, &month, &year)) return NoDate;
  return DayNumberOf(day, month, year);
}

std::string FormatTime(std::string_view picture, DaySeconds t) {
  std::string s(Cut(picture));
  TimeParts p = SplitSeconds(t);
  size_t e_at = std::string::npos;
  size_t t_at = s.find('t');
  if (t_at != std::string::npos) {
    char mark = p.hours < 12 ? 'a' : 'p';
    s[t_at] = UpperAmPm ? Upper(mark) : mark;
    e_at = s.find('e');
    if (p.hours == 0)
      p.hours = 12;
    else if (p.hours > 12)
      p.hours -= 12;
  }
  if (t >= 0 && t < kSecondsPerDay) {
    FillNumber(s, 'h', p.hours);
    FillNumber(s, 'm', p.minutes);
    FillNumber(s, 's', p.seconds);
  } else {
    for (char letter : {'h', 'm', 's'}) BlankField(s, letter, ' ');
  }
  SetSeparator(s, ':', TimeSeparator);
  if (e_at != std::string::npos) s[e_at] = UpperAmPm ? 'M' : 'm';
  return s;
}

bool ParseHMS(std::string_view picture, std::string_view text, int* hours, int* minutes, int* seconds) {
  picture = Cut(picture);
  text = Cut(text);
  *hours = ReadField(picture, text, 'h', 0);
  *minutes = ReadField(picture, text, 'm', 0);
  *seconds = ReadField(picture, text, 's', 0);
  if (*hours < 0 || *minutes < 0 || *seconds < 0) return false;
  if (int mark = MarkAt(picture, text, 't'); mark >= 0 && !ApplyAmPm(mark, hours)) return false;
  if (int mark = MarkAt(picture, text, 'e'); mark >= 0 && mark != 'M' && mark != ' ') return false;
  return TimeIsValid(*hours, *minutes, *seconds);
}

DaySeconds ParseTime(std::string_view picture, std::string_view text) {
  int hours = 0, minutes = 0, seconds = 0;
  if (!ParseHMS(picture, text, &hours, &minutes, &seconds)) return NoTime;
  return SecondsOf(hours, minutes, seconds);
}

}  // namespace calvora
