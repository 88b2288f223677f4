/*
 * Checks the daily summary line by line for one fixed day, January 15, at a line width of 80.
 * Records are added to the tables through the fixture, the report is run, and its lines are
 * compared with texts built from the same LeftField widths that the report derives from the line
 * width. One test covers the report without matching records, one the record lines of the
 * sections, and one the underline codes, which the first two leave out of their expected lines.
 */
#include "reports/daily_summary.h"

#include <gtest/gtest.h>

#include "reports/report_test_fixture.h"

namespace calvora {
namespace {

class DailySummaryTest : public testing::TableDirTest {
 protected:
  std::vector<std::string> Day() { return Lines(PresetRequest(ReportKind::Daily, Jan(15))); }
};

// The records lie on the days around the 15th, so a section that ignored its date would print one
// of them. No open to-do is added, because that section lists every date. The title has 27
// characters, so centring it in 80 leaves 26 blanks on each side, the odd one being dropped.
TEST_F(DailySummaryTest, AnEmptyDayStillPrintsEverySectionAndHeading) {
  AddAppt(Jan(14), At(9, 0), At(10, 0), "other day");
  AddWork(Jan(16), At(9, 0), At(10, 0), "", "other day");
  AddExpense(Jan(16), 1, 0, "", "other day");
  AddToDo(TableId::Done, Jan(15), Jan(16), "due another day");
  std::vector<std::string> l = Day();
  std::vector<std::string> expected = {
      std::string(26, ' ') + " Daily Summary for 01/15/92" + std::string(26, ' '),
      std::string(37, ' ') + "Page 1" + std::string(37, ' '),
      "",
      "--- Things To Do ---",
      "  Date    " + LeftField("Entry", 53) + " " + LeftField("Project", 15),
      "",
      "--- Appointments ---",
      "Start     End    " + LeftField("Details", 62),
      "",
      "--- Work Summary ---",
      "Start     End    " + LeftField("Details", 53) + " Billable",
      "",
      "--- Expenses ---",
      LeftField("Project", 20) + " " + LeftField("Description", 23) + " Amount     " +
          "Category         Billable",
      "",
      "--- Tasks Completed Today ---",
      "  Date    " + LeftField("Entry", 48) + " " + LeftField("Project", 20),
  };
  EXPECT_EQ(l, expected);
}

// Texts longer than their cells show the cutting: 60 characters become 53 in the entry, 20 become
// 15 in the project.
TEST_F(DailySummaryTest, LinesOfEachSection) {
  AddToDo(TableId::Todo, DayNumberOf(1, 6, 1991), DayNumberOf(1, 6, 1993), std::string(60, 'i'),
          std::string(20, 'p'));
  AddAppt(Jan(15), At(15, 0), At(15, 30), "Bare");
  AddWork(Jan(15), At(9, 0), At(10, 30), std::string(30, 'P'), "Task");
  AddExpense(Jan(15), 12.5, 7, "Proj", std::string(30, 'n'), false);
  AddExpense(Jan(15), 1, 200, "Proj", "damaged category");
  std::vector<std::string> l = Day();
  // Gives the index of a heading line; the checks then count from it, with + 1 the column headings
  // and + 2 the first record.
  auto at = [&](const std::string& heading) { return std::find(l.begin(), l.end(), heading) - l.begin(); };
  EXPECT_EQ(l[at("--- Things To Do ---") + 2],
            "06/01/91 " + std::string(53, 'i') + " " + std::string(15, 'p'));
  size_t appts = static_cast<size_t>(at("--- Appointments ---"));
  EXPECT_EQ(l[appts + 2], "03:00 pm 15:30  " + LeftField("Bare", 62));
  // The appointment has no other details, so the first blank line closes the record and the second
  // comes before the next section's heading.
  EXPECT_EQ(l[appts + 3], "");
  EXPECT_EQ(l[appts + 4], "");
  EXPECT_EQ(l[appts + 5], "--- Work Summary ---");
  size_t work = appts + 5;
  EXPECT_EQ(l[work + 2], "09:00 am 10:30  For: " + LeftField(std::string(30, 'P'), 53) + "Yes");
  EXPECT_EQ(l[work + 3], "Length:  01:30  Task");
  size_t exp = static_cast<size_t>(at("--- Expenses ---"));
  EXPECT_EQ(l[exp + 2], LeftField("Proj", 20) + " " + std::string(23, 'n') + "      12.50 " +
                            LeftField("Entertainment", 16) + " No");
  // Column 56 is where the category starts: 20 + 1 + 23 + 1 + 10 + 1. Category 200 has no name and
  // prints as Unknown.
  EXPECT_EQ(l[exp + 3].substr(56), LeftField("Unknown", 16) + " Yes");
}

// Searches the raw output with its control strings. The off code must come before the separating
// blanks, or the underline would run on between the labels.
TEST_F(DailySummaryTest, HeadingCellsUnderlineLabelsNotTheBlanksBetween) {
  std::string text = Render(PresetRequest(ReportKind::Daily, Jan(15)), true);
  const std::string on = "\x1b&dD", off = "\x1b&d@";
  EXPECT_NE(text.find("\r\n" + on + "Start   " + off + "  " + on + "End  " + off + "  " + on +
                      LeftField("Details", 62) + off + "\r\n"),
            std::string::npos);
  EXPECT_NE(text.find(on + "  Date   " + off + " " + on + LeftField("Entry", 53) + off + " " + on +
                      LeftField("Project", 15) + off + "\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace calvora
