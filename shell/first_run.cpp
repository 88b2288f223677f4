/*
 * Detects a first start by looking for table data files and creates the tables by opening them.
 */
#include "shell/first_run.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "config/config_listing.h"
#include "records/data_set.h"
#include "records/table_def.h"

namespace calvora::shell {

std::string ResidentHint(uint16_t hotKey) {
  return "Alt+X puts me away, " + HotKeyName(hotKey) + " brings me back";
}

bool IsFirstRun() {
  for (TableId id : kAllTables) {
    std::error_code ec;
    // An error while looking counts as a file found, so an unreadable directory is not taken for a
    // first run.
    if (std::filesystem::exists(std::string(TableName(id)) + ".DAT", ec) || ec) return false;
  }
  return true;
}

void CreateTables() {
  for (TableId id : kAllTables) {
    TableHandle handle{};
    if (OpenTable(id, handle).ok()) StoreCloseTable(handle);
  }
}

}  // namespace calvora::shell
