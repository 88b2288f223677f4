// The table commands of `calvdb`, on the tables in the current directory
// (read_commands.h: check, dump, stats; repair_commands.h: recover, rebuild),
// and the texts the whole tool shares.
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
