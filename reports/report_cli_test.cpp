/*
 * Runs RunReportCommand in a directory of test tables and checks exit code, standard output and
 * error text together. Expected reports come from the fixture's Render on a hand-built
 * ReportRequest, so the tests check how options become a request rather than the report's layout.
 * The wrong usage cases compare whole messages, so rewording one in the command needs the same
 * change here.
 */
#include "reports/report_cli.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "reports/report_test_fixture.h"

namespace calvora {
namespace {

class ReportCliTest : public testing::TableDirTest {
 protected:
  // Empties both streams first, so expectations after a call see that run's output alone; the
  // tables are closed before the command opens them itself.
  int Run(std::vector<std::string> args) {
    CloseTables();
    out.str("");
    err.str("");
    return RunReportCommand(args, out, err);
  }
  std::ostringstream out, err;
};

TEST_F(ReportCliTest, PrintsEveryReportToStandardOutput) {
  AddExpense(Jan(15), 12.5, 5, "P", "Meal");
  // Counts on Expenses being the last enumerator and on values running from 0 without gaps; a kind
  // added after it would go untested.
  for (int k = 0; k <= static_cast<int>(ReportKind::Expenses); ++k) {
    ReportKind kind = static_cast<ReportKind>(k);
    ASSERT_EQ(Run({std::string(ReportName(kind)), "--working-date", "01/15/92"}), 0) << err.str();
    EXPECT_EQ(out.str(), Render(PresetRequest(kind, Jan(15)), true)) << ReportName(kind);
    EXPECT_EQ(err.str(), "");
  }
}

// Mixes "--name value" with "--name=value" on purpose. The expense lies on 3 February 1991,
// outside the working date's month, so the file matches just when both --month and --year reach
// the request.
TEST_F(ReportCliTest, OptionsGiveTheDialogsTexts) {
  AddExpense(DayNumberOf(3, 2, 1991), 12.5, 5, "P", "Meal");
  ReportRequest r = PresetRequest(ReportKind::Expenses, Jan(15));
  r.month_text = "2";
  r.year_text = "91";
  ASSERT_EQ(
      Run({"expenses", "--working-date=01/15/92", "--month", "2", "--year=91", "--plain", "-o", "feb.txt"}),
      0);
  EXPECT_EQ(out.str(), "");
  // Binary mode keeps the CR LF line ends as written, which the comparison with Render needs.
  std::ifstream in("feb.txt", std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, Render(r, false));

  ReportRequest w = PresetRequest(ReportKind::Weekly, Jan(15));
  // A text that is no date must arrive unchanged and still print, with exit code 0.
  w.date_text = "nodate";
  ASSERT_EQ(Run({"weekly", "--working-date", "01/15/92", "--date", "nodate"}), 0);
  EXPECT_EQ(out.str(), Render(w, true));
}

// Dates take ISO 8601 as well as the planner's MM/DD/YY: --date 1992-01-08
// is the dialog's text "01/08/92".
TEST_F(ReportCliTest, DateOptionsTakeIsoDates) {
  // The request holds the dialog's form, so both spellings of the option must give this same
  // report.
  ReportRequest w = PresetRequest(ReportKind::Weekly, Jan(15));
  w.date_text = "01/08/92";
  ASSERT_EQ(Run({"weekly", "--working-date=1992-01-15", "--date", "1992-01-08"}), 0) << err.str();
  EXPECT_EQ(out.str(), Render(w, true));
  out.str("");
  ASSERT_EQ(Run({"weekly", "--working-date", "01/15/92", "--date=01/08/92"}), 0) << err.str();
  EXPECT_EQ(out.str(), Render(w, true));
}

TEST_F(ReportCliTest, WrongUsageIsOneLineAndExitCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The length cases sit one past their limits: nine characters against 8 for time, six against 5
  // for expenses, 80 against 79 for -o.
  const std::vector<Case> cases = {
      {{}, "a report name is needed"},
      {{"monthly"}, "unknown report monthly"},
      {{"daily", "--color"}, "unknown option --color"},
      {{"daily", "--date", "01/01/92"}, "--date does not apply to the daily report"},
      {{"work", "--month", "1"}, "--month does not apply to the work report"},
      {{"daily", "--working-date", "1/5/92"}, "--working-date 1/5/92 is not a date (YYYY-MM-DD or MM/DD/YY)"},
      {{"daily", "--working-date", "02/30/92"}, "--working-date 02/30/92 is not a date (YYYY-MM-DD or MM/DD/YY)"},
      {{"daily", "--working-date", "1992-02-30"}, "--working-date 1992-02-30 is not a date (YYYY-MM-DD or MM/DD/YY)"},
      {{"weekly", "--date", "1992-13-01"}, "--date 1992-13-01 is not a date (YYYY-MM-DD or MM/DD/YY)"},
      {{"time", "--month", "123456789"}, "--month holds at most 8 characters"},
      {{"expenses", "--year", "123456"}, "--year holds at most 5 characters"},
      {{"daily", "-o", std::string(80, 'f')}, "-o holds at most 79 characters"},
      {{"daily", "-o"}, "-o needs a value"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), 2);
    EXPECT_EQ(err.str(), "calvdb report: " + c.message + " (calvdb report --help)\n");
    // Nothing may reach standard output on wrong usage, where a caller could take it for a report.
    EXPECT_EQ(out.str(), "");
  }
}

// Help is asked for both in place of the report name and after it, as Run answers these in two
// separate places. A destination that cannot be opened is a failure, so it gives 1 and a message
// without the hint at --help.
TEST_F(ReportCliTest, HelpAndFailures) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out.str().find("Usage: calvdb report NAME"), std::string::npos);
  EXPECT_EQ(Run({"time", "--help"}), 0);
  EXPECT_NE(out.str().find("-o, --output DEST"), std::string::npos);
  EXPECT_EQ(Run({"todo", "-o", "no/such/dir.txt"}), 1);
  EXPECT_EQ(err.str(), "calvdb report: Cannot open report destination \"no/such/dir.txt\": path not found\n");
}

}  // namespace
}  // namespace calvora
