#include "shell/date_time_lines.h"

#include <string>

#include "datetime/datetime.h"
#include "tui/message_box.h"

namespace calvora::shell {

namespace {

// The refusal: the line takes the focus, the box is shown, the whole text
// is selected so the next key replaces it.
bool Refuse(tui::InputLine& line, std::string_view message) {
  line.select();
  tui::messageBox(std::string(message), tui::mfError | tui::mfOKButton);
  line.selectAll(true);
  return false;
}

bool Parses(uint16_t command) { return command != tui::cmValid && command != tui::cmCancel; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// One or two digits at the front of t, taken off; "" when there are none.
std::string TakeNumber(std::string_view& t) {
  size_t n = 0;
  while (n < t.size() && n < 2 && IsDigit(t[n])) ++n;
  std::string d(t.substr(0, n));
  t.remove_prefix(n);
  return d.size() == 1 ? "0" + d : d;
}

// A time without am or pm read on the 24-hour clock ("13:30", "00:15",
// "12:30" noon) and written for the 12-hour picture; an hour past 23 stays
// as it is, to be refused.
std::string TwelveHourText(int hour, const std::string& minutes) {
  if (hour > 23) return (hour < 10 ? "0" : "") + std::to_string(hour) + ":" + minutes + "   ";
  int shown = hour % 12 == 0 ? 12 : hour % 12;
  std::string h = (shown < 10 ? "0" : "") + std::to_string(shown);
  return h + ":" + minutes + (hour < 12 ? " am" : " pm");
}

}  // namespace

std::string WholeDateText(std::string_view text) {
  std::string_view t = Trimmed(text);
  // A blank field names no date (read by position, it would be the 1st of
  // this month).
  if (t.empty()) return std::string(kNoDateText);
  std::string out;
  for (int field = 0; field < 3; ++field) {
    std::string d = TakeNumber(t);
    if (d.empty()) return std::string(text);
    out += d;
    if (field < 2) {
      if (t.empty() || t.front() != '/') return std::string(text);
      t.remove_prefix(1);
      out += '/';
    }
  }
  return t.empty() ? out : std::string(text);
}

std::string WholeTimeText(std::string_view text) {
  std::string_view t = Trimmed(text);
  std::string hour = TakeNumber(t);
  if (hour.empty() || t.empty() || t.front() != ':') return std::string(text);
  t.remove_prefix(1);
  if (t.size() < 2 || !IsDigit(t[0]) || !IsDigit(t[1])) return std::string(text);
  std::string out = hour + ":" + std::string(t.substr(0, 2));
  t = Trimmed(t.substr(2));
  if (t.size() == 1 || t.size() == 2) {
    const char c = static_cast<char>(t[0] | 0x20);
    if ((c != 'a' && c != 'p') || (t.size() == 2 && (t[1] | 0x20) != 'm')) return std::string(text);
    return out + " " + (c == 'a' ? "am" : "pm");
  }
  if (!t.empty()) return std::string(text);
  return TwelveHourText(std::stoi(hour), out.substr(3, 2));
}

bool TimeInputLine::valid(uint16_t command) {
  if (!Parses(command)) return tui::InputLine::valid(command);
  const std::string whole = WholeTimeText(data);
  if (ParseTime(kTimePicture, whole) == NoTime) {
    return Refuse(*this, std::string(kBadTimeText) + "\r" + std::string(kTimeFormsText));
  }
  if (whole != data) setText(whole);
  return tui::InputLine::valid(command);
}

bool DateInputLine::valid(uint16_t command) {
  if (!Parses(command)) return tui::InputLine::valid(command);
  const std::string whole = WholeDateText(data);
  if (ParseDate(kDatePicture, whole) == NoDate) return Refuse(*this, kBadDateText);
  if (whole != data) setText(whole);
  return tui::InputLine::valid(command);
}

}  // namespace calvora::shell
