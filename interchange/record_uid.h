// The identity an exported item carries: its record's Stamp (key 1), which
// holds binary sort keys, written as hex digits with the table's name:
//   "<hex of Stamp>-<table name in lower case>@calvora"
// e.g. "434d500009b07000008ca0-appts@calvora".
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "records/table_def.h"

namespace calvora::interchange {

std::string UidOfStamp(TableId table, std::string_view stamp);

// The Stamp a UID of ours names for `table` (TODO and DONE share theirs);
// nullopt for any other UID.
std::optional<std::string> StampOfUid(TableId table, std::string_view uid);

}  // namespace calvora::interchange
