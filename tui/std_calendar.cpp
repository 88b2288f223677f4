/*
 * Shows one month as a grid and steps through months by key, click or wheel. month and year hold
 * what is shown, while today is a separate date read from clock and used for the highlight.
 * Stepping goes through stepMonth(), which keeps the year within 1-9999, and draw() works the grid
 * out anew from the weekday of the first and the length of the month. The window is a fixed frame
 * around this view, and both can be stored and loaded.
 */
#include "tui/std_calendar.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/stream_views.h"

namespace calvora::tui {
namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
constexpr uint8_t kUpArrow = 0x1E;
constexpr uint8_t kDownArrow = 0x1F;

}  // namespace

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

int DayOfWeek(int year, int month, int day) {
  using namespace std::chrono;
  sys_days d{std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
             std::chrono::day(static_cast<unsigned>(day))};
  return static_cast<int>(weekday(d).c_encoding());
}

CalendarDate CalendarView::localToday() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

CalendarView::CalendarView(const Rect& bounds) : View(bounds) {
  options |= ofSelectable;
  eventMask |= evMouseAuto | evMouseWheel;
  // clock already holds its default here, as member initializers run before the constructor's
  // body. Replacing it later does not change today until Home is pressed.
  today = clock();
  month = today.month;
  year = today.year;
}

const Palette* CalendarView::getPalette() const {
  static const Palette p = {6, 7};
  return &p;
}

void CalendarView::stepMonth(int delta) {
  // Counts months from year 0, so a step can cross a year: December 2024 plus 1 is 24300, which
  // gives year 2025 and month 1.
  int m = (year * 12 + (month - 1)) + delta;
  int y = m / 12;
  // A step out of range changes nothing; it also keeps negative counts away from the remainder
  // below.
  if (y < 1 || y > 9999) return;
  year = y;
  month = m % 12 + 1;
  drawView();
}

void CalendarView::draw() {
  uint8_t normal = mapColor(1);
  uint8_t high = mapColor(2);
  DrawBuffer b(size.x);
  char head[48];
  // The name is padded to 9 columns, the length of "September", and the year ends in column 13,
  // clear of the arrows at 15 and 18.
  std::snprintf(head, sizeof head, "%-9s %4d", kMonths[month - 1], year);
  b.moveChar(0, ' ', normal, size.x);
  b.moveStr(0, head, normal);
  b.moveChar(15, kUpArrow, normal, 1);
  b.moveChar(18, kDownArrow, normal, 1);
  writeLine(0, 0, size.x, 1, b);
  b.moveChar(0, ' ', normal, size.x);
  b.moveStr(0, "Su Mo Tu We Th Fr Sa", normal);
  writeLine(0, 1, size.x, 1, b);
  int first = DayOfWeek(year, month, 1);
  int days = DaysInMonth(year, month);
  // Six rows are needed at worst: 31 days starting on a Saturday end in the sixth.
  for (int week = 0; week < 6; ++week) {
    b.moveChar(0, ' ', normal, size.x);
    for (int wd = 0; wd < 7; ++wd) {
      // If the first is a Wednesday (3), the cells before it give -2 to 0 and are skipped, and the
      // fourth gives 1.
      int day = week * 7 + wd - first + 1;
      if (day < 1 || day > days) continue;
      char cell[12];
      std::snprintf(cell, sizeof cell, "%2d", day);
      bool isToday = year == today.year && month == today.month && day == today.day;
      b.moveStr(wd * 3, cell, isToday ? high : normal);
    }
    writeLine(0, week + 2, size.x, 1, b);
  }
}

void CalendarView::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evKeyDown) {
    uint16_t k = event.keyDown.keyCode;
    uint8_t ch = event.keyDown.charCode();
    if (k == kbDown || k == kbPgDn || ch == '+') {
      stepMonth(1);
    } else if (k == kbUp || k == kbPgUp || ch == '-') {
      stepMonth(-1);
    } else if (k == kbHome) {
      // The clock is read again, since the date may have changed while the view was open.
      today = clock();
      year = today.year;
      month = today.month;
      drawView();
    } else {
      return;
    }
    clearEvent(event);
  } else if (event.what & (evMouseDown | evMouseAuto)) {
    Point p = makeLocal(event.mouse.where);
    // The columns must match those where draw() puts the arrows.
    if (p.y == 0 && p.x == 15) stepMonth(-1);
    if (p.y == 0 && p.x == 18) stepMonth(1);
    clearEvent(event);
  } else if (event.what == evMouseWheel) {
    stepMonth(event.mouse.wheel);
    clearEvent(event);
  }
}

CalendarWindow::CalendarWindow(Point at)
    : Window(Rect(at, at + Point(CalendarView::kWidth + 2, CalendarView::kHeight + 2)), "Calendar",
             wnNoNumber) {
  flags = wfMove | wfClose;
  // The window keeps its size: it has no flag for sizing and does not grow with its owner.
  growMode = 0;
  palette = wpCyanWindow;
  Rect r = getExtent();
  // Leaves the frame free; inside remain 8 rows for the heading, the weekday names and six weeks.
  r.grow(-1, -1);
  view = add<CalendarView>(r);
}

void RegisterCalendarKinds(StreamRegistry& r) {
  r.add<View, CalendarView>(
      kCalendarViewKind,
      [](ObjStream& s, CalendarView& v) {
        loadView(s, v);
        v.month = s.getU8();
        v.year = s.getI16();
        v.today = v.clock();
        // draw() indexes the month names with month - 1, so a value outside 1-12 must fail the
        // load.
        if (s.ok() && (v.month < 1 || v.month > 12 || v.year < 1 || v.year > 9999)) {
          s.fail(stError, siBadValue);
        }
      },
      [](ObjStream& s, const CalendarView& v) {
        storeView(s, v);
        s.putU8(static_cast<uint8_t>(v.month));
        s.putI16(static_cast<int16_t>(v.year));
      });
  r.add<View, CalendarWindow>(
      kCalendarWindowKind,
      [](ObjStream& s, CalendarWindow& w) {
        loadWindow(s, w);
        readSubView(s, w, w.view);
      },
      [](ObjStream& s, const CalendarWindow& w) {
        storeWindow(s, w);
        writeSubView(s, w, w.view);
      });
}

}  // namespace calvora::tui
