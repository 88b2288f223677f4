// calvdb: maintenance of the planner's tables and its reports, from the
// command line. Works on the tables in the current directory.
#include <iostream>
#include <string>
#include <vector>

#include "datetime/datetime.h"
#include "platform/exit_chain.h"
#include "records/db_tool.h"
#include "records/store_error_text.h"
#include "reports/report_cli.h"
#include "store/store.h"
#include "tools/calvdb/console_table_ui.h"

namespace calvora {
namespace {

int Dispatch(const std::vector<std::string>& args) {
  if (args[0] == "report") {
    return RunReportCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  }
  return RunDbCommand(args, std::cout, std::cerr);
}

int Main(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::cerr << "calvdb: a command is needed (see calvdb --help)\n";
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    std::cout << DbToolHelp();
    return kExitOk;
  }
  if (first == "--version") {
    std::cout << "calvdb " << CALVORA_VERSION << "\n";
    return kExitOk;
  }
  if (first.rfind("-", 0) == 0) {
    std::cerr << "calvdb: unknown option " << first << " (see calvdb --help)\n";
    return kExitUsage;
  }
  if (first != "report" && !IsDbCommand(first)) {
    std::cerr << "calvdb: unknown command " << first << " (see calvdb --help)\n";
    return kExitUsage;
  }
  // Ctrl+C, a hang-up or kill end the work at the next store operation's end,
  // with every table closed (the chain's store step); twice ends it at once.
  InstallExitSignals();
  ExitIfSignalled();
  StoreStatus s = StartStore(kPlannerReserve);
  if (!s.ok()) {
    std::cerr << "calvdb: the record store cannot start: " << StoreErrorText(s.code()) << "\n";
    return kExitFailed;
  }
  ConsoleTableUi ui(std::cerr);
  SetTableUi(&ui);
  int rc = Dispatch(args);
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
  return calvora::Main(std::vector<std::string>(argv + 1, argv + argc));
}
