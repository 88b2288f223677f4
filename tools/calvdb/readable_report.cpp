/*
 * Sorts the arguments into those handled here and those passed on, then decides who writes the
 * output. Where no readable text is called for, RunReportCommand gets the destination back and
 * does the writing. Otherwise it prints its plain form into a string, ReadableReportText converts
 * the whole, and RunReadableReport writes that to standard output or the file. The exit code is
 * the report's own, unless writing fails (1) or the destination is refused (2).
 */
#include "tools/calvdb/readable_report.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/cp437.h"
#include "records/command_args.h"
#include "reports/report_cli.h"

namespace calvora {
namespace {

constexpr const char* kMoreHelp =
    "\n"
    "Readable text:\n"
    "  --text             no printer control strings, the CP437 characters (boxes\n"
    "                     and the rest) as UTF-8 and LF line ends, for a file or a\n"
    "                     pipe; standard output on a terminal gets it by default\n"
    "\n"
    "The weekly overview shows seven day boxes: the boxes of the days before the\n"
    "report date list the work log of the day, those of the report date and later\n"
    "the appointments.\n";

// --text and the destination are taken out of `rest`, while --plain and --help are only noted and
// stay in it. An unset `destination` means none was given, which differs from an empty one.
struct Split {
  std::vector<std::string> rest;  // the arguments for the report itself
  std::optional<std::string> destination;
  bool text = false, plain = false, help = false;
};

// Takes --text and the destination out of the arguments; a malformed option
// is left for the report's own parser to refuse.
Split SplitArgs(const std::vector<std::string>& args) {
  Split s;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--text") {
      s.text = true;
      continue;
    }
    if (a == "--plain") s.plain = true;
    if (a == "--help" || a == "-h") s.help = true;
    std::string v;
    if (TakeOption(args, i, "-o", v) == OptionTake::Taken || TakeOption(args, i, "--output", v) == OptionTake::Taken) {
      s.destination = v;
      continue;
    }
    s.rest.push_back(a);
  }
  return s;
}

std::vector<std::string> WithDestination(const Split& s) {
  std::vector<std::string> args = s.rest;
  if (s.destination) {
    args.push_back("-o");
    args.push_back(*s.destination);
  }
  return args;
}

}  // namespace

std::string ReadableReportText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 8);
  // For example, the bytes 41 0D 0A C4 0C become "A", a line feed, the three UTF-8 bytes of a
  // horizontal box line and another line feed.
  for (size_t i = 0; i < cp437.size(); ++i) {
    const auto b = static_cast<uint8_t>(cp437[i]);
    if (b == '\r' && i + 1 < cp437.size() && cp437[i + 1] == '\n') continue;
    if (b == '\f') {
      out += '\n';
    } else if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
      out += static_cast<char>(b);
    } else if (b >= 0x80) {
      appendUtf8(out, cp437ToUnicode(b));
    }
    // Other control bytes carry no text.
  }
  return out;
}

int RunReadableReport(const std::vector<std::string>& args, bool out_is_terminal, std::ostream& out,
                      std::ostream& err) {
  const Split s = SplitArgs(args);
  if (s.help) {
    const int rc = RunReportCommand(s.rest, out, err);
    out << kMoreHelp;
    out.flush();
    return out ? rc : 1;
  }
  // --text wins over --plain and also applies to a destination; `-o x` alone stays unconverted
  // even on a terminal.
  const bool readable = s.text || (!s.destination && !s.plain && out_is_terminal);
  if (!readable) return RunReportCommand(WithDestination(s), out, err);
  if (s.destination && *s.destination == "PRN") {
    err << "calvdb report: --text is for a terminal, a file or a pipe; the printer PRN gets "
           "the report as it is\n";
    return 2;
  }
  std::vector<std::string> plain = s.rest;
  // `rest` still holds a --plain from the command line, so it is added only when absent.
  if (!s.plain) plain.push_back("--plain");
  std::ostringstream report;
  const int rc = RunReportCommand(plain, report, err);
  const std::string text = ReadableReportText(report.str());
  if (!s.destination) {
    out << text;
    out.flush();
    if (!out) {
      err << "calvdb report: writing to standard output failed\n";
      return 1;
    }
    return rc;
  }
  std::ofstream file(*s.destination, std::ios::binary | std::ios::trunc);
  file << text;
  // Buffered text may be written out only on closing, so the stream is tested after it.
  file.close();
  if (!file) {
    err << "calvdb report: writing the file " << *s.destination << " failed\n";
    return 1;
  }
  return rc;
}

}  // namespace calvora
