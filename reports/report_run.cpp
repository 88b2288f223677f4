/*
 * Carries one report from request to outcome. RunReport stores the codes switch in the caller's
 * settings, gets a sink, wraps it in a ReportOutput and lets WriteReport pick the printing
 * function for the kind. The printing functions write through that output and count their reads in
 * the tally of the outcome. Once the body ends, normally or by ReportFailure, the sink gets the
 * layout first and is finished after that. The first error found becomes the one message for the
 * user.
 */
#include "reports/report_run.h"

#include "datetime/text.h"
#include "platform/cups_printer.h"
#include "reports/cups_sink.h"
#include "reports/daily_summary.h"
#include "reports/expense_report.h"
#include "reports/file_sink.h"
#include "reports/listings.h"
#include "reports/spooler_sink.h"
#include "reports/time_summary.h"
#include "reports/weekly_overview.h"

namespace calvora {
namespace {

bool IsPrinter(const std::string& destination) { return UpCase(destination) == kPrinterDestination; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

double CharsPerInch(Pitch pitch) {
  switch (pitch) {
    case Pitch::Cpi12: return 12;
    case Pitch::Cpi16: return 16.66;
    case Pitch::Cpi10: break;
  }
  return 10;
}

// The layout is read back from the output, so this must run after the body, when the report has
// made its own pitch and orientation switches.
ReportLayout LayoutOf(const ReportRequest& request, const ReportOutput& out, bool complete) {
  return {"Calvora " + std::string(ReportName(request.kind)) + " report", CharsPerInch(out.pitch()),
          out.landscape(), out.lines_per_inch(), complete};
}

}  // namespace

ReportSettings SettingsOfConfig() {
  ConfigBlock block = Config();
  return ReportSettings{PrinterDefinition::OfBlock(block), block.PrinterCodesOn()};
}

std::unique_ptr<ReportSink> OpenReportDestination(const std::string& destination, const PrinterDefinition& printer,
                                                  std::string* reason) {
  if (IsPrinter(destination)) {
    if (CupsPrinter::Available()) return CupsSink::Open(printer, false, reason);
    return SpoolerSink::Start(reason);
  }
  return FileSink::Create(destination, reason);
}

void WriteReport(const ReportRequest& request, ReportOutput& out, ReportTally& tally) {
  out.StartReport();
  switch (request.kind) {
    case ReportKind::Daily: return PrintDailySummary(out, tally, request.working_date);
    case ReportKind::Weekly: return PrintWeeklyOverview(out, tally, ParseDate("mm/dd/yy", request.date_text));
    case ReportKind::Work: return PrintWorkReport(out, tally, ParseDate("mm/dd/yy", request.date_text));
    case ReportKind::Time:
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
  // Set before the destination is opened, so the caller's settings keep the new value even when
  // opening fails.
  settings.printer_codes_on = PrinterCodesFromOptions(request.options);
  // Owns a sink opened here until the return; a sink given by the caller is only borrowed.
  std::unique_ptr<ReportSink> opened;
  // A sink given by the caller (standard output) is not the destination.
  const std::string where = sink == nullptr ? Quoted(request.destination) : "standard output";
  if (sink == nullptr) {
    std::string reason;
    opened = OpenReportDestination(request.destination, settings.printer, &reason);
    if (opened == nullptr) {
      outcome.error = "Cannot open report destination " + Quoted(request.destination) + ": " + reason;
      user.ReportError(outcome.error);
      return outcome;
    }
    sink = opened.get();
  }
  // Control strings need both the switch and a sink that takes them. The switch itself is left
  // alone, so a text-only sink does not change the setting.
  ReportOutput out(settings.printer, settings.printer_codes_on && sink->TakesPrinterCodes(), *sink);
  try {
    WriteReport(request, out, outcome.tally);
  } catch (const ReportFailure& e) {
    outcome.error = std::string("Report not finished: ") + e.what();
  }
  // Reached after a ReportFailure too: the error text is then set, so the sink learns that the
  // report is incomplete before Finish delivers it.
  sink->SetLayout(LayoutOf(request, out, outcome.error.empty()));
  std::string lost = sink->Finish();
  // A report that already failed keeps its first message; lost output is told only when the body
  // was written to its end.
  if (outcome.error.empty() && !lost.empty()) {
    outcome.error = "Report to " + where + " " + sink->LossText() + ": " + lost;
  }
  outcome.printed = outcome.error.empty();
  if (outcome.printed) outcome.receipt = sink->Receipt();
  if (!outcome.printed) user.ReportError(outcome.error);
  return outcome;
}

}  // namespace calvora
