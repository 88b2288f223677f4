/*
 * Checks the calendar's date arithmetic against known months, then drives a calendar window with
 * scripted keys and a click. The fixture pins the view to 14 February 2024, so the drawn text and
 * the month steps can be compared with fixed values whatever the real date is.
 */
#include "tui/std_calendar.h"

#include "platform/terminal/key_codes.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

TEST(Calendar, MonthArithmetic) {
  struct Case {
    int y, m, days, first;  // first: weekday of the 1st, 0 = Sunday
  };
  // 1900 and 2000 cover the century rule: a year divisible by 100 is a leap year only when 400
  // divides it too.
  const Case cases[] = {{2024, 2, 29, 4}, {2023, 2, 28, 3},  {1900, 2, 28, 4},
                        {2000, 2, 29, 2}, {2026, 12, 31, 2}, {1600, 1, 31, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(DaysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
    EXPECT_EQ(DayOfWeek(c.y, c.m, 1), c.first) << c.y << "-" << c.m;
  }
}

class CalendarTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    auto w = std::make_unique<CalendarWindow>(Point(10, 2));
    w->view->clock = [] { return CalendarDate{2024, 2, 14}; };
    w->view->today = {2024, 2, 14};
    w->view->month = 2;
    w->view->year = 2024;
    // Keep the raw pointer before the move hands the window to the desktop.
    view = w->view;
    app->desktop->insert(std::move(w));
    app->flush();
  }
  CalendarView* view = nullptr;
};

TEST_F(CalendarTest, DrawsTheMonthWithTodayHighlighted) {
  EXPECT_TRUE(screen.find("Calendar"));
  EXPECT_TRUE(screen.find("February  2024"));
  EXPECT_TRUE(screen.find("Su Mo Tu We Th Fr Sa"));
  EXPECT_TRUE(screen.find("             1  2  3"));  // Thursday the 1st
  EXPECT_TRUE(screen.find("25 26 27 28 29"));
  int x = 0, y = 0;
  ASSERT_TRUE(screen.find("14", &x, &y));
  // Each day takes three columns, so x + 3 is the 15th, which has the ordinary colour.
  EXPECT_NE(screen.attr(x, y), screen.attr(x + 3, y));
}

TEST_F(CalendarTest, KeysAndArrowsChangeTheMonth) {
  screen.pushKey(kbDown);
  screen.pushKey(0x0D2B);  // '+'
  pump();
  EXPECT_EQ(view->month, 4);
  EXPECT_TRUE(screen.find("April     2024"));
  // Five steps back from April 2024 cross the year's start: March, February, January, December,
  // November 2023.
  for (int i = 0; i < 5; ++i) screen.pushKey(kbUp);
  pump();
  EXPECT_EQ(view->month, 11);
  EXPECT_EQ(view->year, 2023);
  Point up = view->makeGlobal({15, 0});
  screen.pushClick(up.x, up.y);
  pump();
  EXPECT_EQ(view->month, 10);
  screen.pushKey(kbHome);
  pump();
  EXPECT_EQ(view->month, 2);
  EXPECT_EQ(view->year, 2024);
}

}  // namespace
}  // namespace calvora::tui
