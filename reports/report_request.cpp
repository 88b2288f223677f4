/*
 * Builds the request a report starts from and converts between report kinds, their names and the
 * texts typed for them. PresetRequest fills only the texts its kind uses, as told by UsesDateText
 * and UsesMonthAndYear, and leaves the others empty. ReadDecimal is the one parser behind both
 * number readings, which differ only in what an unreadable text yields. No state is kept between
 * calls.
 */
#include "reports/report_request.h"

#include <array>
#include <climits>

#include "datetime/text.h"

namespace calvora {
namespace {

// Indexed by the value of ReportKind, so the order must follow the enum; ReportName and
// ReportOfName both depend on it.
constexpr std::array<std::string_view, 7> kNames = {"daily",    "weekly", "work",    "time",
                                                    "projects", "todo",   "expenses"};

}  // namespace

ReportRequest PresetRequest(ReportKind kind, DayNumber working_date) {
  ReportRequest r;
  r.kind = kind;
  r.working_date = working_date;
  DateParts p = SplitDayNumber(working_date);
  if (UsesDateText(kind)) r.date_text = FormatDate("mm/dd/yy", working_date);
  if (UsesMonthAndYear(kind)) {
    r.month_text = IntToText(p.month);
    r.year_text = IntToText(p.year);
  }
  return r;
}

bool UsesDateText(ReportKind kind) { return kind == ReportKind::Weekly || kind == ReportKind::Work; }

bool UsesMonthAndYear(ReportKind kind) { return kind == ReportKind::Time || kind == ReportKind::Expenses; }

size_t MonthYearMax(ReportKind kind) {
  if (kind == ReportKind::Time) return kTimeMonthYearMax;
  if (kind == ReportKind::Expenses) return kExpenseMonthYearMax;
  return 0;
}

std::string_view ReportName(ReportKind kind) { return kNames[static_cast<size_t>(kind)]; }

std::optional<ReportKind> ReportOfName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<ReportKind>(i);
  }
  return std::nullopt;
}

long ReadDecimal(std::string_view text, int* error_position) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits_from = i;
  long long value = 0;
  // The negative side goes one further, so "-2147483648" still reads. The check after each digit
  // stops value long before a long long could overflow.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (digit) value = value * 10 + (text[i] - '0');
    // A number out of range is reported like a stray character: "12x" and an eleventh digit both
    // give the position where reading stopped, 3 and 11.
    if (!digit || value > limit) {
      *error_position = static_cast<int>(i + 1);
      return 0;
    }
  }
  // Blank text has been cut to nothing by now and gives position 1; a lone "-" gives 2.
  if (i == digits_from) {  // no digit at all
    *error_position = static_cast<int>(i + 1);
    return 0;
  }
  *error_position = 0;
  return static_cast<long>(negative ? -value : value);
}

int TimeSummaryNumber(std::string_view text) {
  int error = 0;
  long v = ReadDecimal(text, &error);
  return error != 0 ? error : static_cast<int>(v);
}

int ExpenseReportNumber(std::string_view text) {
  int error = 0;
  long v = ReadDecimal(text, &error);
  return error != 0 ? 0 : static_cast<int>(v);
}

}  // namespace calvora
