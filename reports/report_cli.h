// `calvdb report NAME [options]`: prints one of the seven reports from the
// tables in the current directory, on the same code as the planner's report
// commands.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace calvora {

// Runs the report named by args (what follows "calvdb report"). Output goes
// to `out` unless "-o DEST" names a file or "PRN"; messages go to `err`.
// Returns the process exit code: 0 printed, 1 failure, 2 wrong usage.
int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace calvora
