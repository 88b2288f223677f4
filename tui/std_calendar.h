// The calendar: a month as a grid of days, today highlighted. Down, '+' and
// PgDn show the next month, Up, '-' and PgUp the previous one, Home goes
// back to this month; a click on the arrows of the heading does the same.
// CalendarWindow is the small window around it, titled "Calendar".
// Palette (onto the window's 6-7): 1 days, 2 today.
#pragma once
#include <functional>
#include <string>

#include "tui/stream_registry.h"
#include "tui/view.h"
#include "tui/window.h"

namespace calvora::tui {

struct CalendarDate {
  int year = 2000;
  int month = 1;  // 1-12
  int day = 1;
  bool operator==(const CalendarDate&) const = default;
};

// Days in a month of the Gregorian calendar.
int DaysInMonth(int year, int month);
// 0 = Sunday ... 6 = Saturday.
int DayOfWeek(int year, int month, int day);

class CalendarView : public View {
 public:
  static constexpr int kWidth = 22;
  static constexpr int kHeight = 8;

  CalendarView() = default;
  explicit CalendarView(const Rect& bounds);
  const char* kind() const override { return "CalendarView"; }

  void draw() override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;
  // Moves the shown month by delta months.
  void stepMonth(int delta);

  int month = 1;
  int year = 2000;
  CalendarDate today;
  std::function<CalendarDate()> clock = localToday;

  static CalendarDate localToday();
};

class CalendarWindow : public Window {
 public:
  CalendarWindow() = default;  // empty, for loading
  // A calendar window with its top-left corner at `at`, showing this month.
  explicit CalendarWindow(Point at);
  const char* kind() const override { return "CalendarWindow"; }
  CalendarView* view = nullptr;  // one of the sub-views
};

// Stored forms: CalendarView = View; month u8 (1-12); year i16 (1-9999).
// CalendarWindow = Window; view (sub-view reference). Today is read again.
void RegisterCalendarKinds(StreamRegistry& registry);

}  // namespace calvora::tui
