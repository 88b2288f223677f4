// The validating date and time fields of the record dialogs: input lines
// that, before their dialog may end with any command but Cancel (or the
// plain validity request), parse their text with the pictures "mm/dd/yy"
// and "hh:mm te" and refuse a text that gives no date or time: the line is
// selected, an error box says "Entry is not a valid Date" / "Entry is not a
// valid time", the whole text is selected and the command is refused.
// A text typed with one-digit fields ("1/5/92", "9:00 am", "9:00pm") is
// first written out whole ("01/05/92", "09:00 am", "09:00 pm"): the pictures
// read fields by position, so the short form would name another day or
// hour. A time without am or pm is read on the 24-hour clock ("13:30" is
// written "01:30 pm", "00:15" "12:15 am", "12:30" "12:30 pm"), and the
// time refusal names both forms on a second line. A blank text is read as
// "  /  /  ", no date. Any other text is left as typed.
// Stored form: the framework's input line (kinds 399 and 398).
#pragma once
#include <string>
#include <string_view>

#include "tui/input_line.h"

namespace calvora::shell {

inline constexpr std::string_view kDatePicture = "mm/dd/yy";
inline constexpr std::string_view kTimePicture = "hh:mm te";
inline constexpr std::string_view kNoDateText = "  /  /  ";
inline constexpr std::string_view kBadDateText = "Entry is not a valid Date";
inline constexpr std::string_view kBadTimeText = "Entry is not a valid time";
// The second line of the time refusal: the forms a time line takes.
inline constexpr std::string_view kTimeFormsText = "Type it as 1:30 pm or as 13:30.";

// The text with one-digit fields padded to the picture's two, or the text
// itself when it is not of that form.
std::string WholeDateText(std::string_view text);
std::string WholeTimeText(std::string_view text);

class TimeInputLine : public tui::InputLine {
 public:
  TimeInputLine() = default;
  TimeInputLine(const tui::Rect& bounds, int maxLen) : tui::InputLine(bounds, maxLen) {}
  const char* kind() const override { return "TimeInputLine"; }
  bool valid(uint16_t command) override;
};

class DateInputLine : public tui::InputLine {
 public:
  DateInputLine() = default;
  DateInputLine(const tui::Rect& bounds, int maxLen) : tui::InputLine(bounds, maxLen) {}
  const char* kind() const override { return "DateInputLine"; }
  bool valid(uint16_t command) override;
};

}  // namespace calvora::shell
