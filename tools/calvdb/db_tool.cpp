/*
 * Picks the function that runs a table command by looking its name up in one constant table, which
 * also holds the command's own help text. A run first looks for a help flag, then finds the row
 * and hands over the output streams, wrapped in a TableCommand, with the arguments. What the row's
 * function returns goes back unchanged as the exit code. The tool's general help is separate text
 * written by hand, so it doesn't follow the table by itself.
 */
#include "tools/calvdb/db_tool.h"

#include "tools/calvdb/read_commands.h"
#include "tools/calvdb/repair_commands.h"
#include "tools/calvdb/table_command.h"

namespace calvora {
namespace {

// The table commands: a new one is one row here (its line in DbToolHelp and
// the man page go with it). `help` is the text of `calvdb NAME --help` before
// the line naming the tables.
struct TableCommandRow {
  // Matched exactly, case included; names must differ, since the first match wins.
  const char* name;
  // Gets the whole argument list, so its own arguments begin at args[1].
  int (*run)(TableCommand& cmd, const std::vector<std::string>& args);
  // Has to end in a newline, because DbCommandHelp appends the "Tables: " line directly to it.
  const char* help;
};

// The "seven" in check's text is typed here and again in DbToolHelp, while the names come from
// TableNames(); a change in the number of tables means editing both texts.
constexpr TableCommandRow kTableCommands[] = {
    {"check", RunCheck,
     "Usage: calvdb check [TABLE...]\n"
     "Checks the files of each table (all seven when none is named) and that every\n"
     "record's keys are in place: one line per fault on standard output, exit code 1\n"
     "on any. Reads only: changes, creates and deletes no file.\n"},
    {"dump", RunDump,
     "Usage: calvdb dump TABLE [--key N]\n"
     "Lists the records in the order of key N (default 1), one line each, fields\n"
     "separated by tabs, after a line of field names. Reads only.\n"},
    {"stats", RunStats,
     "Usage: calvdb stats TABLE\n"
     "Gives the records, free slots and slots of the data file, and the entries,\n"
     "pages and depth of each key. Reads only.\n"},
    {"recover", RunRecover,
     "Usage: calvdb recover TABLE\n"
     "Undoes a change that the table's journal (TABLE.DIA) shows interrupted, as the\n"
     "planner does when it next opens the table. For TODO or DONE it then finishes\n"
     "the moves between them that were cut: a thing to do found in both leaves\n"
     "TABLE (recover TODO finishes marking it done, recover DONE marking it not\n"
     "done); check names such things.\n"},
    {"rebuild", RunRebuild,
     "Usage: calvdb rebuild TABLE\n"
     "Builds the table's index again from its records (and from TABLE.SAV, left by\n"
     "an interrupted rebuild). Records with a duplicate unique key are dropped and\n"
     "listed in TABLE.MSG. Ctrl+C stops it where the next rebuild goes on.\n"},
};

// The pointer returned leads into the constant table, so it stays valid and nobody frees it.
const TableCommandRow* RowOf(const std::string& name) {
  for (const TableCommandRow& row : kTableCommands) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

}  // namespace

// False for "report", which DbToolHelp lists but which has no row here.
bool IsDbCommand(const std::string& name) { return RowOf(name) != nullptr; }

std::string DbCommandHelp(const std::string& name) {
  const TableCommandRow* row = RowOf(name);
  if (row == nullptr) return {};
  // The parentheses make a std::string first; without them this would add two character pointers,
  // which doesn't compile.
  return row->help + ("Tables: " + TableNames() + " (in any case).\n");
}

// Arguments are checked in a fixed order: an empty list, then a help flag, then the command's
// name. What follows the name is left to the row's function.
int RunDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TableCommand cmd(out, err);
  // Must come before args[0] is read below.
  if (args.empty()) return cmd.Usage("a command is needed");
  const std::string& name = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--help" && args[i] != "-h") continue;
    out << DbCommandHelp(name);
    // A buffered stream may report a failed write, such as on a full disk, only when flushed;
    // without this the test below could miss it.
    out.flush();
    if (!out) {
      err << "calvdb: writing the help text failed\n";
      return kExitFailed;
    }
    return kExitOk;
  }
  const TableCommandRow* row = RowOf(name);
  // The name is whatever was typed, so it goes through Shown before it enters the message.
  if (row == nullptr) return cmd.Usage("unknown command '" + Shown(name) + "'");
  return row->run(cmd, args);
}

// Adjacent literals join into one at compile time; only the table names are put in at run time,
// which splits the text in two around TableNames().
std::string DbToolHelp() {
  return "Usage: calvdb COMMAND [ARGUMENTS]\n"
         "Checks, lists and repairs the planner's tables in the data directory,\n"
         "and prints its reports.\n"
         "\n"
         "Commands:\n"
         "  check [TABLE...]       check the files of each table (all seven when none is\n"
         "                         named) and that every record's keys are in place;\n"
         "                         one line per fault, exit code 1 on any\n"
         "  dump TABLE [--key N]   list the records in the order of key N (default 1),\n"
         "                         one line each, fields separated by tabs\n"
         "  stats TABLE            records, free slots, and the pages and depth of each key\n"
         "  recover TABLE          undo a change the table's journal shows interrupted;\n"
         "                         TODO, DONE: a thing to do in both leaves TABLE\n"
         "  rebuild TABLE          build the table's index again from its records\n"
         "  report NAME [OPTIONS]  print a report: daily, weekly, work, time, projects,\n"
         "                         todo or expenses; options: --working-date MM/DD/YY,\n"
         "                         --date TEXT, --month TEXT, --year TEXT, --plain,\n"
         "                         -o DEST (a file, or PRN for the printer)\n"
         "  --help                 show this text\n"
         "  --version              show the version\n"
         "  --config               show the configuration file's values in force and\n"
         "                         where each came from\n"
         "  --data DIR             work on the tables in DIR, as if started there (else\n"
         "                         in $CALVORA_DATA, else in the current directory)\n"
         "\n"
         "Tables: " +
         TableNames() +
         " (in any case).\n"
         "check, dump and stats only read: they change, create and delete no file.\n"
         "Every option takes its value as the next argument or after '='\n"
         "(--from 2026-03-10 or --from=2026-03-10); every date takes YYYY-MM-DD or\n"
         "the planner's MM/DD/YY.\n"
         "Exit codes: 0 done, 1 a fault found or the command failed, 2 wrong usage.\n";
}

}  // namespace calvora
