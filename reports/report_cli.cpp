/*
 * Turns the arguments of "calvdb report" into a ReportRequest, runs it and maps the result to an
 * exit code. RunReportCommand wraps Run, which parses the options, builds the request on the
 * working date's preset, installs a console message handler, starts the record store if needed and
 * hands the request to Print or DryRun. Wrong usage travels as a thrown UsageError; the parsing
 * and checking steps that throw it come before the handler and the store are touched, so the catch
 * has nothing to undo.
 */
#include "reports/report_cli.h"

#include <optional>

#include "datetime/datetime.h"
#include "datetime/text.h"
#include "platform/cups_printer.h"
#include "records/command_args.h"
#include "records/table_ui.h"
#include "reports/cups_sink.h"
#include "reports/report_run.h"
#include "reports/spooler_sink.h"

namespace calvora {
namespace {

// The limits and defaults are typed in by hand here: 79 is kDestinationMax, and the default date,
// month and year come from WorkingDate and PresetRequest, so a change there needs one in this
// text.
constexpr const char* kUsage =
    "Usage: calvdb report NAME [options]\n"
    "\n"
    "Prints a report from the planner's tables in the data directory, as the\n"
    "planner prints it: CP437 text with CR LF line ends and, unless --plain, the\n"
    "printer control strings of the configuration block.\n"
    "\n"
    "Reports (NAME):\n"
    "  daily      daily summary of the working date\n"
    "  weekly     weekly overview of the week around --date\n"
    "  work       work report of --date\n"
    "  time       time summary of --month and --year\n"
    "  projects   project listing\n"
    "  todo       things-to-do report\n"
    "  expenses   expense report of --month and --year\n"
    "\n"
    "Options:\n"
    "  --working-date DATE  the working date, YYYY-MM-DD or MM/DD/YY (default:\n"
    "                     today)\n"
    "  --date TEXT        weekly, work: the date text of the report's dialog\n"
    "                     (default: the working date); a text that is not a\n"
    "                     date MM/DD/YY (or YYYY-MM-DD) gives the report of no\n"
    "                     date\n"
    "  --month TEXT       time, expenses: the month (default: the working date's)\n"
    "  --year TEXT        time, expenses: the year (default: the working date's)\n"
    "                     A month or year that is not a number reads, for time,\n"
    "                     as the position of its first wrong character, and for\n"
    "                     expenses as 0.\n"
    "  --plain            no printer control strings\n"
    "  -o, --output DEST  PRN (the printer) or a file, at most 79 characters\n"
    "                     (default: standard output)\n"
    "  --dry-run, --show-print\n"
    "                     with -o PRN: print nothing, tell which destination,\n"
    "                     which way (raw or text) and which options would be used\n"
    "  --help             this text\n"
    "\n"
    "\n"
    "PRN is the CUPS destination named by CALVORA_PRINTER, PRINTER or LPDEST, else\n"
    "the default one. The report goes raw (its bytes as they are) when the queue\n"
    "takes the printer definition's language (PCL, ESC/P) or is a raw queue, else\n"
    "as UTF-8 text that CUPS lays out (pitch, lines per inch and landscape as the\n"
    "cpi, lpi and orientation-requested options). \"Printed on QUEUE (job N)\" on\n"
    "standard error tells the job CUPS accepted. Without libcups (libcups.so.2) the\n"
    "report is piped to lp -o raw, else lpr -l.\n"
    "\n"
    "Exit codes: 0 printed, 1 failed, 2 wrong usage.\n";

// Prints on the console what the planner shows in message boxes.
class ConsoleUser : public ReportUser, public TableUi {
 public:
  // Keeps a reference, so the stream must outlive the object.
  explicit ConsoleUser(std::ostream& err) : err_(err) {}
  void ReportError(std::string_view message) override { err_ << "calvdb report: " << message << "\n"; }
  void RebuildWarning(std::string_view text) override {
    err_ << "calvdb report: " << PlainMessageLine(text) << "\n";
  }
  // The report's own failure line names the table and the reason.
  void TableNotOpen(std::string_view, StoreStatus) override {}

 private:
  std::ostream& err_;
};

// Standard output: bytes as they are (CP437, CR LF).
class StreamSink : public ReportSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  void Write(std::string_view bytes) override {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Finish() override {
    // Flushing first brings out a write failure still hidden in the stream's buffer; the empty
    // text then means success and any other text is the reason of the failure.
    out_.flush();
    return out_.good() ? std::string() : "write error";
  }

