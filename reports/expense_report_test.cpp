/*
 * Checks the expense report through complete requests, with the month and year given as text. The
 * tests store expenses, render the report and compare lines by index, so the number of lines is
 * part of what they prove. A report without expenses has 8 lines: three of title block, one
 * heading, one blank and three totals.
 */
#include "reports/expense_report.h"

#include <gtest/gtest.h>

#include "reports/report_test_fixture.h"

namespace calvora {
namespace {

// Makes n empty amount cells of 9 characters each, including the blank after the amount. The total
// at the end of a line has no such blank and is written out in the expectations.
std::string Zeros(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "    0.00 ";
  return s;
}

class ExpenseReportTest : public testing::TableDirTest {
 protected:
  // Replaces the month and year of the preset request, so that tests can also pass texts that are
  // no valid number.
  std::vector<std::string> Month(const std::string& month, const std::string& year = "1992") {
    ReportRequest r = PresetRequest(ReportKind::Expenses, Jan(15));
    r.month_text = month;
    r.year_text = year;
    return Lines(r);
  }
};

// P1 has 12.50 billable and 100.00 non-billable, ZZ has 7.00 billable. That gives 112.50 for P1,
// then 19.50 billable, 100.00 non-billable and 119.50 in all. The February expense must appear in
// none of these.
TEST_F(ExpenseReportTest, AmountsStandUnderTheirCategoryAndProjectsAreTotalled) {
  AddProject("P1", "First", NoDate);
  AddExpense(Jan(4), 12.5, 5, "P1", "Meal");
  AddExpense(Jan(31), 100, 2, "P1", "Flight", false);
  AddExpense(Jan(2), 7, 0, "ZZ", "Not a project");
  AddExpense(DayNumberOf(1, 2, 1992), 50, 1, "P1", "Next month");
  std::vector<std::string> l = Month("1");
  // Stops the test here if lines are missing, because the checks below index up to 14.
  ASSERT_EQ(l.size(), 15u);
  EXPECT_EQ(l[0].find(" Expense Report for 01/01/92 through 01/31/92"), 62u);
  EXPECT_EQ(l[3].substr(0, 9), "  Date   ");
  EXPECT_EQ(l[3].substr(80),
            " Unknown     Misc  Airfare   Travel  Lodging    Meals    Phone "
            "Entertmt    Other    Total");
  // Index 3 orders one month by project code; equal keys by record number.
  EXPECT_EQ(l[4], "01/04/92 " + LeftField("Meal", 71) + std::string(45, ' ') + "   12.50");
  EXPECT_EQ(l[5], "01/31/92 " + LeftField("Flight", 71) + std::string(18, ' ') + "  100.00");
  EXPECT_EQ(l[6], LeftField("Totals for First", 80) + Zeros(2) + "  100.00 " + Zeros(2) + "   12.50 " +
                      Zeros(3) + "  112.50");
  EXPECT_EQ(l[7], "");
  // Dated 2 January, yet listed after the later P1 expenses, because the project code comes before
  // the date in the order.
  EXPECT_EQ(l[8], "01/02/92 " + LeftField("Not a project", 71) + "    7.00");
  // ZZ has no project record, so the name stays empty but the sums are still printed.
  EXPECT_EQ(l[9], LeftField("Totals for ", 80) + "    7.00 " + Zeros(8) + "    7.00");
  EXPECT_EQ(l[10], "");
  // The second blank line in a row: the first ends the ZZ group, this one opens the closing
  // totals.
  EXPECT_EQ(l[11], "");
  EXPECT_EQ(l[12], LeftField(" Total Billable Expenses", 80) + "    7.00 " + Zeros(4) + "   12.50 " +
                       Zeros(3) + "   19.50");
  EXPECT_EQ(l[13],
            LeftField(" Total Non-Billable Expenses", 80) + Zeros(2) + "  100.00 " + Zeros(6) + "  100.00");
  EXPECT_EQ(l[14].substr(80), "    7.00     0.00   100.00 " + Zeros(2) + "   12.50 " + Zeros(3) + "  119.50");
}

TEST_F(ExpenseReportTest, AMonthWithoutExpensesPrintsThreeLinesOfZeros) {
  AddExpense(DayNumberOf(1, 2, 1992), 50, 1, "P1", "Next month");
  std::vector<std::string> l = Month("1");
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[7], LeftField(" Total Expenses", 80) + Zeros(9) + "    0.00");
}

// Undated expenses sort after every month; the last month with expenses must
// neither list nor total them.
TEST_F(ExpenseReportTest, UndatedExpensesBelongToNoMonth) {
  AddExpense(Jan(4), 12.5, 5, "P1", "Meal");
  AddExpense(NoDate, 40, 5, "P1", "Undated");
  std::vector<std::string> l = Month("1");
  // The 8 lines of an empty report plus one expense, its project totals and a blank. The undated
  // expense has the same project, so it would raise the sum to 52.50 if it were let in.
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[4], "01/04/92 " + LeftField("Meal", 71) + std::string(45, ' ') + "   12.50");
  EXPECT_EQ(l[10].substr(80), Zeros(5) + "   12.50 " + Zeros(3) + "   12.50");
}

// "13" is a number but no month, and "1x" must not be read as 1. The title then shows empty dates
// and the stored January expense is not listed.
TEST_F(ExpenseReportTest, TextsThatAreNoNumbersGiveNoPeriod) {
  AddExpense(Jan(4), 12.5, 5, "P1", "Meal");
  for (const char* month : {"x", "13", "1x"}) {
    std::vector<std::string> l = Month(month);
    ASSERT_EQ(l.size(), 8u) << month;
    EXPECT_NE(l[0].find(" Expense Report for   /  /   through   /  /  "), std::string::npos);
  }
  EXPECT_EQ(Month("1", "92").size(), 11u);  // a two-digit year is widened
}

// Category 200 goes to the first column, both in the expense line and in the project sums.
TEST_F(ExpenseReportTest, ADamagedCategoryCountsAsUnknown) {
  AddExpense(Jan(4), 3, 200, "P1", "Damaged");
  std::vector<std::string> l = Month("1");
  EXPECT_EQ(l[4], "01/04/92 " + LeftField("Damaged", 71) + "    3.00");
  EXPECT_EQ(l[5].substr(80, 9), "    3.00 ");
}

}  // namespace
}  // namespace calvora
