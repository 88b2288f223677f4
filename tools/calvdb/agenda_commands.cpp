/*
 * Answers two commands that read the calendar tables and print to a stream: agenda lists a span of
 * days or the next appointment, and remind lists what starts soon. RunAgendaCommand() has
 * ReadArgs() turn the words into an AgendaArgs and passes it to RunAgenda() or RunRemind(). Both
 * set up an AgendaSpan, let ReadAgenda() fill a list of entries and print it with Write(); --next
 * takes its own way through RunNext(). The result is the exit code, which scripts can test: remind
 * and --next also use it to say that there was nothing to show.
 */
#include "tools/calvdb/agenda_commands.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <ctime>
#include <optional>

#include "agenda/agenda_format.h"
#include "agenda/agenda_reader.h"
#include "agenda/local_time.h"
#include "config/config_block.h"
#include "config/config_file.h"
#include "datetime/datetime.h"
#include "records/command_args.h"
#include "tools/calvdb/db_tool.h"

namespace calvora {
namespace {

// The help text and AgendaArgs' users state this limit as 366 in words, so a change here needs one
// there.
constexpr int kMaxDays = 366;

// An empty `from` or `within` means the option was not given; the run functions then put in today
// or the configured lead. For `days` the default of 1 plays that part.
struct AgendaArgs {
  std::optional<DayNumber> from;
  int days = 1;
  std::optional<int> within;  // minutes
  bool json = false;
  bool next = false;
  bool help = false;
};

const char* const kAgendaHelp =
    "Usage: calvdb agenda [--from DATE] [--days N] [--format text|json]\n"
    "       calvdb agenda --next [--format text|json]\n"
    "Lists the appointments of N days from DATE (default: today, 1 day) in time\n"
    "order, then the open things to do due by the last day, as UTF-8 lines cut to\n"
    "the terminal's width (else 80), or as one JSON object a line.\n"
    "DATE is YYYY-MM-DD, MM/DD/YY, today or tomorrow; N is 1 to 366.\n"
    "--next gives only the appointment in progress or the next to come, with its\n"
    "day when that is not today; exit code 1 when there is none.\n";

const char* const kRemindHelp =
    "Usage: calvdb remind [--within MIN] [--format text|json]\n"
    "Lists the appointments that start within MIN minutes from now (default: the\n"
    "configuration file's [reminders] lead), and with todo-due = yes the things\n"
    "to do due today when the day's first slot falls in that time. Exit code 0\n"
    "when something is due, 1 when nothing is (or the tables cannot be read).\n";

std::string ShownArg(const std::string& s) { return "'" + Shown(s) + "'"; }

int Usage(std::ostream& err, const std::string& what) {
  err << "calvdb: " << what << " (see calvdb --help)\n";
  return kExitUsage;
}

// Takes digits only, so "+5", "-1" and "1.5" are refused while "007" is 7. At most six of them
// keep n at 999999 or less, so the sum cannot overflow before the range is checked.
std::optional<int> WholeNumber(const std::string& s, int min, int max) {
  if (s.empty() || s.size() > 6) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < min || n > max) return std::nullopt;
  return n;
}

// One option with its value (the shared helper's two forms). OUT: value.
// Returns 0 when `args[i]` is not `name`, 1 when taken, -1 when its value
// is missing.
int TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
              std::string& value) {
  // Numbers instead of the enum let ReadArgs() test and keep the answer within one chain of
  // else-ifs.
  switch (TakeOption(args, i, name, value)) {
    case OptionTake::NotThis: return 0;
    case OptionTake::Taken: return 1;
    case OptionTake::Missing: return -1;
  }
  return 0;
}

