// The planner's entry: reads the command line into StartFlags, then starts.
#include <iostream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "datetime/datetime.h"
#include "platform/data_directory.h"
#include "platform/exit_chain.h"
#include "startup/command_line.h"
#include "startup/planner_start.h"
#include "startup/start_flags.h"

int main(int argc, char** argv) {
  using namespace calvora;
  // SIGHUP, SIGTERM and SIGINT run the exit chain at the next safe point; every
  // other end (return, exit()) runs it from atexit.
  InstallExitSignals();
  UseCenturyAroundCurrentYear();
  std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Taken out first: its value may begin with "/" like a switch.
  const DataOption data = TakeDataOption(params);
  const CommandLine line = ReadCommandLine(params, StartFlags);
  StartFlags = line.flags;
  if (line.option != LongOption::None) return RunLongOption(line, std::cout);
  ExitIfSignalled();
  // An unload request touches no table; every other start needs a directory
  // that can hold them, refused here before any screen.
  if (!(StartFlags & StartUnload) && UseDataDirectory("calvora", data, DataNeed::Tables, 1, std::cout) != 0) {
    return 1;
  }
  // Before the screen starts, so that its warnings stay readable.
  UserConfig("calvora", std::cerr);
  return RunPlanner(StartFlags, std::cout, std::cerr);
}