 private:
  std::ostream& out_;
};

// An empty optional means the option was not given, which keeps the preset's value and, for
// destination, selects standard output. Presence alone also decides whether RefuseOption
// complains.
struct Options {
  std::optional<std::string> working_date, date, month, year, destination;
  bool plain = false;
  bool help = false;
  bool dry_run = false;
};

// Carries the bare message; RunReportCommand adds the command's prefix and the hint at --help, and
// returns 2.
class UsageError {
 public:
  explicit UsageError(std::string m) : message(std::move(m)) {}
  std::string message;
};

// "--name VALUE" or "--name=VALUE". OUT: value.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string_view name,
               std::optional<std::string>& value) {
  std::string v;
  // The index goes by reference because a value given as a separate argument has to be skipped by
  // the caller's loop. A missing value throws here, so false means just that the argument is some
  // other option.
  switch (TakeOption(args, i, name, v)) {
    case OptionTake::NotThis: return false;
    case OptionTake::Missing: throw UsageError(std::string(name) + " needs a value");
    case OptionTake::Taken: value = v; return true;
  }
  return false;
}

// Reads the arguments from index `from` on. The empty branches are deliberate: TakeValue stores
// the value while its condition is tested. A repeated option keeps its last value, and -o and
// --output fill the same field.
Options ParseOptions(const std::vector<std::string>& args, size_t from) {
  Options o;
  for (size_t i = from; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h")
      o.help = true;
    else if (args[i] == "--plain")
      o.plain = true;
    else if (args[i] == "--dry-run" || args[i] == "--show-print")
      o.dry_run = true;
    else if (TakeValue(args, i, "--working-date", o.working_date)) {
    } else if (TakeValue(args, i, "--date", o.date)) {
    } else if (TakeValue(args, i, "--month", o.month)) {
    } else if (TakeValue(args, i, "--year", o.year)) {
    } else if (TakeValue(args, i, "-o", o.destination)) {
    } else if (TakeValue(args, i, "--output", o.destination)) {
    } else
      throw UsageError("unknown option " + args[i]);
  }
  return o;
}

DayNumber WorkingDate(const std::optional<std::string>& text) {
  if (!text) return TodayNumber();
  // Exactly one of the forms; a shorter text would silently read as the
  // first of the current month.
  DayNumber d = ParseDateOption(*text);
  // A bad working date is an error, unlike a bad --date, which DateText may pass on as the
  // dialog's text.
  if (d == NoDate) {
    throw UsageError("--working-date " + *text + " is not a date (" + kDateOptionForms + ")");
  }
  return d;
}

// --date as the dialog's text: an ISO date becomes the dialog's MM/DD/YY
// when that reads back as the same day; any other text goes as it is.
std::string DateText(const std::string& text) {
  // Ten characters with a dash at the fifth mark an ISO date, so 1992-13-01 is refused as a wrong
  // date, while "nodate" goes through untouched.
  if (text.size() != 10 || text[4] != '-') return text;
  DayNumber d = ParseDateOption(text);
  if (d == NoDate) throw UsageError("--date " + text + " is not a date (" + kDateOptionForms + ")");
  std::string dialog = FormatDate("mm/dd/yy", d);
  // Two digits of the year lose the century: 1992-01-08 and 2092-01-08 both format as 01/08/92,
  // and at most one of them reads back as itself. The other is refused, since the report would be
  // that of a different day.
  if (ParseDateOption(dialog) != d) {
    throw UsageError("--date " + text + " lies outside the years the report's MM/DD/YY can name");
  }
  return dialog;
}

// An option that was not given passes; a text of exactly max characters still fits.
void CheckText(const std::optional<std::string>& text, std::string_view option, size_t max) {
  if (text && text->size() > max) {
    throw UsageError(std::string(option) + " holds at most " + std::to_string(max) + " characters");
  }
}

void RefuseOption(bool given, std::string_view option, ReportKind kind) {
  if (given) {
    throw UsageError(std::string(option) + " does not apply to the " + std::string(ReportName(kind)) +
                     " report");
  }
}

// Overlays the given options on the preset that the dialog would open with. Options the report
// does not read are refused first, so "daily --date x" complains of the option and not of its
// value.
ReportRequest BuildRequest(ReportKind kind, const Options& o) {
  ReportRequest r = PresetRequest(kind, WorkingDate(o.working_date));
  if (!UsesDateText(kind)) RefuseOption(o.date.has_value(), "--date", kind);
  if (!UsesMonthAndYear(kind)) {
    RefuseOption(o.month.has_value(), "--month", kind);
    RefuseOption(o.year.has_value(), "--year", kind);
  }
  // The length is checked after the conversion: 1992-01-08 has ten characters and would break the
  // limit of 8, but its dialog text 01/08/92 has exactly eight.
  const std::optional<std::string> date = o.date ? std::optional<std::string>(DateText(*o.date)) : std::nullopt;
  CheckText(date, "--date", kDateTextMax);
  CheckText(o.month, "--month", MonthYearMax(kind));
  CheckText(o.year, "--year", MonthYearMax(kind));
  CheckText(o.destination, "-o", kDestinationMax);
  if (date) r.date_text = *date;
  if (o.month) r.month_text = *o.month;
  if (o.year) r.year_text = *o.year;
  if (o.destination) r.destination = *o.destination;
  // Any value other than 0 turns the control strings off (PrinterCodesFromOptions).
  r.options = o.plain ? 1 : 0;
  return r;
}

ReportOutcome Print(const ReportRequest& request, ReportSettings& settings, ConsoleUser& user, const Options& o,
                    std::ostream& out) {
  // Without -o the request still names PRN from its preset, so the sink passed here is what sends
  // the report to standard output. With -o the null sink leaves it to RunReport to open
  // request.destination.
  StreamSink stdout_sink(out);
  return RunReport(request, settings, user, o.destination ? nullptr : &stdout_sink);
}

// The report is written as for printing, and the plan told instead of sent.
ReportOutcome DryRun(const ReportRequest& request, ReportSettings& settings, ConsoleUser& user,
                     std::ostream& out) {
  if (!CupsPrinter::Available()) {
    out << "Destination: the spooler pipe (libcups is not installed): " << SpoolerSink::CommandText()
        << "\nWay: raw, the report's bytes as they are\n";
    // Counts as printed with an empty receipt, so Run returns 0 and adds nothing to the lines
    // above.
    return ReportOutcome{true, {}, {}, {}};
  }
  std::string reason;
  std::unique_ptr<CupsSink> sink = CupsSink::Open(settings.printer, true, &reason);
  if (sink == nullptr) {
    // RunReport is not reached on this path, so the failure is both reported and returned here.
    ReportOutcome failed;
    failed.error = "Cannot open report destination \"" + request.destination + "\": " + reason;
    user.ReportError(failed.error);
    return failed;
  }
  return RunReport(request, settings, user, sink.get());
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) throw UsageError("a report name is needed");
  if (args[0] == "--help" || args[0] == "-h") {
    out << kUsage;
    return 0;
  }
  std::optional<ReportKind> kind = ReportOfName(args[0]);
  if (!kind) throw UsageError("unknown report " + args[0]);
  // All options are parsed before help is looked at, so an unknown option next to --help is still
  // wrong usage.
  Options o = ParseOptions(args, 1);
  if (o.help) {
    out << kUsage;
    return 0;
  }
  ReportRequest request = BuildRequest(*kind, o);
  // The destination is compared in upper case, so "-o prn" will do; a dry run without -o is
  // refused, as that report would go to standard output.
  if (o.dry_run && (!o.destination || UpCase(*o.destination) != kPrinterDestination))
    throw UsageError("--dry-run is for the printer: -o PRN");
  ConsoleUser user(err);
  // The handler is a local object, so the former one must be put back on each return below, before
  // `user` goes away.
  TableUi* previous = CurrentTableUi();
  SetTableUi(&user);
  // The record store runs for this command unless the caller started it.
  bool own_store = StoreBufferCount() == 0;
  // A store the caller already runs is neither started nor stopped here; stopping it would take it
  // away from the caller.
  if (own_store && !StartStore(kPlannerReserve).ok()) {
    SetTableUi(previous);
    err << "calvdb report: the record store cannot start (error " << StoreError << ")\n";
    return 1;
  }
  ReportSettings settings = SettingsOfConfig();
  ReportOutcome outcome = o.dry_run ? DryRun(request, settings, user, out) : Print(request, settings, user, o, out);
  if (own_store) StopStore();
  SetTableUi(previous);
  // A real run's receipt goes to err, apart from report bytes; for a dry run the receipt is the
  // output itself, written without an added line end.
  if (outcome.printed && !outcome.receipt.empty()) {
    if (o.dry_run)
      out << outcome.receipt;
    else
      err << outcome.receipt << "\n";
  }
  return outcome.printed ? 0 : 1;
}

}  // namespace

int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Failures of the report itself come back as exit code 1 from Run; just UsageError is turned
  // into 2 here, and other exceptions pass through.
  try {
    return Run(args, out, err);
  } catch (const UsageError& e) {
    err << "calvdb report: " << e.message << " (calvdb report --help)\n";
    return 2;
  }
}

}  // namespace calvora
