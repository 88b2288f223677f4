#include "reports/time_summary.h"

#include <gtest/gtest.h>

#include "reports/report_test_fixture.h"

namespace calvora {
namespace {

// Columns of a grid line: the label (41), then 3 per day with the two "xx"
// subtotals after day 15 and day 31, then a blank and the total (5).
constexpr size_t kLabel = 41;
// Day 15 starts at 41 + 42 = 83. Day 16 starts at 41 + 45 + 3 = 89, since the first subtotal sits
// between them.
size_t DayColumn(int day) { return kLabel + 3 * static_cast<size_t>(day - 1) + (day > 15 ? 3 : 0); }
// The second subtotal follows 15 days, one subtotal and 16 days: 45 + 3 + 48 = 96. Its 3
// characters and a blank put the total at 100.
constexpr size_t kFirstXx = kLabel + 45, kSecondXx = kLabel + 96, kTotal = kLabel + 100;

class TimeSummaryTest : public testing::TableDirTest {
 protected:
  // The texts replace the preset ones unparsed, so tests can pass what a user might type.
  std::vector<std::string> Month(const std::string& month, const std::string& year = "1992") {
    ReportRequest r = PresetRequest(ReportKind::Time, Jan(15));
    r.month_text = month;
    r.year_text = year;
    return Lines(r);
  }
  static std::string Day(const std::string& line, int day) { return line.substr(DayColumn(day), 3); }
};

TEST_F(TimeSummaryTest, RoundsPerProjectAndDayAndTotalsTheRoundedValues) {
  AddProject("P1", "First", NoDate);
  AddProject("P2", "Second", NoDate);
  AddWork(Jan(3), At(9, 0), At(11, 30), "P1", "");   // 2.5 h
  AddWork(Jan(20), At(9, 0), At(10, 12), "P1", "");  // 1.2 h
  AddWork(Jan(7), At(9, 0), At(9, 24), "P1", "");    // 0.4 h
  AddWork(Jan(7), At(9, 0), At(9, 24), "P2", "");    // 0.4 h
  AddWork(Jan(9), At(9, 0), At(9, 20), "P2", "");    // two entries of one day,
  AddWork(Jan(9), At(10, 0), At(10, 20), "P2", "");  // added before rounding: 0.67
  std::vector<std::string> l = Month("1");
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0].find(" Time Summary for  01/92"), 73u);
  const std::string& p1 = l[4];
  EXPECT_EQ(p1.substr(0, kLabel), LeftField("First", 41));
  EXPECT_EQ(Day(p1, 3), "  3");
  // An entry that rounds to nothing still prints a 0; a day without work prints blanks.
  EXPECT_EQ(Day(p1, 7), "  0");
  EXPECT_EQ(p1.substr(kFirstXx, 3), "  3");
  EXPECT_EQ(Day(p1, 20), "  1");
  EXPECT_EQ(p1.substr(kSecondXx, 3), "  1");
  EXPECT_EQ(p1.substr(kSecondXx + 3), "     4");
  EXPECT_EQ(Day(l[5], 9), "  1");
  const std::string& grand = l[6];
  EXPECT_EQ(grand.substr(0, 12), "Grand Totals");
  EXPECT_EQ(Day(grand, 7), "   ");  // 0 + 0: the sum of rounded values
  EXPECT_EQ(Day(grand, 9), "  1");
  EXPECT_EQ(grand.substr(kFirstXx, 3), "  4");
  // The rounded cells 3, 1 and 1 add up to 5.
  EXPECT_EQ(grand.substr(kTotal), "    5");
}

// Many short entries that add up to a half hour round as a half.
TEST_F(TimeSummaryTest, ShortEntriesAddUpExactlyBeforeRounding) {
  struct Case {
    int entries, minutes;
    const char* cell;
  };
  // Minutes per day are 30, 30, 90 and 29, giving 1, 1, 2 and 0 hours. Rounding each 5-minute
  // entry by itself would give 0 throughout.
  const Case cases[] = {{6, 5, "  1"}, {10, 3, "  1"}, {18, 5, "  2"}, {1, 29, "  0"}};
  for (int i = 0; i < 4; ++i) {
    for (int e = 0; e < cases[i].entries; ++e) {
      AddWork(Jan(1 + i), At(9, 0), At(9, cases[i].minutes), "P1", "");
    }
  }
  std::vector<std::string> l = Month("1");
  ASSERT_EQ(l.size(), 6u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Day(l[4], 1 + i), cases[i].cell) << i;
  EXPECT_EQ(l[4].substr(kTotal), "    4");
}

