// Running one report: the steps every report command takes after its dialog.
// Sets the printer-codes switch from the options word, opens the destination
// ("PRN" is the printer: CUPS, or without libcups the spooler pipe; anything
// else a file), writes the report and closes the destination. A destination that cannot be opened, a table that
// cannot be read and output that does not arrive are told to the user.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "reports/printer_definition.h"
#include "reports/report_output.h"
#include "reports/report_request.h"
#include "reports/report_sink.h"
#include "reports/report_table.h"

namespace calvora {

// What the reports must tell the user; the planner shows an error box, the
// command line prints a line.
class ReportUser {
 public:
  virtual ~ReportUser() = default;
  // One line naming what failed and why.
  virtual void ReportError(std::string_view message) = 0;
};

// The printer definition of the configuration block and its printer-codes
// byte, which a report sets from its dialog and which keeps that value.
struct ReportSettings {
  PrinterDefinition printer = PrinterDefinition::Defaults();
  bool printer_codes_on = true;
};
// The settings of the configuration block this program carries.
ReportSettings SettingsOfConfig();

struct ReportOutcome {
  bool printed = false;  // every byte reached the destination
  std::string error;     // the message told to the user, when not printed
  std::string receipt;   // when printed: what the destination says ("Printed on PDF (job 3)")
  ReportTally tally;
};

// Opens "PRN" (in any case) as the printer, planned for `printer`'s
// language, and any other text as a file path, created or truncated. Returns
// nullptr on failure. OUT: reason.
std::unique_ptr<ReportSink> OpenReportDestination(const std::string& destination, const PrinterDefinition& printer,
                                                  std::string* reason);

// StartReport, then the report of `request` through `out` (its own switches,
// title block and body). Throws ReportFailure when a table cannot be read.
void WriteReport(const ReportRequest& request, ReportOutput& out, ReportTally& tally);

// The whole run: settings.printer_codes_on from the options word, the
// destination, the report, closing. `sink` replaces opening the destination
// when given (standard output on the command line).
ReportOutcome RunReport(const ReportRequest& request, ReportSettings& settings, ReportUser& user,
                        ReportSink* sink = nullptr);

}  // namespace calvora
