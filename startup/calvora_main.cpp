// The planner's entry: reads the command line into StartFlags, then starts.
#include <iostream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "datetime/datetime.h"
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
  const std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = ReadCommandLine(params, StartFlags);
  StartFlags = line.flags;
  if (line.option != LongOption::None) return RunLongOption(line, std::cout);
  ExitIfSignalled();
  // Before the screen starts, so that its warnings stay readable.
  UserConfig("calvora", std::cerr);
  return RunPlanner(StartFlags, std::cout, std::cerr);
}
