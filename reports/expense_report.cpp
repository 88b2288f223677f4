/*
 * Prints one month of expenses as a grid with a column per category, breaking on the project code.
 * The main loop reads expenses in month and project order and hands each to ExpenseTotals, which
 * adds it to the running project sums and to the billable or non-billable sums. When the code
 * changes, and once more after the last record, the project line is written. The closing lines
 * come last and appear even when nothing was listed.
 */
#include "reports/expense_report.h"

#include <array>
#include <string>

#include "datetime/datetime.h"
#include "datetime/text.h"
#include "records/expense_record.h"
#include "records/project_record.h"
#include "reports/report_keys.h"

namespace calvora {
namespace {

constexpr int kCategories = 9;
// Each heading is 8 characters wide, like the text of Amount, and the last one belongs to the
// total. Changing one width without the other shifts the columns.
constexpr const char* kHeadings[kCategories + 1] = {" Unknown", "    Misc", " Airfare", "  Travel",
                                                    " Lodging", "   Meals", "   Phone", "Entertmt",
                                                    "   Other", "   Total"};

using Sums = std::array<double, kCategories>;

std::string Amount(double v) { return RealToText(v, 8, 2); }

// The nine sums, each with a blank after it, then their total.
std::string SumCells(const Sums& sums) {
  std::string line;
  double total = 0;
  for (double v : sums) {
    line += Amount(v) + " ";
    total += v;
  }
  return line + Amount(total);
}

// Damaged categories (above 8) count as "Unknown", the column of 0.
int Column(uint8_t category) { return category < kCategories ? category : 0; }

class ExpenseTotals {
 public:
  ExpenseTotals(ReportOutput& out, ReportTable& projects, int w) : out_(out), projects_(projects), w_(w) {}

  void StartProject() { project_.fill(0); }

  // Each amount is added twice, once to its project and once to the billable or non-billable sums,
  // which run on through the whole report.
  void Add(const ExpenseRecord& r) {
    int c = Column(r.Category());
    project_[c] += r.Amount();
    (r.Billable() ? billable_ : non_billable_)[c] += r.Amount();
  }

  // Must run before StartProject clears the sums. If the code is not found, the name is left empty
  // and the totals are still printed.
  void ProjectLine(const std::string& code) {
    ProjectRecord p;
    std::string name = projects_.Lookup(kKeyProjectCode, code, p) ? p.Name() : std::string();
    out_.WriteText(LeftField("Totals for " + name, w_ - 90));
    out_.WriteLine(SumCells(project_));
    out_.WriteLine("");
  }

  void Closing() {
    Sums all;
    // Every expense is in exactly one of the two sets, so adding them gives the sums of all
    // expenses.
    for (int c = 0; c < kCategories; ++c) all[c] = billable_[c] + non_billable_[c];
    out_.WriteLine("");
    out_.WriteLine(LeftField(" Total Billable Expenses", w_ - 90) + SumCells(billable_));
    out_.WriteLine(LeftField(" Total Non-Billable Expenses", w_ - 90) + SumCells(non_billable_));
    out_.WriteLine(LeftField(" Total Expenses", w_ - 90) + SumCells(all));
  }

 private:
  ReportOutput& out_;
  ReportTable& projects_;
  int w_;
  Sums project_{};
  Sums billable_{};
  Sums non_billable_{};
};

// The date cell and its blank take 9 characters and the description w - 99, so the amounts begin
// at w - 90, the width of the label on each totals line.
void Heading(ReportOutput& out, int w) {
  out.HeadingCell("  Date  ");
  std::string line = out.UnderlineOn() + LeftField(" Description", w - 99) + out.UnderlineOff();
  for (int i = 0; i <= kCategories; ++i) {
    line += out.UnderlineOn() + kHeadings[i] + out.UnderlineOff();
    if (i < kCategories) line += " ";
  }
  out.WriteLine(line);
}

}  // namespace

void PrintExpenseReport(ReportOutput& out, ReportTally& tally, int month, int year) {
  const ReportMonth m = MonthOf(month, year);
  out.WriteText(out.Landscape() + out.Compressed());
  int w = out.LineWidth();
  out.TitleBlock(" Expense Report for " + FormatDate("mm/dd/yy", m.first) + " through " +
                 FormatDate("mm/dd/yy", m.last));
  Heading(out, w);

  ReportTable expenses(TableId::Expense, tally);
  ReportTable projects(TableId::Projects, tally);
  ExpenseTotals totals(out, projects, w);
  // With an invalid month neither the seek nor the loop runs, so only the headings and zero totals
  // are printed.
  if (m.valid()) expenses.Seek(kKeyMonthProject, DateKey(m.first));
  ExpenseRecord r;
  std::string code;
  bool any = false;
  while (m.valid() && expenses.Next(r) && m.Holds(r.Tag(), r.Date())) {
    // The flag keeps a totals line from being written ahead of the first project, when no group
    // has ended yet.
    if (!any || r.Project() != code) {
      if (any) totals.ProjectLine(code);
      code = r.Project();
      totals.StartProject();
    }
    any = true;
    totals.Add(r);
    out.WriteText(FormatDate("mm/dd/yy ", r.Date()) + LeftField(r.Note(), w - 99));
    // Each column is 9 wide, 8 for the amount and 1 blank. Category 7 gets 63 blanks, which puts
    // its amount under the eighth heading.
    out.WriteLine(std::string(static_cast<size_t>(Column(r.Category()) * 9), ' ') + Amount(r.Amount()));
  }
  // No change of code follows the last project, so its totals are written here.
  if (any) totals.ProjectLine(code);
  totals.Closing();
}

}  // namespace calvora