// The two entries lie one day outside January on either side, so both ends of the month are
// tested.
TEST_F(TimeSummaryTest, AMonthWithoutEntriesPrintsBlankCellsAndZeroTotals) {
  AddWork(DayNumberOf(31, 12, 1991), At(9, 0), At(10, 0), "P1", "");
  AddWork(DayNumberOf(1, 2, 1992), At(9, 0), At(10, 0), "P1", "");
  std::vector<std::string> l = Month("1");
  ASSERT_EQ(l.size(), 5u);
  std::string expected =
      LeftField("Grand Totals", 41) + std::string(45, ' ') + "  0" + std::string(48, ' ') + "  0" + "     0";
  EXPECT_EQ(l[4], expected);
  EXPECT_EQ(l[3].size(), 146u);
}

TEST_F(TimeSummaryTest, UnknownProjectsLongTotalsAndTheLastDay) {
  for (int d = 1; d <= 31; ++d) {
    // Three entries of 23:59 make 71:57, which rounds to 72.
    for (int i = 0; i < 3; ++i) AddWork(Jan(d), At(0, 0), At(23, 59), "GONE", "");  // 71.95 h a day
  }
  std::vector<std::string> l = Month("1");
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[4].substr(0, kLabel), std::string(41, ' '));
  EXPECT_EQ(Day(l[4], 31), " 72");
  EXPECT_EQ(l[4].substr(kFirstXx, 3), "080");   // 15 x 72 = 1080: the last three digits
  EXPECT_EQ(l[4].substr(kSecondXx, 3), "152");  // 16 x 72
  // 31 x 72 = 2232, the sum of the printed cells; the exact time, 2230.45 hours, would round to
  // 2230.
  EXPECT_EQ(l[4].substr(kTotal), " 2232");
  EXPECT_EQ(Month("2")[4].substr(kTotal), "    0");  // the scan stops at the month's end
}

// Undated entries sort after every month; the last month with entries must
// not take them in.
TEST_F(TimeSummaryTest, UndatedEntriesBelongToNoMonth) {
  AddProject("P1", "First", NoDate);
  AddWork(Jan(5), At(9, 0), At(10, 0), "P1", "");
  AddWork(NoDate, At(9, 0), At(12, 0), "P2", "undated");
  std::vector<std::string> l = Month("1");
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[4].substr(0, kLabel), LeftField("First", 41));
  EXPECT_EQ(l[5].substr(0, 12), "Grand Totals");
  // Taking in the undated three hours would print 4 here and add a project row.
  EXPECT_EQ(l[5].substr(kTotal), "    1");
}

TEST_F(TimeSummaryTest, MonthAndYearTextsThatAreNoNumbers) {
  AddWork(Jan(5), At(9, 0), At(10, 0), "P1", "");
  struct Case {
    std::string month, year, title_date;
    size_t lines;
  };
  // A month outside 1..12 gives a blank title date and no project rows, even though January has an
  // entry. The text "x" reads as 1 and so prints January.
  for (const Case& c :
       {Case{"x", "1992", "01/92", 6}, Case{"13", "1992", "  /  ", 5}, Case{"1 ", "92", "01/92", 6},
        Case{"0", "1992", "  /  ", 5}, Case{"1", "", "01/01", 5}}) {
    std::vector<std::string> l = Month(c.month, c.year);
    EXPECT_NE(l[0].find("Time Summary for  " + c.title_date), std::string::npos) << l[0];
    EXPECT_EQ(l.size(), c.lines) << c.month << "/" << c.year;
  }
}

TEST(ReportNumberTest, ReadsTheWayTheDialogsFieldsAreRead) {
  struct Case {
    std::string text;
    int time, expense;
  };
  // For texts that are not numbers, the expected time value is the position, from 1, of the
  // character where reading fails: "  1x" gives 4. The expense value is 0 in those cases.
  for (const Case& c : {Case{"12", 12, 12}, Case{"12  ", 12, 12}, Case{" 7", 7, 7}, Case{"x", 1, 0},
                        Case{"1x", 2, 0}, Case{"  1x", 4, 0}, Case{"", 1, 0}, Case{"-3", -3, -3},
                        Case{"+4", 4, 4}, Case{"-", 2, 0}, Case{"1 2", 2, 0}, Case{"99999999999", 10, 0}}) {
    EXPECT_EQ(TimeSummaryNumber(c.text), c.time) << "'" << c.text << "'";
    EXPECT_EQ(ExpenseReportNumber(c.text), c.expense) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace calvora
