// The table commands of `calvdb`, on the tables in the current directory
// (read_commands.h: check, dump, stats; repair_commands.h: recover, rebuild),
// the texts of the tool's help, and (command_text.h) what every command
// shares.
//
// The store must be started. Messages go to `err` as single lines beginning
// with "calvdb: "; results and fault lines go to `out`.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "tools/calvdb/command_text.h"

namespace calvora {

// Runs one command; args[0] is its name. Returns the exit code.
int RunDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// True for the command names RunDbCommand knows.
bool IsDbCommand(const std::string& name);

// The text of `calvdb --help`.
std::string DbToolHelp();
// The text of `calvdb COMMAND --help` for a table command; empty for another.
std::string DbCommandHelp(const std::string& name);

}  // namespace calvora
