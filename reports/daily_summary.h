// The daily summary of one date: open things to do, the day's appointments,
// work log and expenses, and the things done that were due that day.
#pragma once
#include "datetime/datetime.h"
#include "reports/report_output.h"
#include "reports/report_table.h"

namespace calvora {

// Writes the whole report after StartReport (portrait, 10 cpi).
void PrintDailySummary(ReportOutput& out, ReportTally& tally, DayNumber working_date);

// The name of expense category 0..8 as reports print it; "Unknown" for a
// value outside the range (a damaged record).
const char* ExpenseCategoryName(uint8_t category);

}  // namespace calvora
