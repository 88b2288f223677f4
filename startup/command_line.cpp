#include "startup/command_line.h"

#include <iostream>

#include "config/config_block.h"
#include "config/config_file.h"
#include "config/config_listing.h"
#include "startup/start_flags.h"

#ifndef CALVORA_VERSION
#error "the build passes CALVORA_VERSION"
#endif

namespace calvora {
namespace {

// Compares the whole parameter, case included, so "--HELP" and "--help=x" both come out as
// Unknown.
LongOption OptionNamed(const std::string& param) {
  if (param == "--help") return LongOption::Help;
  if (param == "--version") return LongOption::Version;
  if (param == "--config") return LongOption::Config;
  return LongOption::Unknown;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& params, uint8_t flags) {
  CommandLine line;
  for (const std::string& param : params) {
    if (!IsLongOption(param)) {
      // Builds on the flags left by earlier parameters, also when a long option has already been
      // seen.
      flags = ApplySwitches(flags, param);
      continue;
    }
    const LongOption option = OptionNamed(param);
    // Once an unknown option is held, nothing replaces it. For --help --bogus --worse, option goes
    // from None to Help, then to Unknown with the text "--bogus"; "--worse" fails both tests.
    if (line.option == LongOption::None ||
        (option == LongOption::Unknown && line.option != LongOption::Unknown)) {
      line.option = option;
      line.option_text = param;
    }
  }
  line.flags = flags;
  return line;
}

std::string UsageText() {
  return "Usage: calvora [/SWITCHES] [--data DIR]\n"
         "  or:  calvora --help | --version | --config\n"
         "A personal planner. Without switches it stays resident behind your shell\n"
         "and pops up over it on the hot key of its configuration.\n"
         "\n"
         "Switches follow \"/\" or \"-\", in either case, several after one sign:\n"
         "  X  run in the foreground once instead of going resident\n"
         "  U  unload the resident copy (other switches then have no effect)\n"
         "  R  restore the saved desktop\n"
         "  C  colour screen\n"
         "  B  black-and-white screen\n"
         "  M  monochrome screen\n"
         "  V  more lines (50 rows where the terminal allows)\n"
         "\n"
         "Long options:\n"
         "  --help     show this text\n"
         "  --version  show the version\n"
         "  --config   show the configuration block carried in this program, then\n"
         "             the configuration file's values and where each came from\n"
         "  --data DIR keep the tables in DIR, as if started there (else in\n"
         "             $CALVORA_DATA, else in the current directory)\n"
         "\n"
         "The tables are kept in the data directory. Inside the planner F1 gives\n"
         "help; calvora(1) describes the resident mode and the environment.\n"
         "Reports to PRN go to CUPS (CALVORA_PRINTER, PRINTER, LPDEST, else the\n"
         "default destination); without libcups they are piped to lp -o raw, else\n"
         "lpr -l.\n"
         "\n"
         "Exit status:\n"
         "  0    a normal end, an unload, or a resident run whose shell ended\n"
         "  1    already resident, no terminal, the store or image failed, a data\n"
         "       directory that cannot hold the tables, or an unknown option\n"
         "  255  CALVORA.REZ missing or damaged\n";
}

std::string VersionText() { return std::string("calvora ") + CALVORA_VERSION + "\n"; }

int RunLongOption(const CommandLine& line, std::ostream& out) {
  switch (line.option) {
    case LongOption::Help: out << UsageText(); return 0;
    case LongOption::Version: out << VersionText(); return 0;
    case LongOption::Config:
      out << ConfigListing(Config()) << "\n" << UserConfig("calvora", std::cerr).Listing();
      return 0;
    case LongOption::None: return 0;
    case LongOption::Unknown: break;
  }
  out << "calvora: unknown option \"" << line.option_text << "\" (--help lists the options)\n";
  return 1;
}

}  // namespace calvora
