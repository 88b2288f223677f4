/*
 * Checks on arbitrary pictures and texts that ParseDMY, DateIsValid, ParseDate and FormatDMY agree
 * with one another.
 */
#include "datetime/datetime.h"
#include "datetime/picture_fuzz_input.h"

using namespace calvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PictureFuzzInput in = SplitPictureFuzzInput(data, size);
  int day = 0, month = 0, year = 0;
  bool valid = ParseDMY(in.picture, in.text, &day, &month, &year);
  FuzzCheck(valid == DateIsValid(day, month, year));
  FuzzCheck(FormatDMY(in.picture, day, month, year).size() == CutSize(in.picture));
  DayNumber n = ParseDate(in.picture, in.text);
  FuzzCheck(n == (valid ? DayNumberOf(day, month, year) : NoDate));
  if (valid) {
    DateParts p = SplitDayNumber(n);
    // ParseDMY leaves a year such as 92 as read, while the day number splits into the widened
    // year.
    FuzzCheck(p.day == day && p.month == month && p.year == WidenYear(year));
  }
  return 0;
}
