// The store's open tables (internal): the started flag, the list of open
// tables in order of opening, the checks every operation starts with, and
// the creation and open behind the public calls. Handles are validated by
// membership in that list, so a stale handle is never dereferenced.
#pragma once
#include <string_view>
#include <vector>

#include "store/table_block.h"

namespace calvora::store {

struct StoreState {
  bool started = false;
  std::vector<TableBlock*> open;
  int lock_wait_ms = 10000;
};

StoreState& State();

// First step of every public operation (status already reset).
bool ValidateStarted();
bool ValidateHandle(TableHandle h);
bool ValidateKey(TableHandle h, int key);
// Refuses changes on a read-only table.
bool ValidateWritable(TableHandle h);

// Creation and open with the modified mark under control: the rebuild
// creates its new table already marked, so that every interruption until the
// keys are built leads to another rebuild, and opens it all the same.
// Creation deletes an existing data file only under its exclusive lock,
// waiting up to lock_wait_ms for it (then kErrOtherDos).
StoreStatus CreateTable(std::string_view name, uint32_t record_length, int key_count,
                        const KeyDescriptions& keys, bool marked, int lock_wait_ms);
StoreStatus OpenTable(TableHandle& handle, std::string_view name, bool use_journal, bool read_only,
                      bool accept_marked);
// Closes an open table without writing anything back: a failed rebuild keeps
// its data file marked, so the next open asks for the rebuild again.
void CloseWithoutWriteBack(TableHandle& handle);

}  // namespace calvora::store
