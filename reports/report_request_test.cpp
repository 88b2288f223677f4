/*
 * Checks the preset request of every report kind for one fixed date, and that each kind's name
 * leads back to the kind.
 */
#include "reports/report_request.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

TEST(ReportRequestTest, PresetsAreThoseOfTheDialogs) {
  // Day first, then month: 5 March, so a swap of the two would show in both the date and the month
  // text.
  DayNumber d = DayNumberOf(5, 3, 1992);
  struct Case {
    ReportKind kind;
    std::string date, month, year;
  };
  for (const Case& c : {Case{ReportKind::Daily, "", "", ""}, Case{ReportKind::Weekly, "03/05/92", "", ""},
                        Case{ReportKind::Work, "03/05/92", "", ""}, Case{ReportKind::Time, "", "3", "1992"},
                        Case{ReportKind::Projects, "", "", ""}, Case{ReportKind::ToDo, "", "", ""},
                        Case{ReportKind::Expenses, "", "3", "1992"}}) {
    ReportRequest r = PresetRequest(c.kind, d);
    EXPECT_EQ(r.date_text, c.date) << ReportName(c.kind);
    EXPECT_EQ(r.month_text, c.month) << ReportName(c.kind);
    EXPECT_EQ(r.year_text, c.year) << ReportName(c.kind);
    EXPECT_EQ(r.destination, "PRN");
    EXPECT_EQ(r.options, 0);
    EXPECT_EQ(r.working_date, d);
    EXPECT_EQ(ReportOfName(ReportName(c.kind)), c.kind);
  }
  // Names are matched in exact case.
  EXPECT_FALSE(ReportOfName("Daily").has_value());
  EXPECT_TRUE(PrinterCodesFromOptions(0));
  EXPECT_FALSE(PrinterCodesFromOptions(1));
  // The top bit counts as much as the lowest: only a word of 0 leaves the control strings on.
  EXPECT_FALSE(PrinterCodesFromOptions(0x8000));
}

}  // namespace
}  // namespace calvora
