/*
 * Draws a one-month calendar in a dialog and lets the user choose a day by mouse or keyboard. The
 * chosen day, month and year are the only state: input handlers change them, setDate or a clamp
 * keeps them a real date, and draw builds the grid from them afresh. Moving about changes nothing
 * outside the dialog until Enter runs confirm, which sets the working date and broadcasts
 * cmReloadRecords to the desktop. The same three fields are what the stream functions at the end
 * save and restore.
 */
#include "shell/date_picker.h"

#include <algorithm>
#include <string>

#include "platform/terminal/key_codes.h"
#include "shell/commands.h"
#include "shell/working_date.h"
#include "tui/application.h"
#include "tui/draw_buffer.h"
#include "tui/group.h"
#include "tui/objstream.h"

namespace calvora::shell {

namespace {

constexpr int kTextColor = 6;
constexpr int kDayColor = 8;
// Must match the title built in draw: the name takes 10 cells, the year 4 and a space 1, so the
// first arrow is at offset 15, column 16 once the row is written at x = 1.
constexpr int kUpX = 16;
constexpr int kDownX = 19;
constexpr int kTitleRow = 1;
constexpr int kFirstWeekRow = 3;
// Six rows are needed when a month starts on Saturday: with an offset of 6, the 30th falls in the
// sixth row.
constexpr int kWeekRows = 6;
constexpr int kGridWidth = 21;
constexpr int kFirstYear = 1600;
constexpr int kLastYear = 3999;

std::string PadRight(std::string s, size_t w) {
  if (s.size() < w) s.append(w - s.size(), ' ');
  return s;
}

std::string PadLeft(const std::string& s, size_t w) {
  return s.size() < w ? std::string(w - s.size(), ' ') + s : s;
}

}  // namespace

DatePicker::DatePicker(DayNumber start) : tui::Dialog(tui::Rect(30, 1, 53, 11), "Select Date") {
  flags = tui::wfMove | tui::wfClose;
  // Repeats while the button is held, so holding an arrow keeps stepping through the months.
  eventMask |= tui::evMouseAuto;
  options |= tui::ofSelectable;
  DateParts p = SplitDayNumber(start == NoDate ? TodayNumber() : start);
  if (p.month == 0) p = SplitDayNumber(TodayNumber());
  setDate(p.day, p.month, p.year);
}

// A refused date leaves all three fields untouched, which moveDays relies on to stop at the year
// limits.
bool DatePicker::setDate(int d, int m, int y) {
  if (!DateIsValid(d, m, y) || y < kFirstYear || y > kLastYear) return false;
  day = static_cast<uint16_t>(d);
  month = static_cast<uint16_t>(m);
  year = static_cast<uint16_t>(y);
  return true;
}

int DatePicker::firstWeekday() const { return WeekdayOfDMY(1, month, year); }

// Called after each month step: 31 January becomes 28 or 29 February, and a further step gives 28
// or 29 March, as the 31 is not remembered.
void DatePicker::keepDayInMonth() {
  const int last = MonthLength(month, year);
  if (day > last) day = static_cast<uint16_t>(last);
  if (day < 1) day = 1;
}

void DatePicker::nextMonth() {
  if (month >= 12) {
    if (year >= kLastYear) return;
    month = 1;
    ++year;
  } else {
    ++month;
  }
  keepDayInMonth();
}

void DatePicker::previousMonth() {
  if (month <= 1) {
    if (year <= kFirstYear) return;
    month = 12;
    --year;
  } else {
    --month;
  }
  keepDayInMonth();
}

// Beyond the first or last day of the calendar the picker stays where it is.
void DatePicker::moveDays(int delta) {
  const DayNumber n = DayNumberOf(day, month, year);
  if (n == NoDate) return;
  // Going through day numbers carries over month ends, so 31 January plus 1 is 1 February.
  const DayNumber to = n + delta;
  if (to < 0 || to > kLastDay) return;
  DateParts p = SplitDayNumber(to);
  setDate(p.day, p.month, p.year);
}

// Inverse of the formula in draw, with r counted from 1 and c from 0. With a first weekday of 3, r
// = 2 and c = 0 give 0 + 14 - 3 - 6 = 5. Blank cells clamp to the first or last day.
void DatePicker::pickCell(int r, int c) {
  const int w1 = firstWeekday();
  int d = 0;
  if (r == 1) {
    d = c < w1 ? 1 : c - w1 + 1;
  } else {
    d = c + 7 * r - w1 - 6;
  }
  const int last = MonthLength(month, year);
  if (d > last) d = last;
  if (d < 1) d = 1;
  day = static_cast<uint16_t>(d);
}

void DatePicker::confirm() {
  // Set before the broadcast, so windows that reload in response find the new date.
  SetWorkingDate(DayNumberOf(day, month, year));
  tui::Application* app = tui::Application::instance();
  if (app) {
    app->drawView();
    if (app->desktop) tui::message(app->desktop, tui::evBroadcast, cmReloadRecords, nullptr);
  }
  drawView();
}

void DatePicker::draw() {
  tui::Dialog::draw();
  const uint8_t text = mapColor(kTextColor);
  const uint8_t high = mapColor(kDayColor);
  tui::DrawBuffer b(kGridWidth);

  std::string name = month >= 1 && month <= 12 ? MonthNames[month - 1] : std::string();
  std::string title = PadRight(name, 10) + PadLeft(std::to_string(year), 4) + ' ' + '\x1E' + "  " + '\x1F';
  b.moveChar(0, ' ', text, kGridWidth);
  b.moveStr(0, title, text);
  writeLine(1, kTitleRow, kGridWidth, 1, b);

  b.moveChar(0, ' ', text, kGridWidth);
  b.moveStr(0, "Su Mo Tu We Th Fr Sa", text);
  writeLine(1, kTitleRow + 1, kGridWidth, 1, b);

  const int w1 = firstWeekday();
  const int last = MonthLength(month, year);
  for (int j = 1; j <= kWeekRows; ++j) {
    // The buffer is reused, so blanking it removes the previous week's numbers from cells skipped
    // below.
    b.moveChar(0, ' ', text, kGridWidth);
    for (int k = 0; k < 7; ++k) {
      const int d = 7 * (j - 1) + k + 1 - w1;
      if (d < 1 || d > last) continue;
      b.moveStr(3 * k, PadLeft(std::to_string(d), 2), d == day ? high : text);
    }
    writeLine(1, kFirstWeekRow + j - 1, kGridWidth, 1, b);
  }
}

bool DatePicker::handleMouse(const tui::Event& event) {
  if (!mouseInView(event.mouse.where)) return false;
  const tui::Point at = makeLocal(event.mouse.where);
  if (at.y == kTitleRow && at.x == kUpX) {
    nextMonth();
  } else if (at.y == kTitleRow && at.x == kDownX) {
    previousMonth();
  } else if (at.y >= kFirstWeekRow && at.y < kFirstWeekRow + kWeekRows && at.x >= 1 && at.x <= kGridWidth) {
    // Column 21, the blank after Saturday, is still Saturday's cell.
    pickCell(at.y - 2, std::min(at.x / 3, 6));
  } else {
    return false;
  }
  return true;
}

bool DatePicker::handleKey(const tui::Event& event) {
  const uint16_t code = event.keyDown.keyCode;
  const char ch = static_cast<char>(code & 0xFF);
  if (code == kbPgDn || ch == '+') {
    nextMonth();
  } else if (code == kbPgUp || ch == '-') {
    previousMonth();
  } else if (code == kbUp) {
    moveDays(-7);
  } else if (code == kbDown) {
    moveDays(7);
  } else if (code == kbLeft) {
    moveDays(-1);
  } else if (code == kbRight) {
    moveDays(1);
  } else {
    return false;
  }
  return true;
}

// The events it handles are not cleared: the framework's dialog handling
// has already seen them, and nothing else in the modal run wants them.
void DatePicker::handleEvent(tui::Event& event) {
  const bool selected = getState(tui::sfSelected);
  // Tested ahead of the base handler, which may consume Enter.
  if (selected && event.what == tui::evKeyDown && event.keyDown.keyCode == kbEnter) confirm();
  tui::Dialog::handleEvent(event);
  // Read again because the base handler can change the selection.
  if (!getState(tui::sfSelected)) return;
  bool changed = false;
  if (event.what == tui::evMouseDown || event.what == tui::evMouseAuto) {
    changed = handleMouse(event);
  } else if (event.what == tui::evKeyDown) {
    changed = handleKey(event);
  }
  if (changed) drawView();
}

namespace {

void StoreDatePicker(tui::ObjStream& s, const DatePicker& p) {
  tui::storeWindow(s, p);
  s.putU16(p.year);
  s.putU16(p.month);
  s.putU16(p.day);
}

void LoadDatePicker(tui::ObjStream& s, DatePicker& p) {
  tui::loadWindow(s, p);
  const int y = s.getU16();
  const int m = s.getU16();
  const int d = s.getU16();
  // Values from a failed read are not judged as a date, so the original error stands.
  if (!s.ok()) return;
  if (!p.setDate(d, m, y)) s.fail(tui::stError, tui::siBadValue);
}

}  // namespace

void RegisterDatePickerKind(tui::StreamRegistry& registry) {
  registry.add<tui::View, DatePicker>(kDatePickerKind, "DatePicker", LoadDatePicker, StoreDatePicker);
}

}  // namespace calvora::shell
