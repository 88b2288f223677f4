/*
 * Takes one report from its request to a closed destination. RunReport opens a sink or uses the
 * caller's, wraps it in a ReportOutput and has WriteReport choose the report by kind. A
 * ReportFailure thrown on the way is caught there, and the sink is finished all the same. Whatever
 * went wrong becomes a single message, kept in the outcome and passed to the user.
 */
#include "reports/report_run.h"

#include "datetime/text.h"
#include "reports/daily_summary.h"
#include "reports/expense_report.h"
#include "reports/file_sink.h"
#include "reports/listings.h"
#include "reports/spooler_sink.h"
#include "reports/time_summary.h"
#include "reports/weekly_overview.h"

namespace calvora {
namespace {

// The whole text must match, so "prn" is the printer but "PRN.TXT" is a file.
bool IsPrinter(const std::string& destination) { return UpCase(destination) == kPrinterDestination; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

ReportSettings SettingsOfConfig() {
  ConfigBlock block = Config();
  return ReportSettings{PrinterDefinition::OfBlock(block), block.PrinterCodesOn()};
}

std::unique_ptr<ReportSink> OpenReportDestination(const std::string& destination, std::string* reason) {
  if (IsPrinter(destination)) return SpoolerSink::Start(reason);
  return FileSink::Create(destination, reason);
}

void WriteReport(const ReportRequest& request, ReportOutput& out, ReportTally& tally) {
  out.StartReport();
  switch (request.kind) {
    case ReportKind::Daily: return PrintDailySummary(out, tally, request.working_date);
    // The day comes from the date text, not from working_date, so an edited text decides what is
    // printed.
    case ReportKind::Weekly: return PrintWeeklyOverview(out, tally, ParseDate("mm/dd/yy", request.date_text));
    case ReportKind::Work: return PrintWorkReport(out, tally, ParseDate("mm/dd/yy", request.date_text));
    case ReportKind::Time:
      // A month text of "x" arrives here as 1; the expense report below would get 0 for it.
      return PrintTimeSummary(out, tally, TimeSummaryNumber(request.month_text),
                              TimeSummaryNumber(request.year_text));
    case ReportKind::Projects: return PrintProjectListing(out, tally, request.working_date);
    case ReportKind::ToDo: return PrintToDoReport(out, tally, request.working_date);
    case ReportKind::Expenses:
      return PrintExpenseReport(out, tally, ExpenseReportNumber(request.month_text),
                                ExpenseReportNumber(request.year_text));
  }
}

ReportOutcome RunReport(const ReportRequest& request, ReportSettings& settings, ReportUser& user,
                        ReportSink* sink) {
  ReportOutcome outcome;
  // Stored in the caller's settings before the destination is opened, so the new value stays even
  // if opening fails.
  settings.printer_codes_on = PrinterCodesFromOptions(request.options);
  // Owns a sink opened here until the return; stays null when the caller supplied one.
  std::unique_ptr<ReportSink> opened;
  // A sink given by the caller (standard output) is not the destination.
  const std::string where = sink == nullptr ? Quoted(request.destination) : "standard output";
  if (sink == nullptr) {
    std::string reason;
    opened = OpenReportDestination(request.destination, &reason);
    if (opened == nullptr) {
      outcome.error = "Cannot open report destination " + Quoted(request.destination) + ": " + reason;
      user.ReportError(outcome.error);
      return outcome;
    }
    sink = opened.get();
  }
  ReportOutput out(settings.printer, settings.printer_codes_on, *sink);
  try {
    WriteReport(request, out, outcome.tally);
  } catch (const ReportFailure& e) {
    outcome.error = std::string("Report not finished: ") + e.what();
  }
  // Also needed after a ReportFailure, because Finish delivers what was already written and
  // releases the destination.
  std::string lost = sink->Finish();
  // The report's own failure comes first; lost output is named only when there was none, so the
  // user gets one message.
  if (outcome.error.empty() && !lost.empty()) {
    outcome.error = "Report to " + where + " is incomplete: " + lost;
  }
  outcome.printed = outcome.error.empty();
  if (!outcome.printed) user.ReportError(outcome.error);
  return outcome;
}

}  // namespace calvora
