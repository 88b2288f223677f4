// The date picker "Select Date": a month calendar in a 23 x 10 dialog in
// which the user moves a highlighted day with the keyboard or the mouse;
// Enter makes it the working date (the picker stays open for another
// choice), Esc or the close icon end it.
//
// Layout inside the window (column, row):
//   1,1    month name padded to 10, year right-aligned in 4, blank, up
//          triangle (char 30) at 16, two blanks, down triangle (31) at 19
//   1,2    "Su Mo Tu We Th Fr Sa"
//   1,3-8  weeks 1-6: seven cells of 3 columns, the day right-aligned in 2
//          and a blank; cells outside the month are blank
// Colours: dialog entries 6 (text) and 8 (the highlighted day).
//
// Keys: + / PgDn next month, - / PgUp previous month, Up / Down seven days,
// Left / Right one day (across months and years). Mouse presses and
// auto-repeats: the triangles step the month, a week row picks its day (a
// blank cell before the 1st picks the 1st, one after the last day the last).
// A month step keeps the day within the new month.
//
// Stored form (kind 400): Dialog; year, month, day (3 x u16).
#pragma once
#include <cstdint>

#include "datetime/datetime.h"
#include "shell/stream_numbers.h"
#include "tui/dialog.h"
#include "tui/stream_registry.h"

namespace calvora::shell {

class DatePicker : public tui::Dialog {
 public:
  DatePicker() = default;  // empty, for loading
  // Shows the month of `start`; NoDate starts on today.
  explicit DatePicker(DayNumber start);
  const char* kind() const override { return "DatePicker"; }

  void draw() override;
  void handleEvent(tui::Event& event) override;

  // Sets the shown day (and its month and year); false for an invalid date.
  bool setDate(int day, int month, int year);
  void nextMonth();
  void previousMonth();
  void moveDays(int delta);
  // Picks the day of week row `r` (1-6), cell `c` (0-6).
  void pickCell(int r, int c);
  // Weekday of the 1st of the shown month (0 = Sunday).
  int firstWeekday() const;
  // Makes the shown day the working date, redraws the application's date
  // view and asks every record window to re-read its table.
  void confirm();

  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;

 private:
  void keepDayInMonth();
  bool handleMouse(const tui::Event& event);
  bool handleKey(const tui::Event& event);
};

void RegisterDatePickerKind(tui::StreamRegistry& registry = tui::StreamRegistry::global());

}  // namespace calvora::shell
