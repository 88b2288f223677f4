// `calvdb sync [--calendar DIR] [--tasks DIR] [--contacts DIR] [--dry-run]`:
// the tables in the current directory and vdir collections kept in step
// both ways (interchange/collection_sync.h), the state in CALVORA.SYN.
// One sync at a time in a directory (a lock on the directory).
// The store must be started. A line per collection goes to `out`; notes
// (conflicts, copies not sent, files that cannot be read) and failures go
// to `err` as lines beginning with "calvdb: ".
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace calvora {

bool IsSyncCommand(const std::string& name);

// args[0] is "sync". Returns the exit code: 0 all in step, 1 a fault (a file
// left alone, a failed write), 2 wrong usage.
int RunSyncCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lines of `calvdb --help` for the command, and its own help.
std::string SyncHelpLines();
std::string SyncCommandHelp();

}  // namespace calvora
