// The daily summary of one date: open things to do, the day's appointments,
// work log and expenses, and the things done that were due that day.
#pragma once
#include "datetime/datetime.h"
#include "reports/report_output.h"
#include "reports/report_table.h"

namespace calvora {

// Writes the whole report after StartReport (portrait, 10 cpi).
void PrintDailySummary(ReportOutput& out, ReportTally& tally, DayNumber working_date);

}  // namespace calvora
