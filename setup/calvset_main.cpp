// The printer setup's entry: finds the planner, edits the configuration
// block inside it.
#include <iostream>
#include <string>
#include <vector>

#include "datetime/datetime.h"
#include "platform/exit_chain.h"
#include "setup/setup_start.h"

int main(int argc, char** argv) {
  using namespace calvora;
  InstallExitSignals();
  UseCenturyAroundCurrentYear();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return setup::RunSetup(args, std::cout, std::cerr);
}
