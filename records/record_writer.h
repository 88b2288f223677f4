// The only way records reach a table: each change writes the record and
// every one of its keys, computed by the table's key builder, and checks the
// store's status at every step. A failed step is undone as far as the store
// lets it (keys put back, a new record freed), so the table is left as it was
// before the call, and the failure is returned (and left in StoreOK /
// StoreError).
//
// Each call is one user action under the data file's modified mark
// (StoreSetModifiedMark): the mark is on disk from the action's first change
// until its last has succeeded, so an action cut by a crash or a kill makes
// the next OpenTable rebuild the index from the records, and the keys match
// the records again.
#pragma once
#include <cstdint>
#include <span>

#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

// Stores a new record and inserts its keys 1, 2, 3. OUT: record_number.
StoreStatus InsertWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> record,
                           uint32_t& record_number);

// Stores `count` new records (RecordLength bytes each, one after the other
// in `records`) with their keys, as InsertWithKeys would one by one, but
// the records of a table without the journal reach its data file in one
// write. On a failure the records before the one that failed are stored
// with all their keys, and that one and those after it are not in the table.
// OUT: done (how many of the first records were stored).
StoreStatus InsertManyWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> records, size_t count,
                               size_t& done);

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

// Stores `record` under its key 1: inserted with its keys when the table
// does not hold key 1 yet, else written over the record that holds it (keys
// replaced). OUT: record_number.
StoreStatus PutWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> record,
                        uint32_t& record_number);

// Moves the stored record found by key 1 of `old_record` in table `from` to
// table `to` as `new_record` (a thing to do between TODO and DONE): puts it
// in `to` first (PutWithKeys: a copy left there by a move cut before is
// overwritten, so the move completes), then removes it from `from`, so that
// no interruption loses it; cut between the two tables, it is in both with
// the same stamp. With from_id == to_id (one handle) the record is
// rewritten in place in one action. OUT: record_number (in `to`).
// kErrLookupNotFound when not in `from` (nothing changes).
StoreStatus MoveWithKeys(TableHandle from, TableId from_id, TableHandle to, TableId to_id,
                         std::span<const uint8_t> old_record, std::span<const uint8_t> new_record,
                         uint32_t& record_number);

}  // namespace calvora
