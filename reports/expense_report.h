// The expense report: one month of expenses grouped by project, each amount
// in the column of its category, a totals line per project, and the totals
// of billable, non-billable and all expenses per category.
#pragma once
#include "reports/report_output.h"
#include "reports/report_table.h"

namespace calvora {

// Writes the whole report after StartReport, landscape and compressed first.
// A month or year that makes no date gives NoDate ends and lists nothing.
void PrintExpenseReport(ReportOutput& out, ReportTally& tally, int month, int year);

}  // namespace calvora
