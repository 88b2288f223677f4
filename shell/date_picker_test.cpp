/*
 * Tests the picker both directly, through its methods, single events and a stream, and in a
 * running application. For the latter, keys, clicks and calls are queued on the screen before
 * Open(), and play while the picker runs. The queued calls copy screen text or dates into locals,
 * which are checked once Open() has returned.
 */
#include "shell/date_picker.h"

#include <gtest/gtest.h>

#include "platform/terminal/key_codes.h"
#include "shell/planner_test_support.h"
#include "shell/working_date.h"
#include "tui/objstream.h"

namespace calvora::shell::testing {
namespace {

class DatePickerTest : public PlannerAppTest {
 public:
  void SetUp() override {
    SetWorkingDate(DayNumberOf(15, 3, 1992));
    Start();
  }
  void TearDown() override {
    app.reset();
    // The working date outlives the application, so the next test would otherwise inherit this
    // one's.
    SetWorkingDate(TodayNumber());
  }
  // The picker's window position (x, y) on the screen: desktop row 1 is
  // screen row 2.
  static int X(int x) { return 30 + x; }
  // The up triangle at window (16, 1) is thus at screen (46, 3).
  static int Y(int y) { return 2 + y; }
  // The picker being run.
  DatePicker* picker() { return dynamic_cast<DatePicker*>(tui::Group::theTopView); }
  void Open() { Command(cmSelectDate); }
  // Day first and without padding, as in "1/12/1991".
  std::string date(const DatePicker& p) {
    return std::to_string(p.day) + "/" + std::to_string(p.month) + "/" + std::to_string(p.year);
  }
};

TEST_F(DatePickerTest, MarchNineteenNinetyTwoLayout) {
  std::string title, heading, week1, week3;
  uint8_t high = 0, normal = 0, dayColor = 0, textColor = 0;
  // Read while the picker is up: picker() finds it only as long as it is the top view.
  screen.pushCall([&] {
    title = screen.text(X(1), Y(1), 20);
    heading = screen.text(X(1), Y(2), 20);
    week1 = screen.text(X(1), Y(3), 21);
    week3 = screen.text(X(1), Y(5), 21);
    high = screen.attr(X(1), Y(5));    // the 15th: Sunday of week 3
    normal = screen.attr(X(4), Y(5));  // the 16th
    dayColor = picker()->mapColor(8);
    textColor = picker()->mapColor(6);
  });
  Open();
  // The title is 19 characters long; the twentieth column read is the blank the row was cleared
  // to.
  EXPECT_EQ(title, std::string("March     1992 \x1E  \x1F "));
  EXPECT_EQ(heading, "Su Mo Tu We Th Fr Sa");
  // March 1992 begins on a Sunday, so week 1 has no blank cells.
  EXPECT_EQ(week1, " 1  2  3  4  5  6  7 ");
  EXPECT_EQ(week3, "15 16 17 18 19 20 21 ");
  EXPECT_EQ(high, dayColor);
  EXPECT_EQ(normal, textColor);
}

TEST_F(DatePickerTest, ClicksPickDaysBlankCellsPickTheNearestEnd) {
  // January 1992 starts on a Wednesday (w1 = 3) and has 31 days.
  DatePicker p(DayNumberOf(10, 1, 1992));
  ASSERT_EQ(p.firstWeekday(), 3);
  struct Case {
    int r, c, day;
  };
  // With w1 = 3, row 1 cell 6 gives 6 - 3 + 1 = 4 and row 5 cell 5 gives 5 + 35 - 3 - 6 = 31. Row
  // 6 cell 6 would be 39 and is held at 31.
  const Case cases[] = {{1, 0, 1},  {1, 2, 1},  {1, 3, 1},  {1, 6, 4}, {2, 0, 5},
                        {5, 5, 31}, {5, 6, 31}, {6, 0, 31}, {6, 6, 31}};
  for (const Case& c : cases) {
    p.pickCell(c.r, c.c);
    EXPECT_EQ(p.day, c.day) << c.r << "," << c.c;
  }
  // Through the mouse: the digits of the 1st, the triangles, a blank cell.
  std::string afterFirst, afterUp, afterDown, afterBlank;
  screen.pushClick(X(10), Y(3));  // the digits of the 1st: week 1, column 10 -> c 3
  screen.pushCall([&] { afterFirst = date(*picker()); });
  screen.pushClick(X(16), Y(1));
  screen.pushCall([&] { afterUp = date(*picker()); });
  // Two steps back from February 1992, so the year changes as well.
  screen.pushClick(X(19), Y(1));
  screen.pushClick(X(19), Y(1));
  screen.pushCall([&] { afterDown = date(*picker()); });
  // December 1991 begins on a Sunday: column 20 is cell 6, and 6 + 42 - 0 - 6 = 42 is cut to 31.
  screen.pushClick(X(20), Y(8));  // week 6 of December 1991: blank
  screen.pushCall([&] { afterBlank = date(*picker()); });
  std::string lastColumn;
  // 21 / 3 is 7, one past the last cell, and is capped at 6.
  screen.pushClick(X(21), Y(3));  // the blank after Saturday 7 December
  screen.pushCall([&] { lastColumn = date(*picker()); });
  // Replaces the fixture's 15 March before the picker opens, so the clicks start from January.
  SetWorkingDate(DayNumberOf(10, 1, 1992));
  Open();
  EXPECT_EQ(afterFirst, "1/1/1992");
  EXPECT_EQ(afterUp, "1/2/1992");
  EXPECT_EQ(afterDown, "1/12/1991");
  EXPECT_EQ(afterBlank, "31/12/1991");
  EXPECT_EQ(lastColumn, "7/12/1991");
}

TEST_F(DatePickerTest, KeysMoveAcrossMonthsAndYears) {
  struct Case {
    int d, m, y;
    uint16_t key;
    int ed, em, ey;
  };
  // The cases cover year ends, a leap and a common February, days trimmed by a month step, and the
  // first and last dates, where the picker must stay put.
  const Case cases[] = {
      {31, 12, 1992, kbRight, 1, 1, 1993},   {1, 1, 1993, kbLeft, 31, 12, 1992},
      {3, 3, 1993, kbUp, 24, 2, 1993},       {3, 3, 1992, kbUp, 25, 2, 1992},
      {28, 2, 1992, kbDown, 6, 3, 1992},     {31, 1, 1992, kbPgDn, 29, 2, 1992},
      {31, 3, 1992, '-', 29, 2, 1992},       {15, 12, 1992, '+', 15, 1, 1993},
      {15, 1, 1992, kbPgUp, 15, 12, 1991},   {1, 1, 1600, kbLeft, 1, 1, 1600},
      {31, 12, 3999, kbRight, 31, 12, 3999},
  };
  for (const Case& c : cases) {
    DatePicker p(DayNumberOf(c.d, c.m, c.y));
    // The picker is a local variable, so the desktop may hold it only for the one event; release()
    // takes it back before the desktop could delete it.
    app->desktop->insert(std::unique_ptr<tui::View>(&p));
    // An unselected picker ignores keys.
    p.select();
    tui::Event e = tui::Event::key(c.key, 0);
    p.handleEvent(e);
    app->desktop->remove(&p).release();
    EXPECT_EQ(date(p), std::to_string(c.ed) + "/" + std::to_string(c.em) + "/" + std::to_string(c.ey))
        << c.d << "/" << c.m << "/" << c.y << " key " << c.key;
  }
}

TEST_F(DatePickerTest, EnterSetsTheWorkingDateAndReloadsEveryTimeEscKeepsIt) {
  Command(cmToDoWindow);
  FakeRecordWindow* w = Windows().front();
  const int before = w->reloads;
  std::string shown;
  screen.pushKey(kbRight);
  screen.pushKey(kbEnter);
  screen.pushKey(kbEnter);
  // Taken before Esc, so it shows that Enter repaints the date view while the picker is still
  // open.
  screen.pushCall([&] { shown = screen.text(60, 0, 8); });
  screen.pushKey(kbRight);  // moved, not confirmed
  screen.pushKey(kbEsc);
  Open();
  EXPECT_EQ(WorkingDate(), DayNumberOf(16, 3, 1992));
  // One reload for each Enter, though the second confirms the same day; the later move without
  // Enter adds none.
  EXPECT_EQ(w->reloads, before + 2);
  EXPECT_EQ(shown, "03/16/92");
  EXPECT_EQ(picker(), nullptr);
}

TEST_F(DatePickerTest, StartsOnTodayForNoDate) {
  DatePicker p(NoDate);
  DateParts t = SplitDayNumber(TodayNumber());
  EXPECT_EQ(p.day, t.day);
  EXPECT_EQ(p.month, t.month);
  EXPECT_EQ(p.year, t.year);
}

TEST_F(DatePickerTest, StoredFormRoundTripsAndRefusesImpossibleDates) {
  DatePicker p(DayNumberOf(29, 2, 1992));
  tui::MemoryStream m;
  tui::ObjStream out(m);
  out.writeObject<tui::View>(&p);
  ASSERT_TRUE(out.ok());
  std::vector<uint8_t> bytes = m.bytes();
  // The kind number comes first, low byte first.
  EXPECT_EQ(bytes[0] | bytes[1] << 8, kDatePickerKind);
  {
    tui::MemoryStream in(bytes);
    tui::ObjStream s(in);
    auto back = s.readObjectAs<tui::View, DatePicker>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(date(*back), "29/2/1992");
    EXPECT_EQ(back->title, "Select Date");
    EXPECT_EQ(back->getBounds(), tui::Rect(30, 1, 53, 11));
  }
  // The last six bytes are year, month and day, two each, so the month's low byte is fourth from
  // the end.
  bytes[bytes.size() - 4] = 13;  // month 13
  tui::MemoryStream in(bytes);
  tui::ObjStream s(in);
  EXPECT_EQ(s.readObject<tui::View>(), nullptr);
  // This code shows that the date was refused, not that the bytes ran out.
  EXPECT_EQ(s.errorInfo(), tui::siBadValue);
}

}  // namespace
}  // namespace calvora::shell::testing
