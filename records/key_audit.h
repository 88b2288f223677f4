// The agreement between the records of a table and its keys: every record in
// use must have, in every key, exactly the entry (key builder text, record
// number), and a key must hold no other entry. The structure of the files
// (headers, chains, B-tree shape) is the store's checker's; this audit
// assumes it is sound and reads the table through the store only.
#pragma once
#include <string>
#include <vector>

#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

// Fault lines of an open table (read-only open suffices), in the order found;
// empty when records and keys agree. OUT: live (number of records in use).
std::vector<std::string> AuditKeys(TableHandle handle, TableId id, uint32_t& live);

}  // namespace calvora
