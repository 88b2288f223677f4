#include "reports/weekly_overview.h"

#include <gtest/gtest.h>

#include "reports/report_test_fixture.h"

namespace calvora {
namespace {

class WeeklyOverviewTest : public testing::TableDirTest {
 protected:
  std::vector<std::string> Week(const std::string& date_text) {
    ReportRequest r = PresetRequest(ReportKind::Weekly, Jan(15));
    r.date_text = date_text;
    return Lines(r);
  }
  // The interior of box k (1..4) on page line `line` (1..30) of a row.
  static std::string Interior(const std::vector<std::string>& lines, int row, int line, int k) {
    const std::string& l = lines[1 + 30 * row + line - 1];
    // The literal 39 is the interior at the default width; box 2 starts at index 6 + 39 - 2 = 43.
    return l.substr(static_cast<size_t>(3 * k + (k - 1) * 39 - 2), 39);
  }
  static bool DoubleBox(const std::vector<std::string>& lines, int row, int k) {
    // A box takes 42 characters: 39 inside, two borders and the blank after it.
    return lines[1 + 30 * row][static_cast<size_t>(42 * (k - 1))] == box::kDoubleTopLeft;
  }
};

TEST_F(WeeklyOverviewTest, BoxGeometryWithTheDefaults) {
  std::vector<std::string> lines = Week("01/15/92");
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[0], "Weekly Overview for 01/15/92");
  // Four day boxes end in a blank each, 4 x 42 = 168. The second row lacks the last blank, hence
  // 167.
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(lines[i].size(), 168u) << i;
  for (int i = 31; i <= 60; ++i) EXPECT_EQ(lines[i].size(), 167u) << i;
  // Top border of a single box, then the double one; interior starts.
  EXPECT_EQ(lines[1].substr(0, 12),
            "\xDA\xC4"
            "01/12/92\xC4\xC4");
  EXPECT_EQ(lines[1].substr(41, 1), " ");
  // Index 126 is 3 x 42, the fourth box, which is Wednesday the 15th.
  EXPECT_EQ(lines[1].substr(126, 10),
            "\xC9\xCD"
            "01/15/92");
  EXPECT_EQ(lines[1][167], ' ');
  EXPECT_EQ(lines[30].substr(126, 2), "\xC8\xCD");
  EXPECT_EQ(lines[31].substr(126, 14), "\xDA\xC4Things to Do");
  EXPECT_EQ(lines[31].back(), '\xBF');
  WeekPage page(39);
  EXPECT_EQ(page.InteriorStart(1), 2);
  EXPECT_EQ(page.InteriorStart(2), 44);
  EXPECT_EQ(page.InteriorStart(3), 86);
  EXPECT_EQ(page.InteriorStart(4), 128);
}

// Sunday and Friday each have both a work entry and an appointment, so a box reading the wrong
// table shows the wrong text. The dates put the report day first in the week, last in it, and
// between the two.
TEST_F(WeeklyOverviewTest, TheReportDateDecidesDoubleBoxAndContents) {
  AddWork(Jan(12), At(9, 0), At(10, 0), "", "worked sunday");
  AddAppt(Jan(12), At(9, 0), At(10, 0), "t", "met sunday");
  AddWork(Jan(17), At(9, 0), At(10, 0), "", "worked friday");
  AddAppt(Jan(17), At(9, 0), At(10, 0), "t", "met friday");
  struct Case {
    std::string date;
    int double_row, double_box;
    std::string sunday, friday;
  };
  for (const Case& c : {Case{"01/12/92", 0, 1, "09:00 met sunday", "09:00 met friday"},
                        Case{"01/18/92", 1, 3, "worked sunday", "worked friday"},
                        Case{"01/16/92", 1, 1, "worked sunday", "09:00 met friday"}}) {
    std::vector<std::string> lines = Week(c.date);
    EXPECT_TRUE(DoubleBox(lines, c.double_row, c.double_box)) << c.date;
    int doubles = 0;
    for (int row = 0; row < 2; ++row)
      for (int k = 1; k <= 4; ++k) doubles += DoubleBox(lines, row, k);
    // Exactly one double box also rules out a second one drawn by mistake, such as around the
    // things to do.
    EXPECT_EQ(doubles, 1) << c.date;
    EXPECT_EQ(Interior(lines, 0, 2, 1), LeftField(c.sunday, 39)) << c.date;
    EXPECT_EQ(Interior(lines, 1, 2, 2), LeftField(c.friday, 39)) << c.date;
  }
}

TEST_F(WeeklyOverviewTest, BoxesHoldTwentyEightEntriesCutToTheInterior) {
  // Thirty entries exceed the 28 lines by two. The starting minute rises with i, so the expected
  // order is that of the numbers.
  for (int i = 0; i < 30; ++i) {
    AddWork(Jan(13), At(8, i), At(9, 0), "", "task " + std::to_string(i) + std::string(40, '.'));
  }
  for (int i = 0; i < 40; ++i) {
    // The dates run on into February, well past the printed week, and the items still appear.
    AddToDo(TableId::Todo, Jan(1) + i, NoDate, "item " + std::to_string(i));
  }
  std::vector<std::string> lines = Week("01/15/92");
  for (int n = 2; n <= 29; ++n) {
    std::string task = "task " + std::to_string(n - 2) + std::string(40, '.');
    EXPECT_EQ(Interior(lines, 0, n, 2), task.substr(0, 39));
    EXPECT_EQ(Interior(lines, 1, n, 4), LeftField("item " + std::to_string(n - 2), 39));
  }
  EXPECT_EQ(lines[30].substr(42, 2), "\xC0\xC4");  // the bottom border stays
}

TEST_F(WeeklyOverviewTest, AppointmentLineIsStartTimeAndWith) {
  AddAppt(Jan(16), At(15, 5), At(16, 0), "topic", std::string(40, 'W'));
  std::vector<std::string> lines = Week("01/15/92");
  // The name is cut twice: to 35 by the line's own field, then to 33 because the time uses 6 of
  // the 39.
  EXPECT_EQ(Interior(lines, 1, 2, 1), "15:05 " + std::string(33, 'W'));
}

TEST_F(WeeklyOverviewTest, ADateTextThatIsNoDateListsOnlyThingsToDo) {
  AddWork(Jan(14), At(9, 0), At(10, 0), "", "work");
  AddAppt(Jan(15), At(9, 0), At(10, 0), "t", "appt");
  AddToDo(TableId::Todo, Jan(1), NoDate, "still listed");
  std::vector<std::string> lines = Week("13/45/92");
  EXPECT_EQ(lines[0], "Weekly Overview for   /  /  ");
  EXPECT_EQ(lines[1].substr(0, 10), "\xDA\xC4  /  /  ");
  for (int row = 0; row < 2; ++row)
    for (int k = 1; k <= (row == 0 ? 4 : 3); ++k)
      EXPECT_EQ(Interior(lines, row, 2, k), std::string(39, ' ')) << row << k;
  EXPECT_EQ(Interior(lines, 1, 2, 4), LeftField("still listed", 39));
}

TEST_F(WeeklyOverviewTest, SendsCompressedLandscapeEightLinesAfterStart) {
  ReportRequest r = PresetRequest(ReportKind::Weekly, Jan(15));
  std::string text = Render(r, true);
  const std::string e = "\x1b";
  std::string start = e + "&l0O" + e + "(10U" + e + "(s10H" + e + "&l6D";
  EXPECT_EQ(text.substr(0, start.size()), start);
  std::string switches = e + "(s16.66H" + e + "&l1O" + e + "(10U" + e + "&l8D";
  // The 8 extra characters show that the title follows the switches directly, with nothing in
  // between.
  EXPECT_EQ(text.substr(start.size(), switches.size() + 8), switches + "Weekly O");
}

TEST(WeekPageTest, PutNeverGrowsALineNorCrossesTheInteriorWidth) {
  WeekPage page(5);
  page.AddDayBox(NoDate, false);
  page.FillInteriors();
  std::string before = page.lines()[2];
  // The line is 8 long, so 7 characters would fit from position 2; only the interior width limits
  // the text to 5.
  page.Put(3, 2, "abcdefghij");
  EXPECT_EQ(page.lines()[2].size(), before.size());
  EXPECT_EQ(page.lines()[2].substr(1, 5), "abcde");
  // These three calls have no check after them: a start past the line's end and lines outside
  // 1..30 must simply be ignored.
  page.Put(3, 200, "x");
  page.Put(0, 1, "x");
  page.Put(31, 1, "x");
  WeekPage tiny(-3);  // a line width under 12 gives no interior
  tiny.AddDayBox(0, true);
  tiny.FillInteriors();
  tiny.Put(2, 2, "text");
  // With an interior of 0 the line is two borders and a blank, and Put copies nothing, so the
  // right border at position 2 survives.
  EXPECT_EQ(tiny.lines()[1], "\xBA\xBA ");
}

}  // namespace
}  // namespace calvora
