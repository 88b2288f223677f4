// The table side of a sync: the planned record changes of one collection
// written to its tables (APPTS; TODO and DONE; NAMES) by the import's batch
// rule: every table of the collection open at once in one batch frame
// without the per-change journal (import_tables.h), forced once at the end.
// A run cut part-way leaves the modified marks on disk: the next open
// rebuilds the indexes from the records written, and the next sync finds
// them by their contents.
//
// A rewrite or removal is made only when the stored record under key 1 is
// still byte for byte the one the plan was made from; one changed meanwhile
// (the planner saved it) is left alone (`done` false) for the next sync.
// An add takes the Stamp asked for when no table of the collection holds it,
// else a fresh one by the stamp rule of the data set (NewRecordStampAt,
// onward from the last one given in this call) that is not `reserved`: the
// Stamps the sync state names, so that a record removed by this run (or by a
// cut one) never lends its Stamp to another item.
#pragma once
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "records/table_def.h"
#include "store/store.h"

namespace calvora::interchange {

struct SyncTableChange {
  enum class Kind : uint8_t { Add, Rewrite, Remove };
  Kind kind = Kind::Add;
  TableId from = TableId::Appts;  // Rewrite, Remove: the table holding `old_bytes`
  TableId to = TableId::Appts;    // Add, Rewrite: the table `now_bytes` goes to
  std::vector<uint8_t> old_bytes;
  std::vector<uint8_t> now_bytes;  // Add: its Stamp is set to the one given
  std::string stamp;               // Add: the Stamp wanted ("" none); OUT: the Stamp given
  bool done = false;               // OUT
};

// Writes `changes` in order to `tables`. A failed store operation stops the
// writing and is returned; the changes before it are written (marked
// `done`), and the tables are left for the next open to rebuild.
// OUT: changes[i].done, changes[i].stamp.
StoreStatus ApplySyncChanges(std::span<const TableId> tables, std::vector<SyncTableChange>& changes,
                             const std::set<std::string>& reserved = {});

}  // namespace calvora::interchange
