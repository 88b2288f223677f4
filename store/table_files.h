// Files of an open table shared by opening, creating and closing (internal).
#pragma once
#include "store/table_block.h"
#include "store/table_file.h"

namespace calvora::store {

// Closes (and deletes) a file after a failure; the status pair stays.
void CloseQuietly(TableFile& f);
void DeleteQuietly(TableFile& f);
// Takes the table out of the list of open tables.
void Unlist(TableBlock* t);
// Releases the table's page buffers and closes its three files. False when
// a close failed (all are closed all the same).
bool CloseFiles(TableBlock& t);

}  // namespace calvora::store
