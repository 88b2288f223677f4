// The interchange commands of `calvdb`, on the tables in the current
// directory:
//   export FORMAT [TABLE...] [-o FILE]
//   import FILE... [--format FORMAT] [--from DATE --to DATE] [--update]
//                  [--dry-run] [--charset utf-8|latin1]
// The store must be started. Messages go to `err` as single lines beginning
// with "calvdb: "; exported text and the import's report lines go to `out`.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace calvora {

bool IsInterchangeCommand(const std::string& name);

// Runs `export` or `import`; args[0] is the name. Returns the exit code.
int RunInterchangeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lines of `calvdb --help` for the two commands, and each one's own help.
std::string InterchangeHelpLines();
std::string InterchangeCommandHelp(const std::string& name);

}  // namespace calvora
