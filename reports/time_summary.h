// The time summary: one month of the work log as a grid of whole hours, one
// line per project, a column per day, subtotals after day 15 and day 31, and
// a grand totals line. Every total is the sum of the rounded values printed
// in its row or column.
#pragma once
#include "reports/report_output.h"
#include "reports/report_table.h"

namespace calvora {

// Writes the whole report after StartReport, landscape and compressed first.
void PrintTimeSummary(ReportOutput& out, ReportTally& tally, int month, int year);

}  // namespace calvora
