// The three short listings: the work report of one day, the project listing
// and the things-to-do report. Portrait, 10 characters per inch.
#pragma once
#include "datetime/datetime.h"
#include "reports/report_output.h"
#include "reports/report_table.h"

namespace calvora {

// Work logged on report_date and the things done that were due that day
// (NoDate lists nothing).
void PrintWorkReport(ReportOutput& out, ReportTally& tally, DayNumber report_date);
// Every project in code order with its due date, remark and manager.
void PrintProjectListing(ReportOutput& out, ReportTally& tally, DayNumber working_date);
// Every open thing to do, oldest first.
void PrintToDoReport(ReportOutput& out, ReportTally& tally, DayNumber working_date);

}  // namespace calvora