// Reads the options of `args` (args[0] the command). Returns -1 when read, else an exit code.
int ReadArgs(const std::vector<std::string>& args, AgendaArgs& a, std::ostream& err) {
  // Options of the other command are never tried, so "remind --days 2" ends in the unknown
  // argument branch.
  const bool agenda = args[0] == "agenda";
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string v;
    if (arg == "--help" || arg == "-h") {
      // Only noted here: the remaining arguments are still checked, and a wrong one gives a usage
      // error instead of the help.
      a.help = true;
    } else if (agenda && arg == "--next") {
      a.next = true;
    } else if (int t = agenda ? TakeValue(args, i, "--from", v) : 0; t != 0) {
      if (t < 0) return Usage(err, "--from needs a date");
      const DayNumber d = ParseDateOption(v);
      if (d == NoDate) return Usage(err, "--from " + ShownArg(v) + " is not a date (" + kDateOptionForms + ")");
      a.from = d;
    } else if (int t2 = agenda ? TakeValue(args, i, "--days", v) : 0; t2 != 0) {
      const std::optional<int> n = t2 < 0 ? std::nullopt : WholeNumber(v, 1, kMaxDays);
      if (!n) return Usage(err, "--days needs a number of days from 1 to " + std::to_string(kMaxDays));
      a.days = *n;
    } else if (int t3 = agenda ? 0 : TakeValue(args, i, "--within", v); t3 != 0) {
      // 1440 minutes are one day.
      const std::optional<int> n = t3 < 0 ? std::nullopt : WholeNumber(v, 0, 1440);
      if (!n) return Usage(err, "--within needs a number of minutes from 0 to 1440");
      a.within = *n;
    } else if (int t4 = TakeValue(args, i, "--format", v); t4 != 0) {
      if (t4 < 0 || (v != "text" && v != "json")) return Usage(err, "--format is text or json");
      a.json = v == "json";
    } else {
      return Usage(err, "unknown argument " + ShownArg(arg) + " for " + args[0]);
    }
  }
  if (a.next && (a.from || a.days != 1)) return Usage(err, "--next takes no --from or --days");
  return -1;
}

