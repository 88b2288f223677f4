// The only way records reach a table: each change writes the record and
// every one of its keys, computed by the table's key builder, and checks the
// store's status at every step. A failed step is undone as far as the store
// lets it (keys put back, a new record freed), so the table is left as it was
// before the call, and the failure is returned (and left in StoreOK /
// StoreError).
#pragma once
#include <cstdint>
#include <span>

#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

// Stores a new record and inserts its keys 1, 2, 3. OUT: record_number.
StoreStatus InsertWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> record,
                           uint32_t& record_number);

// Finds the stored record by key 1 of `old_record`, writes `new_record` over
// it and replaces each key whose value changes (the old value computed from
// the stored record). kErrLookupNotFound when key 1 is not present, and
// kErrDuplicateKey when a changed key 1 is taken by another record: in both
// cases nothing is written.
StoreStatus RewriteWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> old_record,
                            std::span<const uint8_t> new_record);

// Finds the stored record by key 1 of `record`, removes its keys and frees
// it. kErrLookupNotFound when key 1 is not present (nothing changes).
StoreStatus RemoveWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> record);

}  // namespace calvora
