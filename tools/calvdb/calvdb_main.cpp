// calvdb: maintenance of the planner's tables and its reports, from the
// command line. Works on the tables in the data directory (--data DIR, else
// $CALVORA_DATA, else the current directory).
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "datetime/datetime.h"
#include "platform/cups_library.h"
#include "platform/data_directory.h"
#include "platform/exit_chain.h"
#include "records/store_error_text.h"
#include "records/table_def.h"
#include "reports/report_cli.h"
#include "reports/report_request.h"
#include "store/store.h"
#include "tools/calvdb/agenda_commands.h"
#include "tools/calvdb/console_table_ui.h"
#include "tools/calvdb/db_tool.h"
#include "tools/calvdb/interchange_commands.h"
#include "tools/calvdb/readable_report.h"
#include "tools/calvdb/sync_command.h"

namespace calvora {
namespace {

// Writes `text` to standard output; a failed write is a failure.
int Print(const std::string& text) {
  std::cout << text;
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "calvdb: writing to standard output failed\n";
    return kExitFailed;
  }
  return kExitOk;
}

bool AskingForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// True when the data file (or the save file of a rebuild) of any table is here.
bool AnyTableHere() {
  std::error_code ec;
  for (TableId id : kAllTables) {
    for (const char* ext : {".DAT", ".SAV"}) {
      if (std::filesystem::exists(std::string(TableName(id)) + ext, ec)) return true;
    }
  }
  return false;
}

// The table commands' help with the interchange commands listed before the
// options.
std::string Help() {
  std::string help = DbToolHelp();
  size_t at = help.find("  --help ");
  help.insert(at == std::string::npos ? help.size() : at,
              InterchangeHelpLines() + AgendaHelpLines() + SyncHelpLines());
  return help;
}

// The sub-commands, a family a row: a new family is one row here (its lines
// go in `calvdb --help` and in the man page).
struct CommandFamily {
  bool (*owns)(const std::string& name);
  int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

bool IsReportCommand(const std::string& name) { return name == "report"; }

int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunReadableReport({args.begin() + 1, args.end()}, ::isatty(1) == 1, out, err);
}

constexpr CommandFamily kCommandFamilies[] = {
    {IsDbCommand, RunDbCommand},  // check, dump, stats, recover, rebuild
    {IsReportCommand, RunReportCommand},
    {IsInterchangeCommand, RunInterchangeCommand},  // export, import
    {IsAgendaCommand, RunAgendaCommand},            // agenda, remind
    {IsSyncCommand, RunSyncCommand},
};

// The commands that only read the tables also work in a directory that
// takes no new files (a backup on read-only media); the others need one
// that can hold the tables.
DataNeed NeedOf(const std::string& command) {
  for (const char* reader : {"check", "dump", "stats", "report", "export", "agenda", "remind"}) {
    if (command == reader) return DataNeed::Read;
  }
  return DataNeed::Tables;
}

const CommandFamily* FamilyOf(const std::string& name) {
  for (const CommandFamily& family : kCommandFamilies) {
    if (family.owns(name)) return &family;
  }
  return nullptr;
}

int Main(std::vector<std::string> args) {
  const DataOption data = TakeDataOption(args);
  if (!data.error.empty()) {
    std::cerr << "calvdb: " << data.error << "\n";
    return kExitUsage;
  }
  if (args.empty()) {
    std::cerr << "calvdb: a command is needed (see calvdb --help)\n";
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") return Print(Help());
  if (first == "--version") return Print("calvdb " + std::string(CALVORA_VERSION) + "\n");
  if (first == "--config") return Print(UserConfig("calvdb", std::cerr).Listing());
  if (first.rfind("-", 0) == 0) {
    std::cerr << "calvdb: unknown option " << Shown(first) << " (see calvdb --help)\n";
    return kExitUsage;
  }
  const CommandFamily* family = FamilyOf(first);
  if (family == nullptr) {
    std::cerr << "calvdb: unknown command " << Shown(first) << " (see calvdb --help)\n";
    return kExitUsage;
  }
  if (!AskingForHelp(args) && UseDataDirectory("calvdb", data, NeedOf(first), kExitFailed, std::cerr) != 0) {
    return kExitFailed;
  }
  if (first == "report" && args.size() >= 2 && ReportOfName(args[1]) && !AskingForHelp(args) &&
      !AnyTableHere()) {
    // A report reads; it must not create the tables it would read.
    std::cerr << "calvdb: no tables in this directory (a report reads the planner's tables "
                 "and creates none)\n";
    return kExitFailed;
  }
  // Ctrl+C, a hang-up or kill end the work at the next store operation's end,
  // with every table closed (the chain's store step); twice ends it at once.
  InstallExitSignals();
  ExitIfSignalled();
  // A rebuild inserts every key of every record, and an import a batch of
  // them: they take as many page buffers as memory allows (the store caps
  // them at 1 024); everything else runs with the planner's 8.
  StoreStatus s = StartStore(first == "rebuild" || first == "import" ? 0 : kPlannerReserve);
  if (!s.ok()) {
    std::cerr << "calvdb: the record store cannot start: " << StoreErrorText(s.code()) << "\n";
    return kExitFailed;
  }
  ConsoleTableUi ui(std::cerr);
  SetTableUi(&ui);
  int rc = family->run(args, std::cout, std::cerr);
  SetTableUi(nullptr);
  ExitIfSignalled();
  RunExitChain();  // closes the tables now, so that their failures come first
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "calvdb: writing the output failed\n";
    return kExitFailed;
  }
  return rc;
}

}  // namespace
}  // namespace calvora

int main(int argc, char** argv) {
  calvora::UseCenturyAroundCurrentYear();
  // Linked dynamically: libcups is loaded here, not in the planner's helper.
  calvora::UseCupsBackend(&calvora::CupsLibrary::Instance());
  return calvora::Main(std::vector<std::string>(argv + 1, argv + argc));
}
