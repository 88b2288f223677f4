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

}  // namespace

bool TimeInputLine::valid(uint16_t command) {
  if (Parses(command) && ParseTime(kTimePicture, data) == NoTime) return Refuse(*this, kBadTimeText);
  return tui::InputLine::valid(command);
}

bool DateInputLine::valid(uint16_t command) {
  if (Parses(command) && ParseDate(kDatePicture, data) == NoDate) return Refuse(*this, kBadDateText);
  return tui::InputLine::valid(command);
}

}  // namespace calvora::shell
