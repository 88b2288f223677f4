// The table commands of `calvdb`, on the tables in the current directory:
//   check [TABLE...]     structure and keys of each table; a line per fault
//   dump TABLE [--key N] records in key order, tab-separated
//   stats TABLE          records, free slots, and pages and depth per key
//   recover TABLE        opens the table with its journal (undoing an
//                        interrupted change) and closes it
//   rebuild TABLE        rebuilds the index from the data file
// check, dump and stats open tables read-only: they take the shared lock and
// create, change or delete no file; a journal holding an interrupted change is
// reported (pointing to recover), not undone, and a save file left by an
// interrupted rebuild is reported (pointing to rebuild).
//
// The store must be started. Messages go to `err` as single lines beginning
// with "calvdb: "; results and fault lines go to `out`.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace calvora {

// Exit codes of the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a fault found, or the command failed
inline constexpr int kExitUsage = 2;

// Runs one command; args[0] is its name. Returns the exit code.
int RunDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// True for the command names RunDbCommand knows.
bool IsDbCommand(const std::string& name);

// A text from the command line as it may be shown: control bytes, bytes
// above 126 and the backslash escaped (\xNN, \\), so that no escape sequence
// reaches the terminal.
std::string Shown(const std::string& text);

// The text of `calvdb --help`.
std::string DbToolHelp();
// The text of `calvdb COMMAND --help` for a table command; empty for another.
std::string DbCommandHelp(const std::string& name);

}  // namespace calvora
