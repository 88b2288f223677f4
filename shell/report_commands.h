// The seven report commands of the application (cmDailyReport,
// cmExpenseReport, cmToDoReport, cmProjectReport, cmWorkReport,
// cmTimeReport, cmWeeklyReport): each runs its dialog from CALVORA.REZ with
// its data record preset, and on OK prints to "PRN" or to the file typed.
// A destination with a control character is refused with a box and the
// dialog comes back.
#pragma once
#include <cstdint>
#include <string_view>

#include "reports/report_run.h"
#include "shell/resource_entry.h"

namespace calvora::shell {

inline constexpr std::string_view kControlInDestinationText =
    "The destination may not hold control characters.";
// True when `text` holds a byte below 32 or 127.
bool HasControlCharacter(std::string_view text);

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
