// Things to do left in both TODO and DONE by a move that was cut between its
// two steps (the record reaches the target before it leaves the source, so
// a cut leaves it in both with the same stamp, never in neither). The check
// names them; finishing the move removes the copy from the table it was
// leaving.
#pragma once
#include <string>
#include <vector>

#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

// The table a record moves to and from with `id` (TODO and DONE), or `id`
// itself when it has none.
TableId PartnerTable(TableId id);

// The key-1 texts (stamps) of the records of `a` that `b` holds too, in key
// order. Both tables open (read-only suffices). OUT: stamps.
StoreStatus StampsInBoth(TableHandle a, TableHandle b, std::vector<std::string>& stamps);

// Finishes the cut moves out of `from` (open for changes) into `to`: every
// record of `from` whose stamp `to` holds too leaves `from` with its keys.
// OUT: removed (how many).
StoreStatus FinishCutMoves(TableHandle from, TableId from_id, TableHandle to, uint32_t& removed);

}  // namespace calvora