// Asks about file descriptor 1, whatever stream the caller writes to. A pipe or a file gives 80,
// and so does a terminal that reports 0 columns.
size_t OutputWidth() {
  winsize ws{};
  if (::isatty(1) == 1 && ::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

int Failed(std::ostream& err, const std::string& why) {
  err << "calvdb: " << why << "\n";
  return kExitFailed;
}

// Writes the entries: JSON lines, or text lines under a heading a day when
// the span is longer than one day.
void Write(std::ostream& out, const std::vector<AgendaEntry>& entries, const AgendaSpan& span, bool json,
           DayNumber today) {
  const size_t width = OutputWidth();
  // The day last given a heading. This relies on entries coming in order of days with the things
  // to do last; otherwise a day's heading would appear twice.
  DayNumber heading = NoDate;
  bool todo_heading = false;
  for (const AgendaEntry& e : entries) {
    if (json) {
      out << AgendaJsonLine(e) << "\n";
      continue;
    }
    const bool todo = e.kind == AgendaEntry::Kind::ToDo;
    // An appointment that began before the span is listed under the span's first day: with a span
    // from the 10th, one that started on the 8th stands under the 10th.
    const DayNumber day = todo ? today : std::max(e.date, span.from);
    if (span.days > 1 && !todo && day != heading) {
      out << (heading == NoDate ? "" : "\n") << AgendaDayHeading(day) << "\n";
      heading = day;
    }
    if (span.days > 1 && todo && !todo_heading) {
      out << (heading == NoDate ? "" : "\n") << "To do\n";
      todo_heading = true;
    }
    out << AgendaTextLine(e, day, width) << "\n";
  }
}

int RunNext(const AgendaArgs& a, std::ostream& out, std::ostream& err) {
  const LocalClock now = LocalClockOf(NowMoment());
  std::optional<AgendaEntry> next;
  // An empty string from the reader means success; any other is the reason for the failure.
  if (std::string why = ReadNextAppointment(now.day, now.seconds, next); !why.empty()) return Failed(err, why);
  if (!next) return kExitFailed;
  if (a.json) {
    out << AgendaJsonLine(*next) << "\n";
  } else {
    // An appointment in progress since an earlier day counts as today's and gets no day in front.
    const bool today = next->date == now.day || (next->date < now.day);
    std::string prefix = today ? "" : AgendaDayHeading(next->date).substr(0, 3) + " " +
                                          FormatDate("mm/dd", next->date) + " ";
    // The line is made with ample room (1000) and cut once, after the day is put in front, so that
    // both together fit the width.
    out << FitColumns(prefix + AgendaTextLine(*next, today ? now.day : next->date, 1000), OutputWidth())
        << "\n";
  }
  return kExitOk;
}

int RunAgenda(const AgendaArgs& a, std::ostream& out, std::ostream& err) {
  if (a.next) return RunNext(a, out, err);
  AgendaSpan span;
  const DayNumber today = TodayNumber();
  span.from = a.from.value_or(today);
  span.days = a.days;
  std::vector<AgendaEntry> entries;
  if (std::string why = ReadAgenda(span, entries); !why.empty()) return Failed(err, why);
  // `today` goes along separately because the span may start on another day, while things to do
  // are shown as seen from today.
  Write(out, entries, span, a.json, today);
  return kExitOk;
}

int RunRemind(const AgendaArgs& a, std::ostream& out, std::ostream& err) {
  const ConfigFile& conf = UserConfig("calvdb", err);
  const int within = a.within.value_or(conf.Minutes("reminders", "lead"));
  const int64_t now = NowMoment();
  const int64_t until = now + int64_t{within} * 60;
  const LocalClock clock = LocalClockOf(now);
  AgendaSpan span;
  span.from = clock.day;
  // Whole days are read, so the span must reach the day of the last minute: at 23:50 with 30
  // minutes, `until` is 00:20 tomorrow and two days are read.
  span.days = LocalClockOf(until).day - clock.day + 1;
  span.todos_overdue = false;
  span.todos = conf.YesNo("reminders", "todo-due");
  std::vector<AgendaEntry> entries, due;
  if (std::string why = ReadAgenda(span, entries); !why.empty()) return Failed(err, why);
  for (const AgendaEntry& e : entries) {
    // A thing to do has no time of its own and counts as starting with the day's first slot. With
    // a day start of 08:00 and a lead of 15 it is due at 07:50 but no longer at 08:01.
    const int64_t at = e.kind == AgendaEntry::Kind::ToDo ? MomentOf(e.date, Config().DayStartTime())
                                                          : EntryStartMoment(e);
    // An appointment without a time has no moment to remind of, and one from an earlier day has
    // already started.
    if (e.kind == AgendaEntry::Kind::Appointment && (e.start == NoTime || e.date < span.from)) continue;
    // Both ends count, so with a lead of 0 an appointment starting at this very second is still
    // listed.
    if (at >= now && at <= until) due.push_back(e);
  }
  // A span of one day keeps Write() from printing headings, even when an entry falls after
  // midnight.
  Write(out, due, AgendaSpan{clock.day, 1}, a.json, clock.day);
  return due.empty() ? kExitFailed : kExitOk;
}

}  // namespace


bool IsAgendaCommand(const std::string& name) { return name == "agenda" || name == "remind"; }

// `args` must begin with a name that IsAgendaCommand() accepts: any word other than agenda is run
// as remind.
int RunAgendaCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  AgendaArgs a;
  if (int rc = ReadArgs(args, a, err); rc >= 0) return rc;
  if (a.help) {
    out << (args[0] == "agenda" ? kAgendaHelp : kRemindHelp);
    return kExitOk;
  }
  return args[0] == "agenda" ? RunAgenda(a, out, err) : RunRemind(a, out, err);
}

std::string AgendaHelpLines() {
  return "  agenda [--from DATE] [--days N] [--format text|json]\n"
         "                         the appointments of the days (default today) in time\n"
         "                         order and the open things to do due by then\n"
         "  agenda --next          the appointment in progress or next; exit 1 when none\n"
         "  remind [--within MIN]  what starts within MIN minutes (default: the lead of\n"
         "                         the configuration file); exit 0 when something is due\n";
}

}  // namespace calvora
