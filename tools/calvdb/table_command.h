// TableCommand: the output streams of one table command and the lines it
// writes to them. Messages go to `err` as single lines beginning with
// "calvdb: "; results and fault lines go to `out`.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "records/table_def.h"
#include "tools/calvdb/command_text.h"

namespace calvora {

// The names of the tables, separated by spaces.
std::string TableNames();

// "1 record", "2 records".
std::string Plural(uint32_t n, const char* one, const char* many);

class TableCommand {
 public:
  TableCommand(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // A usage line; returns kExitUsage.
  int Usage(const std::string& what) {
    err_ << "calvdb: " << what << " (see calvdb --help)\n";
    return kExitUsage;
  }
  // A line about table `id`; returns kExitFailed.
  int Fail(TableId id, const std::string& what) {
    err_ << "calvdb: " << TableName(id) << ": " << what << "\n";
    return kExitFailed;
  }
  // The table named `arg` (in any case); a usage line when there is none.
  std::optional<TableId> Table(const std::string& arg) {
    std::optional<TableId> id = TableOfName(arg);
    if (!id) Usage("unknown table '" + Shown(arg) + "'; the tables are " + TableNames());
    return id;
  }

  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace calvora
