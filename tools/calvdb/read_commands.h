// The table commands of `calvdb` that only read: they take the shared lock
// and create, change or delete no file; a journal holding an interrupted
// change is reported (pointing to recover), not undone, and a save file left
// by an interrupted rebuild is reported (pointing to rebuild).
//   check [TABLE...]     structure and keys of each table; a line per fault
//   dump TABLE [--key N] records in key order, tab-separated
//   stats TABLE          records, free slots, and pages and depth per key
// args[0] is the command's name. Each returns the exit code.
#pragma once
#include <string>
#include <vector>

#include "tools/calvdb/table_command.h"

namespace calvora {

int RunCheck(TableCommand& cmd, const std::vector<std::string>& args);
int RunDump(TableCommand& cmd, const std::vector<std::string>& args);
int RunStats(TableCommand& cmd, const std::vector<std::string>& args);

}  // namespace calvora
