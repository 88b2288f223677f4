// The table commands of `calvdb` that repair:
//   recover TABLE        opens the table with its journal (undoing an
//                        interrupted change) and closes it; for TODO or
//                        DONE it then finishes the moves out of it that
//                        were cut (a thing to do in both leaves TABLE)
//   rebuild TABLE        rebuilds the index from the data file
// args[0] is the command's name. Each returns the exit code.
#pragma once
#include <string>
#include <vector>

#include "tools/calvdb/table_command.h"

namespace calvora {

int RunRecover(TableCommand& cmd, const std::vector<std::string>& args);
int RunRebuild(TableCommand& cmd, const std::vector<std::string>& args);

}  // namespace calvora
