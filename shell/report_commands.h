// The seven report commands of the application (cmDailyReport,
// cmExpenseReport, cmToDoReport, cmProjectReport, cmWorkReport,
// cmTimeReport, cmWeeklyReport): each runs its dialog from CALVORA.REZ with
// its data record preset, and on OK prints to "PRN" or to the file typed.
#pragma once
#include <cstdint>

#include "reports/report_run.h"
#include "shell/resource_entry.h"

namespace calvora::shell {

// Runs the report dialog of `command` and prints on OK. False when the
// command is not a report command (nothing happens then).
bool HandleReportCommand(uint16_t command);

// The printer definition of the configuration block and the printer-codes
// byte, which each report sets from its dialog's options and which keeps
// that value afterwards (the resident swap image saves it).
ReportSettings& PlannerReportSettings();

// The seven report dialogs, as CALVORA.REZ holds them.
ResourceEntries ReportResources();

}  // namespace calvora::shell
