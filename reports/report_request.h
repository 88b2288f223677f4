// What a report dialog hands to its report: the report, the working date, the
// dialog's texts (date, or month and year), the destination and the options
// word. The texts are read exactly as the dialogs' fields would be.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datetime/datetime.h"

namespace calvora {

enum class ReportKind : uint8_t { Daily, Weekly, Work, Time, Projects, ToDo, Expenses };

// Limits of the dialogs' text fields.
inline constexpr size_t kDestinationMax = 79;
inline constexpr size_t kDateTextMax = 8;          // weekly overview, work report
inline constexpr size_t kTimeMonthYearMax = 8;     // time summary
inline constexpr size_t kExpenseMonthYearMax = 5;  // expense report
inline constexpr std::string_view kPrinterDestination = "PRN";

struct ReportRequest {
  ReportKind kind = ReportKind::Daily;
  DayNumber working_date = NoDate;
  std::string date_text;   // weekly overview and work report
  std::string month_text;  // time summary and expense report
  std::string year_text;
  std::string destination{kPrinterDestination};
  uint16_t options = 0;  // the dialog's check boxes; any set: plain text
};

// The request as the report's dialog opens: date "mm/dd/yy" of the working
// date, month and year of it in decimal, destination "PRN", options 0.
ReportRequest PresetRequest(ReportKind kind, DayNumber working_date);

// Control strings are sent only when no check box of the options word is set.
inline bool PrinterCodesFromOptions(uint16_t options) { return options == 0; }

// Whether the report reads the date text, and the month and year texts.
bool UsesDateText(ReportKind kind);
bool UsesMonthAndYear(ReportKind kind);
// The longest month or year text the report's dialog holds (0 when none).
size_t MonthYearMax(ReportKind kind);

// The report's name on the command line ("daily", "weekly", "work", "time",
// "projects", "todo", "expenses") and back.
std::string_view ReportName(ReportKind kind);
std::optional<ReportKind> ReportOfName(std::string_view name);

// Reads a month or year text as an optionally signed decimal integer after
// dropping trailing and skipping leading blanks. OUT: error_position, 0 when
// it is one, else the position (from 1, leading blanks counted) of the first
// character that spoils it.
long ReadDecimal(std::string_view text, int* error_position);
// The time summary's reading: a text that is not a number reads as the
// position of the character that spoils it ("x" reads as 1).
int TimeSummaryNumber(std::string_view text);
// The expense report's reading: a text that is not a number reads as 0.
int ExpenseReportNumber(std::string_view text);

}  // namespace calvora
