/*
 * Reads an option by comparing its text with the name, and a date by its length and separator
 * positions before any digit is converted.
 */
#include "records/command_args.h"

namespace calvora {
namespace {

// The number written by the digits of text[from, from + n); -1 when any
// is not a digit.
int Digits(std::string_view text, size_t from, size_t n) {
  // The range must lie inside text, so callers test the length first. At most four digits are
  // read, which cannot overflow v.
  int v = 0;
  for (size_t k = from; k < from + n; ++k) {
    if (text[k] < '0' || text[k] > '9') return -1;
    v = v * 10 + (text[k] - '0');
  }
  return v;
}

}  // namespace

OptionTake TakeOption(const std::vector<std::string>& args, size_t& i, std::string_view name,
                      std::string& value) {
  const std::string& a = args[i];
  // The size test comes first so that a[name.size()] exists. "--from=" passes and gives an empty
  // value.
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
    value = a.substr(name.size() + 1);
    return OptionTake::Taken;
  }
  if (a != name) return OptionTake::NotThis;
  if (i + 1 >= args.size()) return OptionTake::Missing;
  // i moves onto the value, so a caller's own increment then reaches the next argument.
  value = args[++i];
  return OptionTake::Taken;
}

DayNumber ParseDateOption(std::string_view text) {
  if (text == "today") return TodayNumber();
  if (text == "tomorrow") return TodayNumber() + 1;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    return y < 0 || m < 0 || d < 0 ? NoDate : DayNumberOf(d, m, y);
  }
  if ((text.size() == 8 || text.size() == 10) && text[2] == '/' && text[5] == '/') {
    int m = Digits(text, 0, 2), d = Digits(text, 3, 2), y = Digits(text, 6, text.size() - 6);
    if (y < 0 || m < 0 || d < 0) return NoDate;
    // "03/10/26" has length 8, so its year is read as 26 and widened; length 10 gives all four
    // digits, used as they are.
    return DayNumberOf(d, m, text.size() == 8 ? WidenYear(y) : y);
  }
  return NoDate;
}

}  // namespace calvora
